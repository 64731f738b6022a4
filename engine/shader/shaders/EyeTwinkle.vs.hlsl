// The eyes' vertex program: the standard placement, and the normal turned into view space
// by the current view ("mTwinkleW2V") for the twinkle.
#include "StandardVertex.hlsli"

cbuffer EyeConstants : register(b6) {
    row_major float4x4 mTwinkleW2V;
};

// The standard outputs in their order, then the view-space normal.
struct EyeVertexOut {
    float4 pos : SV_Position;
    float4 col : COLOR0;
    float2 uv : TEXCOORD0;
    float3 world : TEXCOORD1;
    float3 nrm : TEXCOORD2;
    float3 viewNrm : TEXCOORD3;
};

EyeVertexOut main(StandardVertexIn v) {
    const StandardVertexOut s = StandardVertex(v);
    EyeVertexOut o;
    o.pos = s.pos;
    o.col = s.col;
    o.uv = s.uv;
    o.world = s.world;
    o.nrm = s.nrm;
    o.viewNrm = mul(float4(s.nrm, 0.0), mTwinkleW2V).xyz;
    return o;
}
