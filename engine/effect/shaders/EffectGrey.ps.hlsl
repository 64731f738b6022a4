// The texture's brightness, tinted by the vertex colour; the second texture's alpha
// masks it.
#include "Effect.hlsli"

float4 main(EffectPixel i) : SV_Target {
    const float4 t = tex0.Sample(smp0, i.uv);
    const float grey = dot(t.rgb, float3(0.299, 0.587, 0.114));
    const float mask = tex1.Sample(smp1, i.uv).a;
    return float4(grey * i.col.rgb, t.a * mask * i.col.a);
}
