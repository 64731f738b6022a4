// The update stage 1 of the sprite kinds (0 and 1).
#include "GpuParticleUpdate1.hlsli"
