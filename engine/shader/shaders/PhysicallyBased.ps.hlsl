// The physically based material drawn forward: texture stage 0 times the material's
// diffuse colour, lit by the light arrays' directional, hemisphere and point lights and
// the ambient terms; directional light 0 falls under the scene's shadow.
#include "PhysicallyBased.hlsli"

float4 main(PbPixelIn i) : SV_Target {
    const float3 n = normalize(i.nrm);
    const float4 texel = nStageNum > 0.5 ? sStage0.Sample(smpStage0, i.uv) : float4(1, 1, 1, 1);
    const float3 albedo = texel.rgb * cDiff.rgb;
    float3 light = PbDiffuseLight(n, PbSunVisibility(i.world));
    for (int p = 0; p < nPtLit && p < kMaxPointLights; ++p) {
        light += PbPointLight(n, i.world, litPos[p].xyz, litCol[kMaxDirLights + p].rgb, litAtt[p]);
    }
    return float4(albedo * light, cDiff.a * texel.a);
}
