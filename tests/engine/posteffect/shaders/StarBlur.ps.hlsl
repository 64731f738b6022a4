// A star blur: the eight taps of the sampling program, each weighed by its own colour,
// scaled by the merge weight.
cbuffer cbStar : register(b1) {
    float4 g_vStarWeight[8];
    float g_fStarMergeWeight;
};
Texture2D texInput : register(t0);
SamplerState smpInput : register(s0);

struct StarPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float4 tap0 : TEXCOORD1;
    float4 tap1 : TEXCOORD2;
    float4 tap2 : TEXCOORD3;
    float4 tap3 : TEXCOORD4;
};

float4 main(StarPixel i) : SV_Target {
    float4 sum = texInput.Sample(smpInput, i.tap0.xy) * g_vStarWeight[0];
    sum += texInput.Sample(smpInput, i.tap0.zw) * g_vStarWeight[1];
    sum += texInput.Sample(smpInput, i.tap1.xy) * g_vStarWeight[2];
    sum += texInput.Sample(smpInput, i.tap1.zw) * g_vStarWeight[3];
    sum += texInput.Sample(smpInput, i.tap2.xy) * g_vStarWeight[4];
    sum += texInput.Sample(smpInput, i.tap2.zw) * g_vStarWeight[5];
    sum += texInput.Sample(smpInput, i.tap3.xy) * g_vStarWeight[6];
    sum += texInput.Sample(smpInput, i.tap3.zw) * g_vStarWeight[7];
    return float4(sum.rgb * g_fStarMergeWeight, 1.0);
}
