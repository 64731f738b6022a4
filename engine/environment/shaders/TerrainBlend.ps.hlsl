// The terrain's blended program (kind 0x1000): three layers (roles C, D, E) at their
// tilings and brightnesses, weighted by the blend map's red, green and blue (role B),
// lit by the chunk's light.
#define TERRAIN_BLENDED 1
#include "TerrainLayers.hlsli"

float4 main(TerrainPixel i) : SV_Target { return float4(TerrainLit(TerrainBlendColour(i), i.normal, i.world), 1.0); }
