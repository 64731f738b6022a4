// The vertex colour lifts the texture towards white.
#include "Effect.hlsli"

float4 main(EffectPixel i) : SV_Target {
    const float4 t = tex0.Sample(smp0, i.uv);
    return float4(i.col.rgb + t.rgb * (1.0 - i.col.rgb), t.a * i.col.a);
}
