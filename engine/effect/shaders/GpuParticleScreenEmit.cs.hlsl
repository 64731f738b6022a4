// The screen emission of the sprite kinds (0 and 1).
#define SCREEN_EMISSION
#include "GpuParticleEmit.hlsli"
