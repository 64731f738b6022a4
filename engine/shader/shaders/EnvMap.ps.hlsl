// Environment reflection over texture stage 0: the view reflected about the normal, moved
// into the environment's frame by "mW2E" (three rows), looks up the cube; the Fresnel
// weight squares the shader's unsquared "cF0" and rises to 1 at grazing angles. The
// reflection is tinted and scaled by "cRl" (rgb, w the texture's own intensity);
// "rRefIdx" bends the refracted view, whose lookup tints the base by "cRefr".
#include "ShaderGlobals.hlsli"

TextureCube<float4> sEnv : register(t1);
SamplerState smpEnv : register(s1);

cbuffer EnvMapConstants : register(b6) {
    float4 cF0;
    float4 mW2E[3];
    float4 cRefr;
    float4 rRefIdx;
    float4 cRl;
};

float3 ToEnvironment(float3 d) {
    return float3(dot(mW2E[0].xyz, d), dot(mW2E[1].xyz, d), dot(mW2E[2].xyz, d));
}

float4 main(float4 pos : SV_Position, float4 col : COLOR0, float2 uv : TEXCOORD0, float3 world : TEXCOORD1,
            float3 nrm : TEXCOORD2) : SV_Target {
    const float3 n = normalize(nrm);
    const float3 v = normalize(world - vEye.xyz);
    const float3 r = reflect(v, n);
    const float cosine = saturate(dot(-v, n));
    const float3 f0 = cF0.xyz * cF0.xyz;
    const float3 fresnel = f0 + (1.0 - f0) * pow(1.0 - cosine, 5.0);
    const float3 reflected = sEnv.Sample(smpEnv, ToEnvironment(r)).rgb * cRl.rgb * cRl.w;
    const float3 refracted = sEnv.Sample(smpEnv, ToEnvironment(refract(v, n, rRefIdx.w))).rgb * cRefr.rgb;
    const float4 texel = sStage0.Sample(smpStage0, uv);
    const float3 base = texel.rgb * cDiff.rgb * (1.0 - cRefr.a) + refracted * cRefr.a;
    return float4(lerp(base, reflected, fresnel), texel.a * cDiff.a);
}
