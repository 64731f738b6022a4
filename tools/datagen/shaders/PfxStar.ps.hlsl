// One blur of a star line: the eight taps of the sampling program along the line, each
// weighed by its fringe colour, scaled by the merge weight (the last blur of each line
// is added into the star).
#include "PfxCommon.hlsli"
cbuffer cbStar : register(b1) {
    float4 g_vStarWeight[8];
    float g_fStarMergeWeight;
};
Texture2D texStarSource : register(t0);
SamplerState smpStarSource : register(s0);

float4 main(PfxEightTapPixel i) : SV_Target {
    const float2 at[8] = PFX_EIGHT_TAPS(i);
    float3 sum = 0.0;
    [unroll] for (int s = 0; s < 8; ++s)
        sum += texStarSource.SampleLevel(smpStarSource, at[s], 0).rgb * g_vStarWeight[s].rgb;
    return float4(sum * g_fStarMergeWeight, 1.0);
}
