// Pixel shader 05 (file 64, item 3): texture times colour, turned grey (what cannot be chosen).
#include "Draw2D.hlsli"
Texture2D texUI : register(t0);
SamplerState smpUI : register(s0);
float4 main(Draw2DPixel i) : SV_Target {
    const float4 t = texUI.Sample(smpUI, i.uv) * i.col;
    const float grey = dot(t.rgb, float3(0.299, 0.587, 0.114));
    return Draw2DAlphaTest(float4(grey, grey, grey, t.a));
}
