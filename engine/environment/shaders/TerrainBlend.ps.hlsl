// The terrain's blended program (kind 0x1000): three layers (roles C, D, E) at their
// tilings and brightnesses, weighted by the blend map's red, green and blue (role B),
// lit by the chunk's light. A blend map of no weight shows layer 0.
#include "Terrain.hlsli"

Texture2D<float4> tTerrainLayer0 : register(t0);
Texture2D<float4> tTerrainLayer1 : register(t1);
Texture2D<float4> tTerrainLayer2 : register(t2);
Texture2D<float4> tTerrainBlendMap : register(t3);
SamplerState smpTerrainLayer0 : register(s0);
SamplerState smpTerrainLayer1 : register(s1);
SamplerState smpTerrainLayer2 : register(s2);
SamplerState smpTerrainBlendMap : register(s3);

float4 main(TerrainPixel i) : SV_Target {
    const float3 c0 = tTerrainLayer0.Sample(smpTerrainLayer0, i.uv * vTerrainLayer01.x).rgb * vTerrainLayer01.y;
    const float3 c1 = tTerrainLayer1.Sample(smpTerrainLayer1, i.uv * vTerrainLayer01.w).rgb * vTerrainLayer01.z;
    const float3 c2 = tTerrainLayer2.Sample(smpTerrainLayer2, i.uv * vTerrainLayer2.x).rgb * vTerrainLayer2.y;
    float3 w = tTerrainBlendMap.Sample(smpTerrainBlendMap, i.blend).rgb;
    const float sum = w.r + w.g + w.b;
    w = sum > 0.001 ? w / sum : float3(1.0, 0.0, 0.0);
    return float4(TerrainLit(c0 * w.r + c1 * w.g + c2 * w.b, i.normal, i.world), 1.0);
}
