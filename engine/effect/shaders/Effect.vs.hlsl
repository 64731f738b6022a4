// The 32-byte effect vertex: position, colour, added colour and texture coordinate,
// through the view transform; the depth and scene ports give the pixel's texture places.
#include "Effect.hlsli"

float4x4 mLC;
float4 vDPort;
float4 vSPort;

EffectPixel main(EffectVertex v) {
    EffectPixel o;
    o.pos = mul(float4(v.pos.xyz, 1.0), mLC);
    o.col = float4(v.col0.rgb + v.col1, v.col0.a);
    o.uv = v.uv;
    o.ports = float4(ThroughPort(o.pos, vDPort), ThroughPort(o.pos, vSPort));
    o.world = v.pos.xyz;
    o.depth = o.pos.w;
    o.aux = v.pos.w;
    return o;
}
