// The twinkling eye: its lit colour with the twinkle added.
#include "Eye.hlsli"

float4 main(EyePixelIn i) : SV_Target {
    const float4 base = EyeBase(i);
    return float4(base.rgb + EyeTwinkle(i), base.a);
}
