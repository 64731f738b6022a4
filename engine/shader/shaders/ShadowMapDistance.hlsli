// What the cube face passes share: the standard vertex program's outputs as far as the
// world position, and the open cube mapper's constants ("sbias", "vLit").
#include "ShaderGlobals.hlsli"

cbuffer ShadowMapperConstants : register(b7) {
    float4 sbias;
    float4 vLit;
};

struct ShadowDistanceIn {
    float4 pos : SV_Position;
    float4 col : COLOR0;
    float2 uv : TEXCOORD0;
    float3 world : TEXCOORD1;
};

float ScaledLightDistance(float3 world) { return length((world + vLit.xyz) * vLit.w); }
