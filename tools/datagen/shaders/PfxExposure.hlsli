// The exposure of the moment: middle grey over the adapted luminance, in the range.
Texture2D texLumAdapted : register(t3);
SamplerState smpAdapted : register(s3);

float PfxExposure(float middleGray, float2 range) {
    const float adapted = max(texLumAdapted.SampleLevel(smpAdapted, float2(0.5, 0.5), 0).r, 0.01);
    return clamp(middleGray / adapted, range.x, range.y);
}
