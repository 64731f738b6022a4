// The texture times the vertex colour, pulled towards the fog colour.
#include "DefaultEffect.hlsli"

float3 clFog;
Texture2D tex : register(t0);
SamplerState smp : register(s0);

float4 main(DefaultEffectPixel i) : SV_Target {
    const float4 t = tex.Sample(smp, i.uvf.xy);
    const float3 rgb = t.rgb * i.col.rgb;
    return float4(clFog + i.uvf.z * (rgb - clFog), t.a * i.col.a);
}
