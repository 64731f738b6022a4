// The colour times a tint from constant buffer slot 1.
cbuffer cbTint : register(b1) {
    float4 vTint;
};
float4 main(float4 pos : SV_Position, float4 col : COLOR0) : SV_Target {
    return col * vTint;
}
