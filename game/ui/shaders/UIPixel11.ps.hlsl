// Pixel shader 11 (file 64, item 9): the inverted texture times colour.
#include "Draw2D.hlsli"
Texture2D texUI : register(t0);
SamplerState smpUI : register(s0);
float4 main(Draw2DPixel i) : SV_Target {
    const float4 t = texUI.Sample(smpUI, i.uv);
    return Draw2DAlphaTest(float4((1.0 - t.rgb) * i.col.rgb, t.a * i.col.a));
}
