// One direction of the skin's separable blur: the source texel under the pixel (its
// centre is the pixel position times twice "gbPix") and seven pairs of taps either side
// at the quad's offsets, each weighted per colour channel by "gbW" (x, y, z; w for
// alpha). Taps are kept within half a texel of the source's edge; those past the tap
// count carry weight 0.
#include "SkinQuad.hlsli"

Texture2D<float4> sBlurSource : register(t0);
SamplerState smpBlurSource : register(s0);

cbuffer SkinBlurConstants : register(b6) {
    float4 gbW[8];
};


float4 Pair(float2 uv, float2 offset, float2 pix, float4 weight) {
    const float2 high = 1.0 - pix;
    return (sBlurSource.Sample(smpBlurSource, clamp(uv + offset, pix, high)) +
            sBlurSource.Sample(smpBlurSource, clamp(uv - offset, pix, high))) * weight;
}

float4 main(SkinQuadOut i) : SV_Target {
    const float2 pix = i.pix.xy;
    const float2 uv = i.pos.xy * 2.0 * pix;
    return sBlurSource.Sample(smpBlurSource, uv) * gbW[0] + Pair(uv, i.off01.xy, pix, gbW[1]) +
           Pair(uv, i.off01.zw, pix, gbW[2]) + Pair(uv, i.off23.xy, pix, gbW[3]) + Pair(uv, i.off23.zw, pix, gbW[4]) +
           Pair(uv, i.off45.xy, pix, gbW[5]) + Pair(uv, i.off45.zw, pix, gbW[6]) + Pair(uv, i.off6.xy, pix, gbW[7]);
}
