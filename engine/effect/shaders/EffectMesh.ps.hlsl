// A mesh instance's pixel: the texture times the instance colour, its opacity in alpha.
#include "Effect.hlsli"

float4 vColorScale;

float4 main(EffectPixel i) : SV_Target {
    const float4 t = tex0.Sample(smp0, i.uv) * i.col;
    return t * vColorScale;
}
