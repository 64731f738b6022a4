// Slot 6: slice 0 of a texture array at pixel slot 0 (copies from array targets).
#include "Draw2D.hlsli"

Texture2DArray texDraw2D : register(t0);
SamplerState smpDraw2D : register(s0);

float4 main(Draw2DPixel i) : SV_Target {
    return Draw2DAlphaTest(texDraw2D.Sample(smpDraw2D, float3(i.uv, 0)));
}
