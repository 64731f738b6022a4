// A flat colour (0.5, 0.25, 1) scaled by the exposure and bent by the tone curve's
// factor: m = c (1 + c f) / (1 + c), with f = vToneMapParams.x and the exposure
// vExposureParams.y. The probe compares it with the same curve worked out by hand.
cbuffer ToneMapConstants : register(b6) {
    float2 vToneMapParams;
    float4 vExposureParams;
    float4 vExposureRange;
};

float4 main(float4 pos : SV_Position) : SV_Target {
    const float3 c = float3(0.5, 0.25, 1.0) * vExposureParams.y;
    return float4(c * (1.0 + c * vToneMapParams.x) / (1.0 + c), 1.0);
}
