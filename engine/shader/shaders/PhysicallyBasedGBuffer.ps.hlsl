// The physically based material as a G-buffer writer (the layout of GBuffer.hlsli; the
// shadow in layer 1's alpha is applied by the deferred pass).
#include "PhysicallyBased.hlsli"
#include "GBuffer.hlsli"

GBufferOut main(PbPixelIn i) {
    const float4 texel = nStageNum > 0.5 ? sStage0.Sample(smpStage0, i.uv) : float4(1, 1, 1, 1);
    return PackGBuffer(texel.rgb * cDiff.rgb, i.nrm, PbSunVisibility(i.world), i.pos.z);
}
