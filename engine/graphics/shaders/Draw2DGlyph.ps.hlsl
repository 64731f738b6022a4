// Slot 1: the vertex colour with its alpha scaled by the texture's alpha, for text
// whose glyphs are alpha masks.
#include "Draw2D.hlsli"

Texture2D texDraw2D : register(t0);
SamplerState smpDraw2D : register(s0);

float4 main(Draw2DPixel i) : SV_Target {
    return Draw2DAlphaTest(float4(i.col.rgb, i.col.a * texDraw2D.Sample(smpDraw2D, i.uv).a));
}
