// One patch vertex of the sea: the simulated position and slopes from stream 0, moved by
// the patch's offset from stream 1 (read at stride 0, the same for every vertex of the
// patch), the grid coordinates from stream 2; the depth clip distance splits the
// patches from the far quad.
#include "Ocean.hlsli"

struct OceanVertexIn {
    float3 pos : POSITION;
    float2 slope : TEXCOORD0;
    float2 offset : TEXCOORD1;
    float2 grid : TEXCOORD2;
};

OceanVertexOut main(OceanVertexIn v) {
    OceanVertexOut o;
    const float3 world = float3(v.pos.x + v.offset.x, v.pos.y + fWaterLevel, v.pos.z + v.offset.y);
    o.pos = mul(float4(world, 1), mW2P);
    o.world = world;
    o.normal = normalize(float3(-v.slope.x, 1, -v.slope.y));
    o.rl = float4(OceanProject(mRlW2T, world), 0);
    o.rr = float4(OceanProject(mRrW2T, world), 0);
    // The surface texture repeats over its wrap size: the grid across the patch, the
    // patch offset and the scroll.
    o.surface = v.grid * vSurfaceUVScale.zw + v.offset * vSurfaceUVScale.xy + vSurfaceUVOffset;
    o.clip = dot(o.pos, fsgClipPlane[0]);
    return o;
}
