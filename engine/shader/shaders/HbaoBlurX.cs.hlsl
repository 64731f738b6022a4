// The first compute blur (pass kind 5): one group of 320 threads a run along a row (the
// dispatch gives ceil(W / 320) groups across and one row of groups per pixel row); the
// same blur as the pixel pass, into the blur target.
#include "Hbao.hlsli"

Texture2D<float4> sDepth : register(t0);
Texture2D<float4> sOcclusion : register(t1);
RWTexture2D<float4> blurOut : register(u0);

[numthreads(320, 1, 1)]
void main(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID) {
    const int2 p = int2(group.x * 320 + thread.x, group.y);
    uint w, h;
    sOcclusion.GetDimensions(w, h);
    if (p.x >= int(w) || p.y >= int(h)) return;
    blurOut[p] = float4(HbaoBlur(sOcclusion, sDepth, p, int2(1, 0)), 0, 0, 1);
}
