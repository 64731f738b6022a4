// Points of the patch by their barycentric place; the colour of the first corner.
#include "patch.hlsli"
struct PatchOut {
    float4 pos : SV_Position;
    float4 col : COLOR0;
};
[domain("tri")]
PatchOut main(PatchFactors f, float3 bc : SV_DomainLocation, const OutputPatch<PatchPoint, 3> p) {
    PatchOut o;
    o.pos = float4(p[0].pos * bc.x + p[1].pos * bc.y + p[2].pos * bc.z, 1);
    o.col = p[0].col;
    return o;
}
