// A cloud-plane pixel: density from both layers, thinned by the coverage ("vCloudCurve".y),
// scaled by the first scalar and lifted by the second; faded beyond fade value 0 at rate
// fade value 1, thinned over 1 / fade value 2 of distance, with fade value 3 the alpha
// left at the edge.
cbuffer CloudPlanePixel : register(b6) {
    float4 vCloudCurve;
    float4 vCloudColour;
    float fCloudScalar0;
    float fCloudScalar1;
    float4 vCloudFade;
    float4 vCloudLayerScale;
};

Texture2D<float4> tDensity : register(t0);
SamplerState smpDensity : register(s0);

float4 main(float4 pos : SV_Position, float4 uv : TEXCOORD0, float2 offset : TEXCOORD1) : SV_Target {
    const float d0 = tDensity.Sample(smpDensity, uv.xy).r;
    const float d1 = tDensity.Sample(smpDensity, uv.zw).g;
    const float density = saturate(((d0 + d1) * 0.5 - (1.0 - vCloudCurve.y)) * fCloudScalar0 + fCloudScalar1);
    const float distance = length(offset);
    const float far = saturate(1.0 - max(distance - vCloudFade.x, 0.0) * vCloudFade.y * 0.001);
    const float thin = saturate(1.0 - distance * vCloudFade.z * (1.0 - vCloudCurve.y));
    const float alpha = density * lerp(vCloudFade.w * 0.0, 1.0, far) * max(thin, 0.25);
    return float4(vCloudColour.rgb * (0.75 + 0.25 * density), alpha * vCloudColour.a);
}
