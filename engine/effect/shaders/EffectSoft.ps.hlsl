// A soft particle: it fades where it comes close to the scene behind it. The depth
// texture's value d becomes the scene's view distance 1 / (dot(d, vDDot.xyz) + vDDot.w),
// the reciprocal depth forms' decoding. The fade runs over the particle's size: the
// soft kinds' fill hands its half size in the vertex's fourth word (1 for the others).
#include "Effect.hlsli"

float4 vDDot;
float4 vColorScale;

float4 main(EffectPixel i) : SV_Target {
    const float4 t = tex0.Sample(smp0, i.uv) * i.col;
    const float3 d = texDepth.Sample(smpDepth, i.ports.xy).rgb;
    const float scene = 1.0 / max(dot(d, vDDot.xyz) + vDDot.w, 1e-6);
    const float self = i.depth;
    const float fade = saturate((scene - self) / max(2.0 * i.aux, 1e-3));
    return float4(t.rgb * vColorScale.rgb, t.a * fade * vColorScale.a);
}
