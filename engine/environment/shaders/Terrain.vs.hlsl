// A terrain vertex: its height moved towards the coarser level's (the third input) by the
// morph factor, scaled and lifted by the chunk's height scale and offset, then placed by
// palette entry 0 (the terrain's world matrix) and the view's world-to-projection matrix.
#include "Terrain.hlsli"

TerrainPixel main(float3 position : POSITION, float3 normal : NORMAL, float coarseHeight : TEXCOORD0) {
    TerrainPixel o;
    const float morph = saturate(dot(float4(position, 1.0), vTerrainMorph));
    float3 p = position;
    p.y = lerp(position.y, coarseHeight, morph) * vTerrainChunk.y + vTerrainChunk.w;
    const float4 p4 = float4(p, 1.0);
    const float3 world = float3(dot(mL2W[0], p4), dot(mL2W[1], p4), dot(mL2W[2], p4));
    const float4 n4 = float4(normal, 0.0);
    o.normal = float3(dot(mL2W[0], n4), dot(mL2W[1], n4), dot(mL2W[2], n4));
    o.world = world;
    o.pos = mul(float4(world, 1.0), mW2P);
    o.uv = p.xz * vTerrainChunk.x;
    o.blend = p.xz * vTerrainBlendMap.xy + vTerrainBlendMap.zw;
    return o;
}
