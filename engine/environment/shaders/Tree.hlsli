// The tree user parameters, the shader's own constants.
cbuffer TreeParameters : register(b6) {
    float4 tree_vWindDir;
    float tree_fWindPower;
    float tree_fBoxOffset;
    float tree_fHeightOffset;
    float4 tree_vPhase;
    float4 tree_vAttribute1;
    float4 tree_vAttribute2;
    float4 tree_vLeafCardDir;
    float tree_fScale;
    float4 tree_vEnableDetail;
};

struct TreePixelInput {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float4 shade : COLOR0;
    float leaf : TEXCOORD1;
};
