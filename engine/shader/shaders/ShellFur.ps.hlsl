// A fur shell's colour: texture stage 0 times the material colours the shader set for
// this shell (root to tip, alpha from the alpha curve); where pores are on, the pore
// pattern (code 128) read through the 2 x 3 transform "mIndPore" masks the alpha.
#include "ShaderGlobals.hlsli"

Texture2D<float4> sPore : register(t1);
SamplerState smpPore : register(s1);

cbuffer ShellFurConstants : register(b6) {
    float furEm;
    float3 mIndPore[2];
};

float4 main(float4 pos : SV_Position, float4 col : COLOR0, float2 uv : TEXCOORD0) : SV_Target {
    const float4 texel = sStage0.Sample(smpStage0, uv);
    const float2 poreUv = float2(dot(mIndPore[0], float3(uv, 1.0)), dot(mIndPore[1], float3(uv, 1.0)));
    const float pore = sPore.Sample(smpPore, poreUv).a;
    const float3 rgb = texel.rgb * (cDiff.rgb + cAmb.rgb * ambLit.rgb) + furEm * cEmis.rgb;
    return float4(rgb, texel.a * cDiff.a * pore);
}
