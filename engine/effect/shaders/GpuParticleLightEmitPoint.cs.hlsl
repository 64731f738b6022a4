// Emission of the point lights (kind 10).
#include "GpuParticleLightEmit.hlsli"
