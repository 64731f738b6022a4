// The update stage 1 of the plane (kind 2): its pattern state lies past its matrix.
#define PLANE_PARTICLES
#include "GpuParticleUpdate1.hlsli"
