// Fog follows the clip-space w of the view transform: bFog1 alone is linear,
// bFog0 alone exponential, both quadratic exponential.
#include "DefaultEffect.hlsli"

bool bFog0;
bool bFog1;
float2 vFog;
float4x4 mLC;

struct DefaultEffectVertex {
    float4 pos : POSITION;
    float4 col0 : COLOR0;
    float3 col1 : COLOR1;
    float2 uv : TEXCOORD0;
};

DefaultEffectPixel main(DefaultEffectVertex v) {
    DefaultEffectPixel o;
    o.pos = mul(v.pos, mLC);
    const float d = o.pos.w;
    const float fogLinear = vFog.x * d + vFog.y;
    const float fogQuadratic = vFog.x * d * d + vFog.y;
    float f = 1.0;
    if (bFog0 && bFog1) f = min(exp2(fogQuadratic), 1.0);
    else if (bFog0) f = min(exp2(fogLinear), 1.0);
    else if (bFog1) f = saturate(fogLinear);
    o.col = float4(v.col0.rgb + v.col1, v.col0.a);
    o.uvf = float3(v.uv, f);
    return o;
}
