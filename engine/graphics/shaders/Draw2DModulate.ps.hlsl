// Slot 4 (selected at start): the texture times the vertex colour, the ordinary
// interface image.
#include "Draw2D.hlsli"

Texture2D texDraw2D : register(t0);
SamplerState smpDraw2D : register(s0);

float4 main(Draw2DPixel i) : SV_Target {
    return Draw2DAlphaTest(texDraw2D.Sample(smpDraw2D, i.uv) * i.col);
}
