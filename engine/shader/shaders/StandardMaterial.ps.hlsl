// The standard material's pixel program: texture stage 0, material colours or vertex
// colour by the colour sources, the scene's ambient light, directional, point, spot and
// hemisphere lights from the light arrays, and fog.
#include "ShaderGlobals.hlsli"

struct StandardPixelIn {
    float4 pos : SV_Position;
    float4 col : COLOR0;
    float2 uv : TEXCOORD0;
    float3 world : TEXCOORD1;
    float3 nrm : TEXCOORD2;
};

// Light arrays list each type's lights up to its limit: litDir holds directional,
// spot and hemisphere lights; litPos point and spot; litCol all four; litAmb point,
// spot and hemisphere; litAtt point and spot; litCos spot.
float PointFalloff(float4 att, float d) {
    return 1.0 / max(att.x + att.y * d + att.z * d * d, 1e-4);
}

float4 main(StandardPixelIn i) : SV_Target {
    const float3 n = normalize(i.nrm);
    const float4 diffuse = i.col * vDiffSrc.x + cDiff * vDiffSrc.w;
    const float4 ambient = i.col * vDiffSrc.y + cAmb * vDiffSrc.z;
    const float4 emissive = vMatSrc.y > 0.5 ? i.col : cEmis;
    float3 light = float3(0, 0, 0);
    for (int d = 0; d < nDirLit && d < kMaxDirLights; ++d) {
        light += litCol[d].rgb * max(dot(n, -litDir[d].xyz), 0.0);
    }
    for (int p = 0; p < nPtLit && p < kMaxPointLights; ++p) {
        const float3 toLight = litPos[p].xyz - i.world;
        const float dist = length(toLight);
        light += litCol[kMaxDirLights + p].rgb * max(dot(n, toLight / max(dist, 1e-4)), 0.0) * PointFalloff(litAtt[p], dist);
    }
    for (int s = 0; s < nSpotLit && s < kMaxSpotLights; ++s) {
        const float3 toLight = litPos[kMaxPointLights + s].xyz - i.world;
        const float dist = length(toLight);
        const float3 l = toLight / max(dist, 1e-4);
        const float cone = saturate((dot(-l, litDir[kMaxDirLights + s].xyz) - litCos[s].x) * litCos[s].y);
        light += litCol[kMaxDirLights + kMaxPointLights + s].rgb * max(dot(n, l), 0.0) * cone *
                 PointFalloff(litAtt[kMaxPointLights + s], dist);
    }
    for (int h = 0; h < nHemiLit && h < kMaxHemiLights; ++h) {
        const float up = 0.5 + 0.5 * dot(n, litDir[kMaxDirLights + kMaxSpotLights + h].xyz);
        light += lerp(litAmb[kMaxPointLights + kMaxSpotLights + h].rgb,
                      litCol[kMaxDirLights + kMaxPointLights + kMaxSpotLights + h].rgb, up);
    }
    const float4 texel = nStageNum > 0.5 ? sStage0.Sample(smpStage0, i.uv) : float4(1, 1, 1, 1);
    float3 rgb = texel.rgb * (diffuse.rgb * light + ambient.rgb * ambLit.rgb) + emissive.rgb;
    const float distance = length(i.world - vEye.xyz);
    const float amount = saturate(fog.x * distance + fog.y);
    rgb = lerp(rgb, cFog.rgb, amount);
    return float4(rgb, diffuse.a * texel.a);
}
