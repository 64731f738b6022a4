// Slot 2: the texture's colour with its alpha scaled by the vertex alpha, for images
// faded as a whole whatever the vertex colour.
#include "Draw2D.hlsli"

Texture2D texDraw2D : register(t0);
SamplerState smpDraw2D : register(s0);

float4 main(Draw2DPixel i) : SV_Target {
    const float4 t = texDraw2D.Sample(smpDraw2D, i.uv);
    return Draw2DAlphaTest(float4(t.rgb, t.a * i.col.a));
}
