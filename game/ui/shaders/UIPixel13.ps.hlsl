// Pixel shader 13 (file 64, item 11): the texture's red channel as alpha of the vertex colour.
#include "Draw2D.hlsli"
Texture2D texUI : register(t0);
SamplerState smpUI : register(s0);
float4 main(Draw2DPixel i) : SV_Target {
    const float4 t = texUI.Sample(smpUI, i.uv);
    return Draw2DAlphaTest(float4(i.col.rgb, t.r * i.col.a));
}
