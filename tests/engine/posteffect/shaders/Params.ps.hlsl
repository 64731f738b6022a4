// A pass program with a scalar and a vector parameter and one scene sampler.
cbuffer cbParams : register(b1) {
    float fThreshold;
    float4 vColour;
};
Texture2D texScene : register(t0);
SamplerState smpScene : register(s2);

struct ParamsPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

float4 main(ParamsPixel i) : SV_Target {
    return texScene.Sample(smpScene, i.uv) * vColour + fThreshold;
}
