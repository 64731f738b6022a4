// The height fog with its second texture (parameter word 6): every layer's colour is
// tinted by the texture's texel under the pixel, the screen position moved by
// "uvOffset".
#include "HeightFog.hlsli"

Texture2D<float4> sFogColor : register(t1);
SamplerState smpFogColor : register(s1);

float4 main(float4 pos : SV_Position) : SV_Target {
    uint width, height;
    sDepth.GetDimensions(width, height);
    const float2 uv = pos.xy / float2(width, height) + uvOffset;
    return HeightFog(pos, sFogColor.Sample(smpFogColor, uv).rgb);
}
