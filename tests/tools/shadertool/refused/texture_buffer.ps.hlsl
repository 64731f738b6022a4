// tbuffer has no GL form here.
tbuffer tbLights : register(t1) {
    float4 vLightColor;
};
float4 main(float4 pos : SV_Position) : SV_Target {
    return vLightColor;
}
