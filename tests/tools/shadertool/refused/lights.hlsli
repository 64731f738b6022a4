tbuffer tbLights : register(t1) {
    float4 vLightColor;
};
