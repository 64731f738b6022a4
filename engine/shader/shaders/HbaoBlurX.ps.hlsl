// The first pixel blur (pass kind 3): the occlusion across, into the blur target.
#include "Hbao.hlsli"

Texture2D<float4> sDepth : register(t1);
Texture2D<float4> sOcclusion : register(t2);

float4 main(float4 pos : SV_Position) : SV_Target {
    return float4(HbaoBlur(sOcclusion, sDepth, int2(pos.xy), int2(1, 0)), 0, 0, 1);
}
