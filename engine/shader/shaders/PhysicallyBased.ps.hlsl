// The physically based material drawn forward: texture stage 0 times the material's
// diffuse colour, lit by the light arrays' directional, hemisphere and point lights and
// the ambient terms; directional light 0 falls under the scene's shadow. On top, what
// the G-buffer has no channel for: the directional lights' highlights in the specular
// colour, faded out with distance by "GlossinessFader" ("vGfPrm": fade = (distance x .x +
// .y) clamped to 0 .. 1, times the strength .z), and the rim light of the shared table's
// entry "rmIndex" ("IndexedRim": colour .rgb, growing towards the silhouette as
// (1 - n.v) to the power .a).
#include "PhysicallyBased.hlsli"

cbuffer ForwardAccessoryConstants : register(b9) {
    float4 vGfPrm;
    int rmIndex;
};

cbuffer IndexedRimTables : register(b10) {
    float4 cRimTbl[64];
};

static const float kHighlightPower = 32.0;

float4 main(PbPixelIn i) : SV_Target {
    const float3 n = normalize(i.nrm);
    const float4 texel = nStageNum > 0.5 ? sStage0.Sample(smpStage0, i.uv) : float4(1, 1, 1, 1);
    const float3 albedo = texel.rgb * cDiff.rgb;
    const float sun = PbSunVisibility(i.world);
    float3 light = PbDiffuseLight(n, sun);
    for (int p = 0; p < nPtLit && p < kMaxPointLights; ++p) {
        light += PbPointLight(n, i.world, litPos[p].xyz, litCol[kMaxDirLights + p].rgb, litAtt[p]);
    }
    const float3 toEye = vEye.xyz - i.world;
    const float3 v = toEye / max(length(toEye), 1e-4);
    const float gloss = 1.0 - saturate(length(toEye) * vGfPrm.x + vGfPrm.y) * vGfPrm.z;
    float3 highlight = float3(0, 0, 0);
    for (int d = 0; d < nDirLit && d < kMaxDirLights; ++d) {
        const float3 h = normalize(v - litDir[d].xyz);
        highlight += litCol[d].rgb * pow(saturate(dot(n, h)), kHighlightPower) * (d == 0 ? sun : 1.0);
    }
    const float4 rim = cRimTbl[clamp(rmIndex, 0, 63)];
    const float edge = pow(max(1.0 - saturate(dot(n, v)), 1e-6), max(rim.a, 1e-3));
    const float3 rgb = albedo * light + cSpec.rgb * highlight * gloss + rim.rgb * edge;
    return float4(rgb, cDiff.a * texel.a);
}
