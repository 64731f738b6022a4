// The inputs of consts.vs.hlsl with other constants: the two share an input-layout set.
cbuffer cbOther : register(b1) {
    float4 vScale;
};
struct SameIn {
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};
float4 main(SameIn i) : SV_Position {
    return float4(i.pos, 1) * vScale + float4(i.uv, 0, 0);
}
