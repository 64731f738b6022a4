// The translucent twinkling eye: the twinkle scaled into the colour by
// "mTwinkleRGBScale" and into the alpha by "mTwinkleAlphaScale", so that a highlight on a
// see-through eye shows.
#include "Eye.hlsli"

float4 main(EyePixelIn i) : SV_Target {
    const float4 base = EyeBase(i);
    const float twinkle = EyeTwinkle(i);
    return float4(base.rgb + twinkle * mTwinkleRGBScale, saturate(base.a + twinkle * mTwinkleAlphaScale));
}
