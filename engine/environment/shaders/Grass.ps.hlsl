// A grass blade pixel: the atlas (resource 128) shaded by the vertex, its alpha tested at
// one half so the blade's outline is cut, not blended. A blade in the sun's shadow keeps
// the shade's share of the sky light (0.55, the template normal's floor).
#include "../../shader/shaders/ShaderGlobals.hlsli"
#include "Grass.hlsli"
#include "SunShadow.hlsli"

Texture2D<float4> tGrassAtlas : register(t0);
SamplerState smpGrassAtlas : register(s0);

float4 main(GrassPixelInput i) : SV_Target {
    const float4 texel = tGrassAtlas.Sample(smpGrassAtlas, i.uv);
    clip(texel.a - 0.5);
    return float4(texel.rgb * i.shade.rgb * lerp(0.55, 1.0, SunShadowVisibility(i.world)), 1.0);
}
