// Pixel shader 08 (file 64, item 6): texture times twice the colour (brightened).
#include "Draw2D.hlsli"
Texture2D texUI : register(t0);
SamplerState smpUI : register(s0);
float4 main(Draw2DPixel i) : SV_Target {
    const float4 t = texUI.Sample(smpUI, i.uv);
    return Draw2DAlphaTest(float4(saturate(t.rgb * i.col.rgb * 2.0), t.a * i.col.a));
}
