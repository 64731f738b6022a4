// The emission of the sprite kinds (0 and 1).
#include "GpuParticleEmit.hlsli"
