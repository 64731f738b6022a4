// The scene's mean luminance (the exponent of the mean of the logarithms over an 8 x 8
// grid of taps), into a 1 x 1 target.
#include "PfxCommon.hlsli"
Texture2D texScene : register(t0);
SamplerState smpScene : register(s0);

float4 main(PfxPixel i) : SV_Target {
    float sum = 0.0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const float2 uv = (float2(x, y) + 0.5) / 8.0;
            sum += log(PfxLuminance(texScene.SampleLevel(smpScene, uv, 0).rgb) + 0.0001);
        }
    }
    const float mean = exp(sum / 64.0);
    return float4(mean, mean, mean, 1.0);
}
