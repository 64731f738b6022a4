// Hair: texture stage 0 lit by the first directional light along the strand (the tangent
// taken across the texture's v), with two highlights shifted along the normal by
// "spShif" (x the primary, y the secondary), the second tinted by "clSp2" whose w is its
// exponent; the first uses the material's specular colour.
#include "ShaderGlobals.hlsli"

cbuffer HairConstants : register(b6) {
    float4 clSp2;
    float4 spShif;
};

float StrandHighlight(float3 t, float3 h, float exponent) {
    const float th = dot(t, h);
    return pow(saturate(sqrt(max(1.0 - th * th, 0.0))), exponent);
}

float4 main(float4 pos : SV_Position, float4 col : COLOR0, float2 uv : TEXCOORD0, float3 world : TEXCOORD1,
            float3 nrm : TEXCOORD2) : SV_Target {
    const float3 n = normalize(nrm);
    const float3 l = nDirLit > 0 ? -litDir[0].xyz : float3(0, 0, -1);
    const float3 v = normalize(vEye.xyz - world);
    const float3 h = normalize(l + v);
    const float3 strand = normalize(cross(n, float3(1, 0, 0)) + 1e-4);
    const float3 t1 = normalize(strand + n * spShif.x), t2 = normalize(strand + n * spShif.y);
    const float4 texel = sStage0.Sample(smpStage0, uv);
    const float3 lit = nDirLit > 0 ? litCol[0].rgb * saturate(dot(n, l)) : float3(1, 1, 1);
    const float3 rgb = texel.rgb * (cDiff.rgb * lit + cAmb.rgb * ambLit.rgb) +
                       cSpec.rgb * StrandHighlight(t1, h, 80.0) + clSp2.rgb * StrandHighlight(t2, h, clSp2.w);
    return float4(rgb, texel.a * cDiff.a);
}
