// Pixel shader 09 (file 64, item 7): texture times colour, the ordinary sprite.
#include "Draw2D.hlsli"
Texture2D texUI : register(t0);
SamplerState smpUI : register(s0);
float4 main(Draw2DPixel i) : SV_Target {
    return Draw2DAlphaTest(texUI.Sample(smpUI, i.uv) * i.col);
}
