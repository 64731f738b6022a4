// The eyes' constants (the shader's own set) and their picture: texture stage 0 times the
// material's diffuse colour, lit by the scene's ambient light and the light arrays'
// directional lights, and the twinkle: the catch-light of a light at the camera, full
// where the eye's view-space normal faces the viewer and gone within a few degrees,
// never more than "prvSpMax" ("spMax", or no limit while that is 0).
#include "ShaderGlobals.hlsli"

cbuffer EyeConstants : register(b6) {
    row_major float4x4 mTwinkleW2V;
    float prvSpMax;
    float mTwinkleRGBScale;
    float mTwinkleAlphaScale;
};

struct EyePixelIn {
    float4 pos : SV_Position;
    float4 col : COLOR0;
    float2 uv : TEXCOORD0;
    float3 world : TEXCOORD1;
    float3 nrm : TEXCOORD2;
    float3 viewNrm : TEXCOORD3;
};

float4 EyeBase(EyePixelIn i) {
    const float3 n = normalize(i.nrm);
    float3 light = ambLit.rgb;
    for (int d = 0; d < nDirLit && d < kMaxDirLights; ++d) light += litCol[d].rgb * max(dot(n, -litDir[d].xyz), 0.0);
    const float4 texel = nStageNum > 0.5 ? sStage0.Sample(smpStage0, i.uv) : float4(1, 1, 1, 1);
    return float4(texel.rgb * cDiff.rgb * light, texel.a * cDiff.a);
}

float EyeTwinkle(EyePixelIn i) {
    const float facing = saturate(-normalize(i.viewNrm).z);
    return min(pow(facing, 64.0), prvSpMax);
}
