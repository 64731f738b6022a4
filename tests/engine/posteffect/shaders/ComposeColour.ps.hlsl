// The scene with its bloom, star and flare added, then scaled and offset per channel by
// the values the brightness-and-contrast functor derived.
cbuffer cbColour : register(b1) {
    float3 ccSc;
    float3 ccOff;
};
Texture2D texInput : register(t0);
SamplerState smpInput : register(s0);
Texture2D texBloom : register(t1);
SamplerState smpBloom : register(s1);
Texture2D texStar : register(t2);
SamplerState smpStar : register(s2);
Texture2D texFlare : register(t3);
SamplerState smpFlare : register(s3);

struct ComposePixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

float4 main(ComposePixel i) : SV_Target {
    const float3 sum = texInput.Sample(smpInput, i.uv).rgb + texBloom.Sample(smpBloom, i.uv).rgb +
                       texStar.Sample(smpStar, i.uv).rgb + texFlare.Sample(smpFlare, i.uv).rgb;
    return float4(sum * ccSc + ccOff, 1.0);
}
