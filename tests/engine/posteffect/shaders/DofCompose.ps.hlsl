// The depth-of-field result: the sharp image mixed towards the blurred one by how far the
// merge's alpha (0.5 in focus) lies from focus on either side.
Texture2D texInput : register(t0);
SamplerState smpInput : register(s0);
Texture2D texBlur : register(t1);
SamplerState smpBlur : register(s1);
Texture2D texScene : register(t2);
SamplerState smpScene : register(s2);

struct DofPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

float4 main(DofPixel i) : SV_Target {
    const float amount = saturate(abs(texScene.Sample(smpScene, i.uv).a * 2.0 - 1.0));
    const float3 sharp = texInput.Sample(smpInput, i.uv).rgb;
    const float3 blurred = texBlur.Sample(smpBlur, i.uv).rgb;
    return float4(lerp(sharp, blurred, amount), 1.0);
}
