// The goldens' cascade receiver: it samples the atlas through exactly what the cascade
// mapper writes. "mW2S"[0] takes the point to cascade 0's texture space, where "vS2VZ"
// gives its camera depth less the first split: below 0 cascade 0, else cascade 1. The
// cascade's texture coordinates are scaled and offset into its cell by "vSMOf"; the
// compare allows a small depth step. Outside its cascade's map a point is lit. Lit
// ground white and lit casters light blue, both a quarter as bright in shadow.
#include "ShaderGlobals.hlsli"

Texture2D sAtlas : register(t0);
SamplerState smpAtlas : register(s0);

float4 main(float4 pos : SV_Position, float3 world : TEXCOORD0) : SV_Target {
    const float4 q0 = mul(float4(world, 1.0), mW2S[0]);
    const float4 q1 = mul(float4(world, 1.0), mW2S[1]);
    // Both cascades worked out and one chosen, without indexing the arrays by a value.
    const bool first = dot(q0, vS2VZ) < 0.0;
    const float4 q = first ? q0 : q1;
    const float4 cell = first ? vSMOf[0] : vSMOf[1];
    const float3 m = q.xyz / q.w;
    const float2 uv = m.xy * cell.xy + cell.zw;
    const float caster = sAtlas.SampleLevel(smpAtlas, uv, 0).x;
    // The map's depth range ends at the casters' far side: a receiver beyond it compares
    // as the far plane, behind every caster and level with the cleared texels.
    const float inside = step(0.0, m.x) * step(m.x, 1.0) * step(0.0, m.y) * step(m.y, 1.0);
    const float lit = inside > 0.5 && min(m.z, 1.0) - 0.002 > caster ? 0.25 : 1.0;
    const float3 base = world.y > 1.0 ? float3(0.75, 0.75, 1.0) : float3(1.0, 1.0, 1.0);
    return float4(base * lit, 1.0);
}
