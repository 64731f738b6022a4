// Reads the vertex program's outputs in the other order; three texture and sampler
// pairs and a texture read without a sampler; the globals hold the alpha-test value.
Texture2D texBase : register(t0);
Texture2D texMask : register(t3);
SamplerState smpLinear : register(s1);
SamplerState smpPoint : register(s0);
float4 vATest;
cbuffer cbMaterial : register(b1) {
    float4 vDiffuse;
};
float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD0, float4 col : COLOR0) : SV_Target {
    float4 c = texBase.Sample(smpLinear, uv) * texMask.Sample(smpPoint, uv) * col * vDiffuse;
    c += texBase.Sample(smpPoint, uv) + texMask.Load(int3(0, 0, 0));
    clip(c.a - vATest.x);
    return c;
}
