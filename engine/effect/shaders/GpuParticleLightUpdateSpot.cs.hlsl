// The child update of the spot lights (kind 11).
#define SPOT_LIGHT
#include "GpuParticleLightUpdate.hlsli"
