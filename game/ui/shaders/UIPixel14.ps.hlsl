// Pixel shader 14 (file 64, item 12): texture times colour with the colour premultiplied by the alpha.
#include "Draw2D.hlsli"
Texture2D texUI : register(t0);
SamplerState smpUI : register(s0);
float4 main(Draw2DPixel i) : SV_Target {
    const float4 t = texUI.Sample(smpUI, i.uv) * i.col;
    return Draw2DAlphaTest(float4(t.rgb * t.a, t.a));
}
