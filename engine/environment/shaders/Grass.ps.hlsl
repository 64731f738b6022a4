// A grass blade pixel: the atlas (resource 128) shaded by the vertex, its alpha tested at
// one half so the blade's outline is cut, not blended.
#include "Grass.hlsli"

Texture2D<float4> tGrassAtlas : register(t0);
SamplerState smpGrassAtlas : register(s0);

float4 main(GrassPixelInput i) : SV_Target {
    const float4 texel = tGrassAtlas.Sample(smpGrassAtlas, i.uv);
    clip(texel.a - 0.5);
    return float4(texel.rgb * i.shade.rgb, 1.0);
}
