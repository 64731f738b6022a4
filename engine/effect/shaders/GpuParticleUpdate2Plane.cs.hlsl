// Update stage 2 of the plane (kind 2): its pattern state lies past its matrix.
#define PLANE_PARTICLES
#include "GpuParticleUpdate2.hlsli"
