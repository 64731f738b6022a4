// The child update of the point lights (kind 10).
#include "GpuParticleLightUpdate.hlsli"
