// One direction of the bloom's nine-tap Gaussian blur.
#include "PfxCommon.hlsli"
cbuffer cbBlur : register(b1) {
    float2 vBloomTexel;
};
Texture2D texBloomSource : register(t0);
SamplerState smpBloomSource : register(s0);

float4 main(PfxPixel i) : SV_Target {
    const float w[5] = {0.2270270, 0.1945946, 0.1216216, 0.0540541, 0.0162162};
    const float2 step = float2(0.0, vBloomTexel.y);
    float3 sum = texBloomSource.Sample(smpBloomSource, i.uv).rgb * w[0];
    for (int k = 1; k < 5; ++k) {
        sum += texBloomSource.Sample(smpBloomSource, i.uv + step * k).rgb * w[k];
        sum += texBloomSource.Sample(smpBloomSource, i.uv - step * k).rgb * w[k];
    }
    return float4(sum, 1.0);
}
