// Technique 1 of the final package: the scene blurred along the lines through the blur
// spot, by the blur weight, then tone-mapped as technique 0.
#include "PfxToneMap.hlsli"

float4 main(PfxPixel i) : SV_Target {
    const float2 toSpot = vBlurSpotUV - i.uv;
    float3 sum = PfxFocused(texScene.Sample(smpScene, i.uv).rgb, i.uv);
    for (int k = 1; k < 12; ++k)
        sum += texScene.Sample(smpScene, i.uv + toSpot * (saturate(fBlurWeight) * 0.25 * k / 12.0)).rgb;
    return PfxFinal(sum / 12.0, texScene.Sample(smpScene, i.uv).a, i.uv);
}
