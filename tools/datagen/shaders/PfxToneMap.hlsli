// The final picture: the scene at the exposure of the moment through the tone curve
// (white at fMaxLum), the bloom and the light shafts added, colour and saturation scaled, then the gamma.
#include "PfxCommon.hlsli"
#include "PfxExposure.hlsli"
cbuffer cbToneMap : register(b1) {
    float fMaxLum;
    float fWhiteTone;
    float fBloomWeight;
    float fGamma;
    float3 vColorScale;
    float3 vSaturationScale;
    float fBlurWeight;
    float2 vBlurSpotUV;
    float fMiddleGray;
    float2 vExposureRange;
    float fLightShaftWeight;
};
Texture2D texScene : register(t0);
SamplerState smpScene : register(s0);
Texture2D texBloom : register(t1);
SamplerState smpBloom : register(s1);
// The mid-frame package's light shafts, weighed 1 when that package ran in the view's
// frame (0: its texture holds an older frame's shafts, or none).
Texture2D texLightShaft : register(t2);
SamplerState smpLightShaft : register(s2);

float3 PfxToneCurve(float3 x) {
    return ((0.22 * x + 0.03) * x + 0.002) / ((0.22 * x + 0.3) * x + 0.06) - 0.0333333;
}

// The scene's coverage passes through: a showcase picture is laid over the screen under it
// by its alpha, which its clear leaves at 0 where no model stands.
float4 PfxFinal(float3 scene, float coverage, float2 uv) {
    // The scene's colours are display values: linear for the curve, back afterwards.
    const float3 linearScene = pow(max(scene, 0.0), 2.2);
    const float3 hdr = linearScene * PfxExposure(fMiddleGray, vExposureRange) * (fMaxLum * 0.5);
    float3 mapped = saturate(PfxToneCurve(hdr) * fWhiteTone);
    mapped = pow(mapped, 1.0 / 2.2) + texBloom.Sample(smpBloom, uv).rgb * fBloomWeight +
             texLightShaft.Sample(smpLightShaft, uv).rgb * fLightShaftWeight;
    const float grey = PfxLuminance(mapped);
    mapped = lerp(float3(grey, grey, grey), mapped, vSaturationScale) * vColorScale;
    return float4(pow(saturate(mapped), 1.0 / max(fGamma, 0.01)), coverage);
}
