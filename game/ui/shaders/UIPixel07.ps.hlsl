// Pixel shader 07 (file 64, item 5): a cut-out: the vertex colour where the texture's alpha reaches one half, nothing elsewhere.
#include "Draw2D.hlsli"
Texture2D texUI : register(t0);
SamplerState smpUI : register(s0);
float4 main(Draw2DPixel i) : SV_Target {
    const float4 t = texUI.Sample(smpUI, i.uv);
    return Draw2DAlphaTest(float4(i.col.rgb, t.a >= 0.5 ? i.col.a : 0.0));
}
