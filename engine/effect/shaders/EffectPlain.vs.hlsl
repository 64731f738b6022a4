// The effect vertex for the passes that sample neither the depth nor the scene copy:
// it reads the view transform alone.
#include "Effect.hlsli"

float4x4 mLC;

EffectPixel main(EffectVertex v) {
    EffectPixel o;
    o.pos = mul(float4(v.pos.xyz, 1.0), mLC);
    o.col = float4(v.col0.rgb + v.col1, v.col0.a);
    o.uv = v.uv;
    o.ports = float4(0.0, 0.0, 0.0, 0.0);
    o.world = v.pos.xyz;
    o.depth = o.pos.w;
    o.aux = v.pos.w;
    return o;
}
