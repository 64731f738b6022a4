// One skewed blur of the hexagonal aperture: the eight taps along the pass's direction,
// each taken while it lies inside both its own circle and the pixel's (so a sharp
// figure does not bleed into the blurred field behind it), the blur amount carried on
// in alpha; into both targets, weighed by the pass's render weight.
#include "PfxCommon.hlsli"
cbuffer cbDofHex : register(b1) {
    float fHexWeight;
};
Texture2D texDofSource : register(t0);
SamplerState smpDofSource : register(s0);

struct HexTargets {
    float4 first : SV_Target0;
    float4 second : SV_Target1;
};

HexTargets main(PfxEightTapPixel i) {
    const float2 at[8] = PFX_EIGHT_TAPS(i);
    const float4 nearest = texDofSource.SampleLevel(smpDofSource, at[0], 0);
    const float reach = nearest.a * 8.0;
    float3 sum = nearest.rgb;
    float weights = 1.0;
    [unroll] for (int j = 1; j < 8; ++j) {
        const float4 c = texDofSource.SampleLevel(smpDofSource, at[j], 0);
        const float w = saturate(min(reach, c.a * 8.0) - j);
        sum += c.rgb * w;
        weights += w;
    }
    const float4 result = float4(sum / weights, nearest.a) * fHexWeight;
    HexTargets o;
    o.first = result;
    o.second = result;
    return o;
}
