// The scene's mean luminance (the exponent of the mean of the logarithms over an 8 x 8
// grid of taps), into a 1 x 1 target. Each tap counts by the scene's coverage there: a
// showcase picture's see-through background is not part of what the eye adapts to. A
// scene with no coverage at all counts every tap alike.
#include "PfxCommon.hlsli"
Texture2D texScene : register(t0);
SamplerState smpScene : register(s0);

float4 main(PfxPixel i) : SV_Target {
    float sum = 0.0;
    float covered = 0.0;
    float weight = 0.0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const float2 uv = (float2(x, y) + 0.5) / 8.0;
            const float4 c = texScene.SampleLevel(smpScene, uv, 0);
            const float l = log(PfxLuminance(c.rgb) + 0.0001);
            const float w = saturate(c.a);
            sum += l;
            covered += l * w;
            weight += w;
        }
    }
    const float mean = weight > 0.001 ? exp(covered / weight) : exp(sum / 64.0);
    return float4(mean, mean, mean, 1.0);
}
