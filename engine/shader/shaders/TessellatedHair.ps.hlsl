// The strand into the G-buffer (GBuffer.hlsli's layout): its albedo from the root colour
// to the tip colour, each hair lightened or darkened by its random value (the noise
// texture's texel of its strand); its normal across the strand, turned to the viewer; the
// sun that reaches it through the cascades the strands, the body and the ground cast.
#include "TessellatedHair.hlsli"
#include "GBuffer.hlsli"
#include "SunVisibility.hlsli"

Texture2D tHairNoise : register(t0);
SamplerState smpHairNoise : register(s0);

GBufferOut main(HairPixelIn i) {
    const float noise = tHairNoise.SampleLevel(smpHairNoise, i.noiseUv, 0).x;
    const float4 colour = lerp(vRootColor, vTipColor, saturate(i.along));
    // The part of the way to the eye square to the strand; a strand seen end-on (or
    // without a tangent) faces the eye.
    const float3 toEye = vEye.xyz - i.world;
    const float3 t = dot(i.tangent, i.tangent) > 1e-8 ? normalize(i.tangent) : float3(0, 0, 0);
    const float3 across = toEye - t * dot(toEye, t);
    const float3 normal = dot(across, across) > 1e-8 ? across : (dot(toEye, toEye) > 1e-8 ? toEye : float3(0, 1, 0));
    return PackGBuffer(saturate(colour.rgb * (0.75 + 0.5 * noise)), normal, PbSunVisibility(i.world), i.pos.z);
}
