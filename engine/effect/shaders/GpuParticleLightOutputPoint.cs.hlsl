// The light output of the point lights (kind 10).
#include "GpuParticleLightOutput.hlsli"
