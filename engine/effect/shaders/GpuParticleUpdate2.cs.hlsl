// Update stage 2 of the sprite kinds (0 and 1).
#include "GpuParticleUpdate2.hlsli"
