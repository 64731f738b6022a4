// The grass user parameters, the shader's own constants.
cbuffer GrassParameters : register(b6) {
    float4 g_vWindCurrentDir;
    float g_fWindCurrentPower;
    float4 g_vEyePosition;
    float g_fFarClipBegin;
    float g_fFarClipEnd;
    float g_fNearClip;
    float g_fGrassNearThinOut;
    float g_fFarScaleBegin;
    float g_fFarScaleEnd;
    float g_fWidthScale;
    float g_fHeightScale;
    float g_fPhase;
    float g_fOscPhase;
    float4 g_vAttribute;
    float4 g_vAttCache0;
    float g_fAttCache1;
    float4 g_vFieldRange;
    float2 g_vPigmentMapScale;
};

struct GrassPixelInput {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float4 shade : COLOR0;
    float3 world : TEXCOORD1;
};
