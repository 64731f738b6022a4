// Pixel shader 04 (file 64, item 2): the vertex colour with the texture's alpha (glyphs and masks).
#include "Draw2D.hlsli"
Texture2D texUI : register(t0);
SamplerState smpUI : register(s0);
float4 main(Draw2DPixel i) : SV_Target {
    return Draw2DAlphaTest(float4(i.col.rgb, i.col.a * texUI.Sample(smpUI, i.uv).a));
}
