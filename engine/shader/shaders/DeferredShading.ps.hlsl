// The deferred shading of the point lights the cluster lists hold (DeferredShading.hlsli).
#include "DeferredShading.hlsli"
