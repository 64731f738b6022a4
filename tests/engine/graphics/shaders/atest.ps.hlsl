// The alpha-test value among the globals, a sampler in s2 and a texture in t1.
Texture2D texBase : register(t1);
SamplerState smpPoint : register(s2);
float4 vATest;
float4 vColor;
float4 main(float4 pos : SV_Position) : SV_Target {
    float4 c = texBase.Sample(smpPoint, pos.xy) * vColor;
    clip(c.a - vATest.x);
    return c;
}
