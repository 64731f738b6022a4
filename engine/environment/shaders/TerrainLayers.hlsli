// The terrain's layer colours before lighting, as the forward programs light them and the
// G-buffer writers store them: the base program's layer 0 (role C), and the blended
// program's three layers (roles C, D, E) weighted by the blend map (role B).
#include "Terrain.hlsli"

Texture2D<float4> tTerrainLayer0 : register(t0);
SamplerState smpTerrainLayer0 : register(s0);

float3 TerrainBaseColour(TerrainPixel i) {
    return tTerrainLayer0.Sample(smpTerrainLayer0, i.uv * vTerrainLayer01.x).rgb * vTerrainLayer01.y;
}

#ifdef TERRAIN_BLENDED
Texture2D<float4> tTerrainLayer1 : register(t1);
Texture2D<float4> tTerrainLayer2 : register(t2);
Texture2D<float4> tTerrainBlendMap : register(t3);
SamplerState smpTerrainLayer1 : register(s1);
SamplerState smpTerrainLayer2 : register(s2);
SamplerState smpTerrainBlendMap : register(s3);

// A blend map of no weight shows layer 0.
float3 TerrainBlendColour(TerrainPixel i) {
    const float3 c0 = TerrainBaseColour(i);
    const float3 c1 = tTerrainLayer1.Sample(smpTerrainLayer1, i.uv * vTerrainLayer01.w).rgb * vTerrainLayer01.z;
    const float3 c2 = tTerrainLayer2.Sample(smpTerrainLayer2, i.uv * vTerrainLayer2.x).rgb * vTerrainLayer2.y;
    float3 w = tTerrainBlendMap.Sample(smpTerrainBlendMap, i.blend).rgb;
    const float sum = w.r + w.g + w.b;
    w = sum > 0.001 ? w / sum : float3(1.0, 0.0, 0.0);
    return c0 * w.r + c1 * w.g + c2 * w.b;
}
#endif
