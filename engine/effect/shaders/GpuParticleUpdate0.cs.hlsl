// The update stage 0 of the sprite kinds (0 and 1).
#include "GpuParticleUpdate0.hlsli"
