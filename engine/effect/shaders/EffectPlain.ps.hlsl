// The texture times the vertex colour.
#include "Effect.hlsli"

float4 main(EffectPixel i) : SV_Target {
    return tex0.Sample(smp0, i.uv) * i.col;
}
