// One direction of the skin's separable blur: the centre texel of the source and up to
// seven pairs of taps either side at "gbOff" (two offsets a register; the shader uploads
// the across or down set), each weighted per colour channel by "gbW" (x, y, z; w for
// alpha). Taps are kept within half a texel ("gbPix") of the source's edge.
Texture2D<float4> sBlurSource : register(t0);
SamplerState smpBlurSource : register(s0);

cbuffer SkinBlurConstants : register(b6) {
    float4 gbPix;
    float4 gbOff[4];
    float4 gbW[8];
};

float4 Tap(float2 uv) {
    return sBlurSource.Sample(smpBlurSource, clamp(uv, gbPix.xy, 1.0 - gbPix.xy));
}

float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD0) : SV_Target {
    float4 sum = Tap(uv) * gbW[0];
    for (int i = 0; i < 7; ++i) {
        const float4 pair = gbOff[i / 2];
        const float2 offset = (i % 2 == 0) ? pair.xy : pair.zw;
        sum += (Tap(uv + offset) + Tap(uv - offset)) * gbW[i + 1];
    }
    return sum;
}
