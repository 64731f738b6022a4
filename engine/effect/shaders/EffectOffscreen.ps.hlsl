// The offscreen effects' composite: their target's colour as it stands.
Texture2D tex0 : register(t0);
SamplerState smp0 : register(s0);

struct Offscreen {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

float4 main(Offscreen i) : SV_Target {
    return tex0.Sample(smp0, i.uv);
}
