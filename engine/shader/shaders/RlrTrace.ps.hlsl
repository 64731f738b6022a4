// Screen-space reflection trace: each covered pixel's world place is rebuilt from depth
// ("mInvViewProj"), its view ray reflected about the G-buffer normal and marched in
// "nStepNum" steps out to "vDistanceParam".x; the first step behind the depth buffer takes
// the colour buffer's texel there. Alpha is the reflection's weight: 0 without a hit,
// faded towards the screen's edges ("vStepParam".zw) and by the ray's facing
// ("vTraceParam".zw: the fade ramp over the ray's view-space z).
#include "ShaderGlobals.hlsli"

cbuffer RlrConstants : register(b6) {
    row_major float4x4 mInvViewProj;
    row_major float4x4 mViewProj;
    int nStepNum;
    float4 vTraceParam;
    float4 vDepthParam;
    float4 vDistanceParam;
    float4 vStepParam;
};

Texture2D sDepth : register(t1);
Texture2D sNormal : register(t2);
Texture2D sColour : register(t3);
SamplerState smpDepth : register(s1);
SamplerState smpNormal : register(s2);
SamplerState smpColour : register(s3);

float4 main(float4 pos : SV_Position) : SV_Target {
    uint w = 1, h = 1;
    sNormal.GetDimensions(w, h);
    const float2 uv = pos.xy / float2(w, h);
    const float depth = sDepth.SampleLevel(smpDepth, uv, 0).x;
    if (depth >= 1.0) return float4(0, 0, 0, 0);
    const float4 clip = float4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, depth, 1.0);
    const float4 place = mul(clip, mInvViewProj);
    const float3 world = place.xyz / place.w;
    const float3 n = normalize(sNormal.SampleLevel(smpNormal, uv, 0).xyz * 2.0 - 1.0);
    const float3 ray = reflect(normalize(world - vEye.xyz), n);
    const int steps = max(nStepNum, 1);
    const float facing = saturate(ray.z * vTraceParam.z + vTraceParam.w);
    for (int i = 1; i <= steps && i <= 256; ++i) {
        const float3 p = world + ray * (vDistanceParam.x * i / steps);
        const float4 c = mul(float4(p, 1.0), mViewProj);
        if (c.w <= 0.0) break;
        const float2 at = float2(c.x / c.w * 0.5 + 0.5, 0.5 - c.y / c.w * 0.5);
        if (any(at < 0.0) || any(at > 1.0)) break;
        if (sDepth.SampleLevel(smpDepth, at, 0).x < c.z / c.w) {
            const float2 edge = min(at, 1.0 - at);
            const float fade = vStepParam.z > 0.0 ? saturate(min(edge.x, edge.y) * vStepParam.z) : 1.0;
            return float4(sColour.SampleLevel(smpColour, at, 0).rgb, fade * facing);
        }
    }
    return float4(0, 0, 0, 0);
}
