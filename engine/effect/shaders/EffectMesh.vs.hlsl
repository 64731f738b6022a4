// A mesh instance: the mesh's vertex from stream 0, the 64-byte instance from stream 1
// (three rows of its placement, its colour, and its atlas cell as 12-bit values: u and v
// offset, width and height in 1/4096 of the texture).
#include "Effect.hlsli"

float4x4 mLC;
float4 vSPort;

struct MeshVertex {
    float4 pos : POSITION;
    float4 col0 : COLOR0;
    float3 col1 : COLOR1;
    float2 uv : TEXCOORD0;
    float4 row0 : TEXCOORD1;
    float4 row1 : TEXCOORD2;
    float4 row2 : TEXCOORD3;
    float4 colour : TEXCOORD4;
};

EffectPixel main(MeshVertex v) {
    EffectPixel o;
    const float3 world = float3(dot(v.pos, v.row0), dot(v.pos, v.row1), dot(v.pos, v.row2));
    o.pos = mul(float4(world, 1.0), mLC);
    o.col = v.col0 * v.colour;
    o.uv = v.uv;
    o.ports = float4(0.0, 0.0, ThroughPort(o.pos, vSPort));
    o.world = world;
    o.depth = o.pos.w;
    o.aux = 1.0;
    return o;
}
