// The standard material's vertex program for instanced draws: each copy is placed as the
// standard program places the model (its joints posed under the identity), then moved
// by its own world rows, texture coordinates 5 to 7 of the instance stream.
#include "StandardVertex.hlsli"

struct StandardInstancedIn {
    float3 pos : POSITION;
    float3 nrm : NORMAL;
    float2 uv : TEXCOORD0;
    float4 col : COLOR0;
    float4 weights : BLENDWEIGHT;
    uint4 bones : BLENDINDICES;
    float4 row0 : TEXCOORD5;
    float4 row1 : TEXCOORD6;
    float4 row2 : TEXCOORD7;
};

StandardVertexOut main(StandardInstancedIn i) {
    StandardVertexIn v;
    v.pos = i.pos;
    v.nrm = i.nrm;
    v.uv = i.uv;
    v.col = i.col;
    v.weights = i.weights;
    v.bones = i.bones;
    StandardVertexOut o = StandardVertex(v);
    const float4 p = float4(o.world, 1.0);
    const float4 n = float4(o.nrm, 0.0);
    o.world = float3(dot(p, i.row0), dot(p, i.row1), dot(p, i.row2));
    o.nrm = float3(dot(n, i.row0), dot(n, i.row1), dot(n, i.row2));
    o.pos = mul(float4(o.world, 1.0), mW2P);
    return o;
}
