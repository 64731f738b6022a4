// A bright pass: only what is brighter than 0.9 is kept, stretched back to the full range.
Texture2D texInput : register(t0);
SamplerState smpInput : register(s0);

struct BrightPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

float4 main(BrightPixel i) : SV_Target {
    const float3 c = texInput.Sample(smpInput, i.uv).rgb;
    return float4(saturate((c - 0.9) * 10.0), 1.0);
}
