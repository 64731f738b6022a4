// The blended cover program (key 0x70000100): the base texture (role C) lit through the
// layer's second texture (role A) as a normal map (0x80, 0x80, 0xFF is straight up),
// its alpha the layer's fades.
#include "TerrainCover.hlsli"

Texture2D<float4> tCoverBase : register(t0);
Texture2D<float4> tCoverNormal : register(t1);
SamplerState smpCoverBase : register(s0);
SamplerState smpCoverNormal : register(s1);

float4 main(CoverPixel i) : SV_Target {
    const float3 c = tCoverBase.Sample(smpCoverBase, i.uv).rgb;
    const float3 n = tCoverNormal.Sample(smpCoverNormal, i.uv).rgb * 2.0 - 1.0;
    const float light = 0.4 + 0.6 * saturate(normalize(n).z);
    return float4(c * light, CoverFade(i.ground));
}
