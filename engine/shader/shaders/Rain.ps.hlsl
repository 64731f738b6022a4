// The rain pass: the pattern frame scrolled by "g_vRainParam".xy over the screen, faded
// by the linear distance ramp (1 at its start, 0 at its end; .z = 1 / (end - start),
// .w = end / (end - start)) of each pixel's view depth, and tinted by the reflection
// scale where the G-buffer's normal faces up (wet ground). Depth is rebuilt from the
// depth surface with "g_vViewInfo" (.z = far / (near - far), .w = near x far / (far -
// near)); uncovered pixels (depth 1) take the rain at the ramp's end.
// A pattern texel is a streak by its colour and its coverage together: the frames are
// white with the streaks in their alpha, and what the pass writes is added to the
// light, so a texel counted by its colour alone would light the whole view. The
// ramp fades the added light as well as its coverage.
cbuffer RainConstants : register(b6) {
    float2 g_uvOffset;
    float4 g_vViewInfo;
    row_major float4x4 g_mV2W;
    float4 g_vRainParam;
    float3 g_vReflectionScale;
    float4 g_vW2H;
};

Texture2D g_tDepth : register(t1);
Texture2D g_tGBuf1 : register(t2);
Texture2D g_tRain : register(t4);
SamplerState smpDepth : register(s1);
SamplerState smpGBuf1 : register(s2);
SamplerState smpRain : register(s4);

float4 main(float4 pos : SV_Position) : SV_Target {
    uint width = 1, height = 1;
    g_tDepth.GetDimensions(width, height);
    const float2 uv = pos.xy / float2(width, height);
    const float depth = g_tDepth.SampleLevel(smpDepth, uv, 0).x;
    const float viewZ = g_vViewInfo.w / max(depth + g_vViewInfo.z, 1e-6);
    const float fade = saturate(g_vRainParam.w - viewZ * g_vRainParam.z);
    const float4 texel = g_tRain.SampleLevel(smpRain, uv * g_vW2H.xy / 10.0 + g_vRainParam.xy, 0);
    const float streak = texel.x * texel.w;
    const float3 normal = g_tGBuf1.SampleLevel(smpGBuf1, uv, 0).xyz * 2.0 - 1.0;
    const float wet = saturate(normal.y);
    return float4(lerp(float3(1, 1, 1), g_vReflectionScale, wet) * (streak * fade), streak * fade);
}
