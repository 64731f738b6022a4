// The brightness-and-contrast pass: the scene scaled and offset per channel by the values
// the functor derived.
cbuffer cbColour : register(b1) {
    float3 ccSc;
    float3 ccOff;
};
Texture2D texInput : register(t0);
SamplerState smpInput : register(s0);

struct ColourPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

float4 main(ColourPixel i) : SV_Target {
    const float4 c = texInput.Sample(smpInput, i.uv);
    return float4(c.rgb * ccSc + ccOff, 1.0);
}
