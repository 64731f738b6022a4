// Control points straight from the vertex buffer.
#include "patch.hlsli"
struct PatchIn {
    float4 col : COLOR0;
    float3 pos : POSITION;
};
PatchPoint main(PatchIn i) {
    PatchPoint o;
    o.pos = i.pos;
    o.col = i.col;
    return o;
}
