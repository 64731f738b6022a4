// The cover program (key 0x70000000): the layer's base texture (role C) lit from above by
// the vertex normal, its alpha the layer's fades.
#include "TerrainCover.hlsli"

Texture2D<float4> tCoverBase : register(t0);
SamplerState smpCoverBase : register(s0);

float4 main(CoverPixel i) : SV_Target {
    const float3 c = tCoverBase.Sample(smpCoverBase, i.uv).rgb;
    const float light = 0.4 + 0.6 * saturate(normalize(i.normal).y);
    return float4(c * light, CoverFade(i.ground));
}
