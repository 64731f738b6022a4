// Pixel shader 10 (file 64, item 8): a highlight: the vertex colour added to the texture, scaled by its alpha.
#include "Draw2D.hlsli"
Texture2D texUI : register(t0);
SamplerState smpUI : register(s0);
float4 main(Draw2DPixel i) : SV_Target {
    const float4 t = texUI.Sample(smpUI, i.uv);
    return Draw2DAlphaTest(float4(saturate(t.rgb + i.col.rgb * t.a), t.a * i.col.a));
}
