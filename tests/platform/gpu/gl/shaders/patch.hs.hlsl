// Each triangle patch cut four ways along every edge, wound clockwise.
#include "patch.hlsli"
PatchFactors PatchConstants(InputPatch<PatchPoint, 3> p) {
    PatchFactors o;
    o.edge[0] = 4;
    o.edge[1] = 4;
    o.edge[2] = 4;
    o.inside = 4;
    return o;
}
[domain("tri")]
[partitioning("integer")]
[outputtopology("triangle_cw")]
[outputcontrolpoints(3)]
[patchconstantfunc("PatchConstants")]
PatchPoint main(InputPatch<PatchPoint, 3> p, uint i : SV_OutputControlPointID) {
    return p[i];
}
