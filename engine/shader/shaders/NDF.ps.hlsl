// The NDF material: texture stage 0 lit by the first directional light, its highlight the
// sum of up to "NDFNum" distributions read from the code-129 texture's channels at
// (N.H, 0.5), each scaled by its "Nsc" entry (per colour channel).
#include "ShaderGlobals.hlsli"

Texture2D<float4> sNDF : register(t1);
SamplerState smpNDF : register(s1);

cbuffer NDFConstants : register(b6) {
    float3 Nsc[4];
    int NDFNum;
};

float4 main(float4 pos : SV_Position, float4 col : COLOR0, float2 uv : TEXCOORD0, float3 world : TEXCOORD1,
            float3 nrm : TEXCOORD2) : SV_Target {
    const float3 n = normalize(nrm);
    const float3 l = nDirLit > 0 ? -litDir[0].xyz : float3(0, 0, -1);
    const float3 h = normalize(l + normalize(vEye.xyz - world));
    const float4 d = sNDF.Sample(smpNDF, float2(saturate(dot(n, h)), 0.5));
    float3 highlight = float3(0, 0, 0);
    for (int i = 0; i < NDFNum && i < 4; ++i) highlight += Nsc[i] * d[i];
    const float4 texel = sStage0.Sample(smpStage0, uv);
    const float3 lit = nDirLit > 0 ? litCol[0].rgb * saturate(dot(n, l)) : float3(1, 1, 1);
    return float4(texel.rgb * cDiff.rgb * lit + highlight * cSpec.rgb, texel.a * cDiff.a);
}
