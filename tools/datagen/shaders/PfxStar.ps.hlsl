// One blur of a star line: the eight taps of the sampling program along the line, each
// weighed by its fringe colour, scaled by the merge weight (the last blur of each line
// is added into the star).
cbuffer cbStar : register(b1) {
    float4 g_vStarWeight[8];
    float g_fStarMergeWeight;
};
Texture2D texStarSource : register(t0);
SamplerState smpStarSource : register(s0);

struct StarPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float4 tap0 : TEXCOORD1;
    float4 tap1 : TEXCOORD2;
    float4 tap2 : TEXCOORD3;
    float4 tap3 : TEXCOORD4;
};

float4 main(StarPixel i) : SV_Target {
    const float2 at[8] = {i.tap0.xy, i.tap0.zw, i.tap1.xy, i.tap1.zw, i.tap2.xy, i.tap2.zw, i.tap3.xy, i.tap3.zw};
    float3 sum = 0.0;
    [unroll] for (int s = 0; s < 8; ++s)
        sum += texStarSource.SampleLevel(smpStarSource, at[s], 0).rgb * g_vStarWeight[s].rgb;
    return float4(sum * g_fStarMergeWeight, 1.0);
}
