// A texture in slot 2 read through the sampler in slot 1 at the colour's red and
// green as coordinates.
Texture2D texImage : register(t2);
SamplerState smpImage : register(s1);
float4 main(float4 pos : SV_Position, float4 col : COLOR0) : SV_Target {
    return texImage.Sample(smpImage, col.xy);
}
