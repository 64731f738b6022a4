// Two targets side by side in one image: the first's red in red, the second's red in
// green and the first's blue in blue.
Texture2D texFirst : register(t0);
SamplerState smpFirst : register(s0);
Texture2D texSecond : register(t1);
SamplerState smpSecond : register(s1);

struct ShownPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

float4 main(ShownPixel i) : SV_Target {
    const float4 a = texFirst.Sample(smpFirst, i.uv);
    const float4 b = texSecond.Sample(smpSecond, i.uv);
    return float4(a.r, b.r, a.b, 1.0);
}
