// The strand from its root colour to its tip colour, each hair lightened or darkened by
// its random value (the noise texture's texel of its strand).
#include "TessellatedHair.hlsli"

Texture2D tHairNoise : register(t0);
SamplerState smpHairNoise : register(s0);

float4 main(HairPixelIn i) : SV_Target {
    const float noise = tHairNoise.SampleLevel(smpHairNoise, i.noiseUv, 0).x;
    const float4 colour = lerp(vRootColor, vTipColor, saturate(i.along));
    return float4(colour.rgb * (0.75 + 0.5 * noise), 1.0);
}
