// The adapted luminance: last frame's moved toward the measured one by the adaptation
// rate, faster at a longer frame step.
#include "PfxCommon.hlsli"
cbuffer cbAdapt : register(b1) {
    float fAdaptedRate;
    float fFrameTime;
};
Texture2D texLumMeasured : register(t0);
SamplerState smpMeasured : register(s0);
Texture2D texLumPrevious : register(t1);
SamplerState smpPrevious : register(s1);

float4 main(PfxPixel i) : SV_Target {
    const float measured = texLumMeasured.SampleLevel(smpMeasured, float2(0.5, 0.5), 0).r;
    const float previous = max(texLumPrevious.SampleLevel(smpPrevious, float2(0.5, 0.5), 0).r, 0.01);
    // fFrameTime is 1 / frame step: a step of 2 sixtieths adapts as two steps of one, and
    // a picture that stands for a second's steps (a run drawing one step in several) as
    // those steps; no longer step counts.
    const float k = 1.0 - pow(saturate(1.0 - fAdaptedRate), 1.0 / max(fFrameTime, 1.0 / 60.0));
    const float adapted = previous + (measured - previous) * k;
    return float4(adapted, adapted, adapted, 1.0);
}
