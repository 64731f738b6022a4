// Ambient occlusion pre-passes A and B: the scene's window depth turned into view depth,
// which the occlusion pass rebuilds its view-space points from.
#include "Hbao.hlsli"

Texture2D<float4> sDepth : register(t1);

float4 main(float4 pos : SV_Position) : SV_Target {
    return float4(HbaoLinearZ(sDepth.Load(int3(pos.xy, 0)).x), 0, 0, 1);
}
