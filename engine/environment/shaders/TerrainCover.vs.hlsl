// A cover terrain vertex: placed by palette entry 0 (the terrain's world matrix) and the
// view's world-to-projection matrix; no morphing.
#include "TerrainCover.hlsli"

CoverPixel main(float3 position : POSITION, float3 normal : NORMAL) {
    CoverPixel o;
    const float4 p4 = float4(position, 1.0);
    const float3 world = float3(dot(mL2W[0], p4), dot(mL2W[1], p4), dot(mL2W[2], p4));
    const float4 n4 = float4(normal, 0.0);
    o.normal = float3(dot(mL2W[0], n4), dot(mL2W[1], n4), dot(mL2W[2], n4));
    o.pos = mul(float4(world, 1.0), mW2P);
    o.uv = position.xz * 0.001;
    o.ground = position.xz * 0.001;
    return o;
}
