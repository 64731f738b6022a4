#include "tess.hlsli"

struct TessOut {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};
float4x4 mViewProj;
[domain("tri")]
TessOut main(TessFactors f, float3 bc : SV_DomainLocation, const OutputPatch<TessPoint, 3> p) {
    TessOut o;
    float3 q = p[0].pos * bc.x + p[1].pos * bc.y + p[2].pos * bc.z + f.center * 0.01;
    o.pos = mul(float4(q, 1), mViewProj);
    o.uv = p[0].uv * bc.x + p[1].uv * bc.y + p[2].uv * bc.z;
    return o;
}
