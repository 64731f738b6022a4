// Shows a target's alpha in red and its red in green, so a target's alpha can be read
// back through a back buffer that keeps none.
Texture2D texInput : register(t0);
SamplerState smpInput : register(s0);

struct ShownPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

float4 main(ShownPixel i) : SV_Target {
    const float4 c = texInput.Sample(smpInput, i.uv);
    return float4(c.a, c.r, 0.0, 1.0);
}
