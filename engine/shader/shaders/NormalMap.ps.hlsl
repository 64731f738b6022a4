// The standard material with its normal map (code 3): the map's tangent-space normal,
// read at texture stage 0's coordinates, bends the surface normal in a frame built from
// the normal and the texture's u direction; the first directional light and the ambient
// light then light texture stage 0 as the standard material does.
#include "ShaderGlobals.hlsli"

Texture2D<float4> sNormal : register(t1);
SamplerState smpNormal : register(s1);

float4 main(float4 pos : SV_Position, float4 col : COLOR0, float2 uv : TEXCOORD0, float3 world : TEXCOORD1,
            float3 nrm : TEXCOORD2) : SV_Target {
    const float3 n0 = normalize(nrm);
    const float3 t = normalize(cross(float3(0, 1, 0), n0) + float3(1e-4, 0, 0));
    const float3 b = cross(n0, t);
    const float3 m = sNormal.Sample(smpNormal, uv).xyz * 2.0 - 1.0;
    const float3 n = normalize(m.x * t + m.y * b + m.z * n0);
    const float3 l = nDirLit > 0 ? -litDir[0].xyz : float3(0, 0, -1);
    const float3 lit = nDirLit > 0 ? litCol[0].rgb * saturate(dot(n, l)) : float3(0, 0, 0);
    const float4 texel = sStage0.Sample(smpStage0, uv);
    return float4(texel.rgb * (cDiff.rgb * lit + cAmb.rgb * ambLit.rgb) + cEmis.rgb, texel.a * cDiff.a);
}
