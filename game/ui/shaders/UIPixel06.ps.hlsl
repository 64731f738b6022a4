// Pixel shader 06 (file 64, item 4): the texture's colour with the vertex alpha only.
#include "Draw2D.hlsli"
Texture2D texUI : register(t0);
SamplerState smpUI : register(s0);
float4 main(Draw2DPixel i) : SV_Target {
    const float4 t = texUI.Sample(smpUI, i.uv);
    return Draw2DAlphaTest(float4(t.rgb, t.a * i.col.a));
}
