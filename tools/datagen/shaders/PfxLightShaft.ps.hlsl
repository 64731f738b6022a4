// The mid-frame package's light shafts: the scene's bright sky smeared toward the sun's
// place on screen with the sixteen shaft weights, coloured by the shaft power (black
// while the power is 0) and kept only where the option is on.
#include "PfxCommon.hlsli"
cbuffer cbShaft : register(b1) {
    float4 vLightShaftBlurWeights[4];
    float3 vLightViewPos;
    float4 vLightShaftPower;
    float isLightShaftEnable; // the option's 32-bit integer
};
Texture2D texScene : register(t0);
SamplerState smpScene : register(s0);

float4 main(PfxPixel i) : SV_Target {
    const float2 sun = float2(vLightViewPos.x * 0.5 + 0.5, 0.5 - vLightViewPos.y * 0.5);
    const float2 step = (sun - i.uv) / 16.0;
    float3 sum = 0.0;
    [unroll] for (int k = 0; k < 16; ++k) {
        const float3 c = texScene.SampleLevel(smpScene, i.uv + step * k, 0).rgb;
        sum += max(c - 0.8, 0.0) * vLightShaftBlurWeights[k / 4][k % 4];
    }
    const float on = asint(isLightShaftEnable) != 0 ? 1.0 : 0.0;
    // A sun far off the screen (or behind the eye, placed far off by the manager) casts
    // no shafts into it: full strength while it is on screen, none a screen's width out.
    const float reach = saturate(2.0 - max(abs(vLightViewPos.x), abs(vLightViewPos.y)));
    return float4(sum * vLightShaftPower.rgb * (on * reach), 1.0);
}
