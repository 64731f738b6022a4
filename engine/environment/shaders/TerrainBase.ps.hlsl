// The terrain's base program (key 0x10000000): layer 0's texture (role C) at its tiling,
// times its brightness, lit by the chunk's light.
#include "TerrainLayers.hlsli"

float4 main(TerrainPixel i) : SV_Target { return float4(TerrainLit(TerrainBaseColour(i), i.normal, i.world), 1.0); }
