// The second compute blur (pass kind 6): runs of 320 threads down a column (groups:
// ceil(H / 320) down, one per pixel column), into the compute output as grey.
#include "Hbao.hlsli"

Texture2D<float4> sDepth : register(t0);
Texture2D<float4> sOcclusion : register(t1);
RWTexture2D<float4> blurOut : register(u0);

[numthreads(320, 1, 1)]
void main(uint3 group : SV_GroupID, uint3 thread : SV_GroupThreadID) {
    const int2 p = int2(group.y, group.x * 320 + thread.x);
    uint w, h;
    sOcclusion.GetDimensions(w, h);
    if (p.x >= int(w) || p.y >= int(h)) return;
    const float ao = HbaoBlur(sOcclusion, sDepth, p, int2(0, 1));
    blurOut[p] = float4(ao, ao, ao, 1);
}
