// A grass blade pixel as a G-buffer writer: the atlas (resource 128) shaded by the vertex
// (the template's light and the darker root) as the albedo, unlit; the ground's normal,
// straight up, so a blade is lit as the field it stands in; and how much of the sun reaches
// it. The outline is cut at alpha one half, as the forward program cuts it.
#include "../../shader/shaders/ShaderGlobals.hlsli"
#include "Grass.hlsli"
#include "SunShadow.hlsli"
#include "../../shader/shaders/GBuffer.hlsli"

Texture2D<float4> tGrassAtlas : register(t0);
SamplerState smpGrassAtlas : register(s0);

GBufferOut main(GrassPixelInput i) {
    const float4 texel = tGrassAtlas.Sample(smpGrassAtlas, i.uv);
    clip(texel.a - 0.5);
    return PackGBuffer(texel.rgb * i.shade.rgb, float3(0.0, 1.0, 0.0), SunShadowVisibility(i.world), i.pos.z);
}
