// Cloud density from a tiled cloud texture: each channel rises from its threshold
// ("vThresholds") at the rate weight / (1 - threshold) ("vDensityScale"), clipped to
// [0, 1]; "vDensityVectorA" weighs the four results and "vDensityVectorB" scales the
// sum. The two record vectors shift and tile the lookup (zero: the texture as it is).
cbuffer CloudHeightConstants : register(b6) {
    float4 vCloudRecordA;
    float4 vCloudRecordB;
    float4 vThresholds;
    float4 vDensityScale;
    float4 vDensityVectorA;
    float4 vDensityVectorB;
};

Texture2D<float4> tCloud : register(t0);
SamplerState smpCloud : register(s0);

float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD0) : SV_Target {
    const float2 at = uv * (1.0 + vCloudRecordB.xy) + vCloudRecordA.xy;
    const float4 c = tCloud.Sample(smpCloud, at);
    const float4 layers = saturate((c - vThresholds) * vDensityScale);
    const float weight = max(dot(vDensityVectorA, float4(1, 1, 1, 1)), 0.001);
    const float density = saturate(dot(layers, vDensityVectorA) / weight) * vDensityVectorB.x;
    return float4(density, density, density, density);
}
