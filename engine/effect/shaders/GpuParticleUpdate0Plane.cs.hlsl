// The update stage 0 of the plane (kind 2): its pattern state lies past its matrix.
#define PLANE_PARTICLES
#include "GpuParticleUpdate0.hlsli"
