// The chain's last pass: the scene with the star and the flare added.
Texture2D texInput : register(t0);
SamplerState smpInput : register(s0);
Texture2D texStar : register(t1);
SamplerState smpStar : register(s1);
Texture2D texFlare : register(t2);
SamplerState smpFlare : register(s2);

struct ComposePixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

float4 main(ComposePixel i) : SV_Target {
    const float3 sum = texInput.Sample(smpInput, i.uv).rgb + texStar.Sample(smpStar, i.uv).rgb +
                       texFlare.Sample(smpFlare, i.uv).rgb;
    return float4(sum, 1.0);
}
