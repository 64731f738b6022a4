// The deferred shading of a frame whose point lights were drawn as volumes: the light
// surface they were added into joins the listed lights (DeferredShading.hlsli).
#define DEFERRED_LIGHT_VOLUMES 1
#include "DeferredShading.hlsli"
