// The light output of the spot lights (kind 11).
#define SPOT_LIGHT
#include "GpuParticleLightOutput.hlsli"
