// Two textures with their samplers and one global colour.
Texture2D texBase : register(t2);
Texture2D texNorm : register(t5);
SamplerState smpBase : register(s3);
SamplerState smpNorm : register(s1);
float4 vTint;
float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD0) : SV_Target {
    return texBase.Sample(smpBase, uv) * texNorm.Sample(smpNorm, uv) * vTint;
}
