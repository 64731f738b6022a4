// The input texture as it is: a pass that only copies or rescales.
Texture2D texInput : register(t0);
SamplerState smpInput : register(s0);

struct PostEffectCopyPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

float4 main(PostEffectCopyPixel i) : SV_Target {
    return texInput.Sample(smpInput, i.uv);
}
