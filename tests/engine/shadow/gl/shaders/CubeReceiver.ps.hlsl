// The goldens' cube receiver: "vCbW2S"[0] holds (-light position, d), so the point's
// scaled distance from the light and its direction come from it alone; the cube face that
// direction looks through holds the nearest caster's scaled distance. Lit ground white
// and lit casters light blue, both a quarter as bright in shadow.
#include "ShaderGlobals.hlsli"

TextureCube sCube : register(t0);
SamplerState smpCube : register(s0);

float4 main(float4 pos : SV_Position, float3 world : TEXCOORD0) : SV_Target {
    const float3 v = (world + vCbW2S[0].xyz) * vCbW2S[0].w;
    const float caster = sCube.SampleLevel(smpCube, v, 0).x;
    const float distance = length(v);
    const float step = 0.002 + 4.0 * fwidth(distance);
    // Beyond the fitted far distance a point compares as the far plane, level with the
    // cleared texels and behind every caster.
    const float lit = min(distance, 1.0) - step > caster ? 0.25 : 1.0;
    const float3 base = world.y > 1.0 ? float3(0.75, 0.75, 1.0) : float3(1.0, 1.0, 1.0);
    return float4(base * lit, 1.0);
}
