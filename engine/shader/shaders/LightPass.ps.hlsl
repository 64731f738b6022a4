// A light pass over the G-buffer (GBuffer.hlsli): each covered pixel's view position is
// rebuilt from the depth layer ("vCamRange".xy: view z = -y / (depth + x); "vViewAngle"
// scales the screen place to the view plane, "fViewForward" the sign of z in front of the
// eye), taken to the world by "mV2W" and lit by the scene's point lights, each falling off
// as the cluster lists' lights do (its attenuation word holds 1 / reach squared and the
// exponent), so a light drawn as a volume lights a pixel as it would from the lists; the
// light is faded by the depth ramp (.z, .w) when the ramp has one, and added onto the
// target. A light drawn with its cube shadow ("fCubeShadow" 1) is kept off a pixel where
// the cube face its direction looks through holds a caster nearer the light: the cube
// holds each caster's distance from the light scaled by "vCubeLit".w, "vCubeLit".xyz
// being minus the light's position.
#include "PhysicallyBased.hlsli"
#include "GBuffer.hlsli"
#include "ClusterLists.hlsli"
#include "CubeShadow.hlsli"

cbuffer LightPassConstants : register(b6) {
    row_major float4x4 mV2W;
    float4 uvOffset;
    float4 vCamRange;
    float2 vViewAngle;
    float fViewForward;
    float4 vCubeLit;
    float fCubeShadow;
};

Texture2D sDepth : register(t1);
Texture2D sGBuf0 : register(t2);
Texture2D sGBuf1 : register(t3);
SamplerState smpDepth : register(s1);
SamplerState smpGBuf0 : register(s2);
SamplerState smpGBuf1 : register(s3);
TextureCube sCube : register(t4);
SamplerState smpCube : register(s4);

float4 main(float4 pos : SV_Position) : SV_Target {
    GBufferPixel px;
    if (!ReadGBufferPixel(sGBuf0, smpGBuf0, sGBuf1, smpGBuf1, pos.xy, px)) discard;
    const float2 uv = px.uv;
    const float depth = sDepth.SampleLevel(smpDepth, uv, 0).x;
    const float viewZ = -vCamRange.y / min(depth + vCamRange.x, -1e-6);
    const float2 ndc = float2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
    const float3 view = float3(ndc * vViewAngle * viewZ, viewZ * fViewForward);
    const float3 world = mul(float4(view, 1.0), mV2W).xyz;
    const float3 n = normalize(px.normal.xyz);
    float3 light = float3(0, 0, 0);
    for (int p = 0; p < nPtLit && p < kMaxPointLights; ++p) {
        const float3 toLight = litPos[p].xyz - world;
        const float d2 = dot(toLight, toLight);
        light += litCol[kMaxDirLights + p].rgb * max(dot(n, toLight * rsqrt(max(d2, 1e-8))), 0.0) *
                 ClusterFalloff(d2, litAtt[p].xyz);
    }
    if (fCubeShadow > 0.5) light *= CubeShadowTerm(sCube, smpCube, vCubeLit, world, n);
    const float fade = vCamRange.z > 0.0 ? saturate(vCamRange.w - viewZ * vCamRange.z) : 1.0;
    return float4(px.albedo.rgb * light * fade, 1.0);
}
