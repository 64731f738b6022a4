// A package's own vertex program that takes the texture parameter and no position offset.
cbuffer cbTexParam : register(b0) {
    float4 g_vTexParam;
};
struct TexParamOut {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};
TexParamOut main(float4 pos : POSITION, float2 uv : TEXCOORD0) {
    TexParamOut o;
    o.pos = float4(pos.xy * 2.0 - 1.0, pos.z, 1.0);
    o.uv = uv * g_vTexParam.xy + g_vTexParam.zw;
    return o;
}
