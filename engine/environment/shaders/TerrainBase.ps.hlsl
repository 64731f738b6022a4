// The terrain's base program (key 0x10000000): layer 0's texture (role C) at its tiling,
// times its brightness, lit by the chunk's light.
#include "Terrain.hlsli"

Texture2D<float4> tTerrainLayer0 : register(t0);
SamplerState smpTerrainLayer0 : register(s0);

float4 main(TerrainPixel i) : SV_Target {
    const float3 c = tTerrainLayer0.Sample(smpTerrainLayer0, i.uv * vTerrainLayer01.x).rgb * vTerrainLayer01.y;
    return float4(TerrainLit(c, i.normal, i.world), 1.0);
}
