// The second pixel blur (pass kind 4): the blur target down the columns, drawn into the
// caller's target as grey (the occlusion in every colour channel).
#include "Hbao.hlsli"

Texture2D<float4> sDepth : register(t1);
Texture2D<float4> sOcclusion : register(t2);

float4 main(float4 pos : SV_Position) : SV_Target {
    const float ao = HbaoBlur(sOcclusion, sDepth, int2(pos.xy), int2(0, 1));
    return float4(ao, ao, ao, 1);
}
