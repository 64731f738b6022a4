// A grass blade in a shadow map: the atlas's alpha cut at one half as the view pass cuts
// it, so the shadow has the blade's outline, and the window depth written as the plain
// shadow-map pass writes it. The vertex program is the view pass's: the blade bends and
// faces the same way in both.
#include "../../shader/shaders/ShaderGlobals.hlsli"
#include "Grass.hlsli"

Texture2D<float4> tGrassAtlas : register(t0);
SamplerState smpGrassAtlas : register(s0);

float4 main(GrassPixelInput i) : SV_Target {
    clip(tGrassAtlas.Sample(smpGrassAtlas, i.uv).a - 0.5);
    return float4(i.pos.z, 0, 0, 1);
}
