// The goldens' single-map receiver: "mW2S"[0] (the plain mapper's texture-space matrix)
// takes the point into its map, divided by w for a spot light's perspective. Outside the
// map a point is lit; beyond the casters' far side it compares as the far plane. Lit
// ground white and lit casters light blue, both a quarter as bright in shadow.
#include "ShaderGlobals.hlsli"

Texture2D sMap : register(t0);
SamplerState smpMap : register(s0);

float4 main(float4 pos : SV_Position, float3 world : TEXCOORD0) : SV_Target {
    const float4 q = mul(float4(world, 1.0), mW2S[0]);
    const float3 m = q.xyz / q.w;
    const float caster = sMap.SampleLevel(smpMap, m.xy, 0).x;
    const float inside = step(0.0, q.w) * step(0.0, m.x) * step(m.x, 1.0) * step(0.0, m.y) * step(m.y, 1.0);
    // The depth step grows with how fast the map's depth changes across the pixel, so a
    // surface steep to the (possibly warped) map does not shadow itself.
    const float step = 0.002 + 4.0 * fwidth(m.z);
    const float lit = inside > 0.5 && min(m.z, 1.0) - step > caster ? 0.25 : 1.0;
    const float3 base = world.y > 1.0 ? float3(0.75, 0.75, 1.0) : float3(1.0, 1.0, 1.0);
    return float4(base * lit, 1.0);
}
