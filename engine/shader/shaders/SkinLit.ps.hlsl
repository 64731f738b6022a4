// The skin's second pass: the blurred light of the first (the third target, read at the
// pixel's own place: "vLMOf" is half a texel of it) times texture stage 0 and the
// material's diffuse colour, with the material's emissive term.
#include "ShaderGlobals.hlsli"

Texture2D<float4> sBlurredLight : register(t1);
SamplerState smpBlurredLight : register(s1);

cbuffer SkinLitConstants : register(b6) {
    float4 vLMOf;
};

float4 main(float4 pos : SV_Position, float4 col : COLOR0, float2 uv : TEXCOORD0) : SV_Target {
    const float2 screen = pos.xy * 2.0 * vLMOf.xy;
    const float4 light = sBlurredLight.Sample(smpBlurredLight, screen);
    const float4 texel = sStage0.Sample(smpStage0, uv);
    return float4(texel.rgb * cDiff.rgb * light.rgb + cEmis.rgb, texel.a * cDiff.a);
}
