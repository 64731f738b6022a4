// The three reflective shadow maps a light's view writes for the light propagation
// volumes: the flux a texel sends on (its albedo lit by directional light 0, the
// mapper's light), its world normal (0 .. 1 per axis) and its albedo.
#include "PhysicallyBased.hlsli"

float4 RsmAlbedo(PbPixelIn i) {
    const float4 texel = nStageNum > 0.5 ? sStage0.Sample(smpStage0, i.uv) : float4(1, 1, 1, 1);
    return float4(texel.rgb * cDiff.rgb, 1.0);
}

float3 RsmNormal(PbPixelIn i) { return normalize(i.nrm); }

float3 RsmFlux(PbPixelIn i) {
    const float3 light = nDirLit > 0 ? litCol[0].rgb * max(dot(RsmNormal(i), -litDir[0].xyz), 0.0) : float3(0, 0, 0);
    return RsmAlbedo(i).rgb * light;
}
