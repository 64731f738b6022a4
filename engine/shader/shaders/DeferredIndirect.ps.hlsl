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
    GBufferPixel px;
    if (!ReadGBufferPixel(sGBuf0, smpGBuf0, sGBuf1, smpGBuf1, pos.xy, px)) discard;
    return float4(px.albedo.rgb * PbDiffuseLight(normalize(px.normal.xyz), px.normal.w), 1.0);
}
