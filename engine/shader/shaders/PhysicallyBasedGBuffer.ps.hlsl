// The physically based material as a G-buffer writer: layer 0 the albedo (alpha 1 marks
// covered pixels), layer 1 the world normal with, in alpha, how much of directional
// light 0 reaches the pixel (its shadow, which the deferred pass applies), layer 2 the
// depth (a float target the deferred pass reads as its depth input).
#include "PhysicallyBased.hlsli"

struct GBufferOut {
    float4 albedo : SV_Target0;
    float4 normal : SV_Target1;
    float4 depth : SV_Target2;
};

GBufferOut main(PbPixelIn i) {
    const float4 texel = nStageNum > 0.5 ? sStage0.Sample(smpStage0, i.uv) : float4(1, 1, 1, 1);
    GBufferOut o;
    o.albedo = float4(texel.rgb * cDiff.rgb, 1.0);
    o.normal = float4(normalize(i.nrm), PbSunVisibility(i.world));
    o.depth = float4(i.pos.z, 0, 0, 1);
    return o;
}
