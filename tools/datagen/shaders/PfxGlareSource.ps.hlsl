// What the star's lines and the lens ghosts grow from: the lit scene's parts that shine
// past white and above the glare threshold after exposure. The sky is left out: it is no light of its
// own, and its whole breadth would streak and mirror over the picture.
#include "PfxCommon.hlsli"
#include "PfxExposure.hlsli"
cbuffer cbGlare : register(b1) {
    float fThreshold;
    float fMiddleGray;
    float2 vExposureRange;
};
Texture2D texScene : register(t0);
SamplerState smpScene : register(s0);
Texture2D texZ : register(t1);
SamplerState smpDepth : register(s1);

float4 main(PfxPixel i) : SV_Target {
    const float depth = texZ.SampleLevel(smpDepth, i.uv, 0).r;
    const float lit = depth < 0.99999 ? 1.0 : 0.0;
    const float3 c = texScene.Sample(smpScene, i.uv).rgb * PfxExposure(fMiddleGray, vExposureRange);
    // Only what the exposure drives past white: a pale wall at the bloom's threshold
    // glows, but casts neither lines nor ghosts.
    return float4(max(c - max(fThreshold, 1.0), 0.0) * lit, 1.0);
}
