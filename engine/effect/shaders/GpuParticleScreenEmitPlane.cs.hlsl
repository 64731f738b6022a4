// The screen emission of the plane (kind 2): its pattern state lies past its matrix.
#define PLANE_PARTICLES
#define SCREEN_EMISSION
#include "GpuParticleEmit.hlsli"
