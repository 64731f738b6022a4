// Four noise layers, one a channel: octave o of layer i samples at twice the frequency of
// the one before, weighted by the layer's persistence to the power o; the sum is scaled
// by the layer's noise scale.
#include "Noise.hlsli"

cbuffer NoiseLayers : register(b6) {
    float4 vSamplingOffset;
    int nOctave[4];
    float4 vPersistence;
    float4 vNoiseScale;
};

float NoiseLayer(float2 p, int octaves, float persistence, float offset) {
    float sum = 0.0;
    float amplitude = 1.0;
    float frequency = 1.0;
    for (int o = 0; o < 8; ++o) {
        if (o >= octaves) break;
        sum += amplitude * ValueNoise(p * frequency + offset);
        amplitude *= persistence;
        frequency *= 2.0;
    }
    return sum;
}

float4 main(float4 pos : SV_Position, float4 layers01 : TEXCOORD0, float4 layers23 : TEXCOORD1) : SV_Target {
    const float2 p[4] = {layers01.xy, layers01.zw, layers23.xy, layers23.zw};
    float4 c;
    [unroll] for (int i = 0; i < 4; ++i) {
        c[i] = saturate(NoiseLayer(p[i], nOctave[i], vPersistence[i], vSamplingOffset[i]) * vNoiseScale[i]);
    }
    return c;
}
