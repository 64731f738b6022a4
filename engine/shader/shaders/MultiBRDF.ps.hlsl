// Up to four reflectance models blended: slot i looks its BRDF up in the table's texture at
// "MBOff"[i] + (N.L, N.V) mapped to 0..1 times "MBSiz"[i], scaled per channel by
// "MBsc"[i] and lit by the first directional light, plus its ambient "MBAmb"[i]; slots
// past "MBNum" hold zero scale and ambient. The sum is dimmed by "rDirt".
#include "ShaderGlobals.hlsli"

Texture2D<float4> sBRDF : register(t2);
SamplerState smpBRDF : register(s2);

cbuffer MultiBRDFConstants : register(b6) {
    float rDirt;
    float4 MBOff[4];
    float4 MBSiz[4];
    float4 MBsc[4];
    float4 MBAmb[4];
};

float4 main(float4 pos : SV_Position, float4 col : COLOR0, float2 uv : TEXCOORD0, float3 world : TEXCOORD1,
            float3 nrm : TEXCOORD2) : SV_Target {
    const float3 n = normalize(nrm);
    const float3 l = nDirLit > 0 ? -litDir[0].xyz : float3(0, 0, -1);
    const float3 v = normalize(vEye.xyz - world);
    const float2 f = float2(dot(n, l), dot(n, v)) * 0.5 + 0.5;
    float3 rgb = float3(0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        const float4 brdf = sBRDF.SampleLevel(smpBRDF, MBOff[i].xy + f * MBSiz[i].xy, 0);
        rgb += brdf.rgb * MBsc[i].xyz + MBAmb[i].rgb;
    }
    const float4 texel = sStage0.Sample(smpStage0, uv);
    return float4(rgb * texel.rgb * rDirt, texel.a * cDiff.a);
}
