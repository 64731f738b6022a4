// Reads one of the three members of each buffer: only that one is listed.
cbuffer cbThree : register(b2) {
    float4 vFirst;
    float4 vSecond;
    float4 vThird;
};
float4 vGlobalA;
float4 vGlobalB;
float4 main(float4 pos : SV_Position) : SV_Target {
    return vSecond + vGlobalB;
}
