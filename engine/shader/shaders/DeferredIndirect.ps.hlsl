// The deferred pipeline's indirect light: each covered pixel of the G-buffer (GBuffer.hlsli)
// lit by the physically based diffuse light (the scene's ambient under the occlusion
// ratio and scale, the ambient map by the normal, the directional and hemisphere lights;
// directional light 0 under the shadow kept in the normal layer). Uncovered pixels keep
// the target's colour.
#include "PhysicallyBased.hlsli"
#include "GBuffer.hlsli"

Texture2D sGBuf0 : register(t1);
Texture2D sGBuf1 : register(t2);
SamplerState smpGBuf0 : register(s1);
SamplerState smpGBuf1 : register(s2);

float4 main(float4 pos : SV_Position) : SV_Target {
    uint w = 1, h = 1;
    sGBuf0.GetDimensions(w, h);
    const float2 uv = pos.xy / float2(w, h);
    const float4 albedo = sGBuf0.SampleLevel(smpGBuf0, uv, 0);
    if (!GBufferCovered(albedo)) discard;
    const float4 normal = sGBuf1.SampleLevel(smpGBuf1, uv, 0);
    return float4(albedo.rgb * PbDiffuseLight(normalize(normal.xyz), normal.w), 1.0);
}
