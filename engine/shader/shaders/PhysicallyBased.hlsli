// The physically based materials' lighting, shared by the forward program, the G-buffer
// writer's deferred shading and nothing else: what the forward draw computes per pixel
// the deferred pass computes from the G-buffer with the same functions, so that the two
// agree to rounding.
#include "ShaderGlobals.hlsli"

// The template's constants (the shader's own set).
cbuffer PhysicallyBasedConstants : register(b6) {
    float4 vAmbParam;     // x ambient map on, y 1, z last mip of specular map 0, w 1 / its width
    float4 vAmbOccRat;    // occlusion ratios A, 1 - A, B, 1 - B
    float4 vAmbSpcWgt[2]; // eight specular-map weights
    int nAmbSpcNum;
    float4 vAmbDifScl;
    float4 vAmbSpcScl;
};

// "AmbientOcc"'s occlusion scale: the renderer's hold on the ambient light (1 leaves it).
cbuffer AmbientOccConstants : register(b8) {
    float fOccScaler;
};

// What the standard material's vertex program hands the pixel programs.
struct PbPixelIn {
    float4 pos : SV_Position;
    float4 col : COLOR0;
    float2 uv : TEXCOORD0;
    float3 world : TEXCOORD1;
    float3 nrm : TEXCOORD2;
};

Texture2D sAmbMap : register(t3);
SamplerState smpAmbMap : register(s3);
#include "SunVisibility.hlsli"

// Lambert light of the directional and hemisphere lights in the light arrays, the
// scene's ambient light scaled by the ambient diffuse scale, occlusion ratio A and the
// occlusion scale, and
// the ambient map (looked up by the normal's x and y) when one is bound. `sun` scales
// directional light 0 (its shadow).
float3 PbDiffuseLight(float3 n, float sun) {
    float3 light = ambLit.rgb * vAmbDifScl.rgb * vAmbOccRat.x * fOccScaler;
    if (vAmbParam.x > 0.5) light += sAmbMap.Sample(smpAmbMap, n.xy * 0.5 + 0.5).rgb * vAmbParam.y;
    for (int d = 0; d < nDirLit && d < kMaxDirLights; ++d) {
        light += litCol[d].rgb * max(dot(n, -litDir[d].xyz), 0.0) * (d == 0 ? sun : 1.0);
    }
    for (int h = 0; h < nHemiLit && h < kMaxHemiLights; ++h) {
        const float up = 0.5 + 0.5 * dot(n, litDir[kMaxDirLights + kMaxSpotLights + h].xyz);
        light += lerp(litAmb[kMaxPointLights + kMaxSpotLights + h].rgb,
                      litCol[kMaxDirLights + kMaxPointLights + kMaxSpotLights + h].rgb, up);
    }
    return light;
}

// One point light: colour, attenuation (constant, linear, quadratic), at a position.
float3 PbPointLight(float3 n, float3 world, float3 position, float3 colour, float4 attenuation) {
    const float3 toLight = position - world;
    const float dist = length(toLight);
    const float falloff = 1.0 / max(attenuation.x + attenuation.y * dist + attenuation.z * dist * dist, 1e-4);
    return colour * max(dot(n, toLight / max(dist, 1e-4)), 0.0) * falloff;
}
