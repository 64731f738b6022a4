// No alpha-test value.
cbuffer cbPlain : register(b1) {
    float4 vColor;
};
float4 main(float4 pos : SV_Position) : SV_Target {
    return vColor + pos;
}
