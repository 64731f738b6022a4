// What shines above the bloom threshold after exposure, for the bloom's blur.
#include "PfxCommon.hlsli"
#include "PfxExposure.hlsli"
cbuffer cbBright : register(b1) {
    float fBloomThreshold;
    float fMaxLum;
    float fMiddleGray;
    float2 vExposureRange;
};
Texture2D texScene : register(t0);
SamplerState smpScene : register(s0);

float4 main(PfxPixel i) : SV_Target {
    const float3 c = texScene.Sample(smpScene, i.uv).rgb * PfxExposure(fMiddleGray, vExposureRange);
    // The threshold is in the white point's units.
    const float threshold = fBloomThreshold / max(fMaxLum, 0.0001);
    return float4(max(c - threshold, 0.0), 1.0);
}
