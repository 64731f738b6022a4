// The hull program holds the partitioning and winding, which GLSL wants in the domain
// program.
#include "tess.hlsli"

float fTess;
TessFactors PatchMain(InputPatch<TessPoint, 3> p) {
    TessFactors o;
    o.edge[0] = fTess;
    o.edge[1] = fTess;
    o.edge[2] = fTess;
    o.inside = fTess;
    o.center = (p[0].pos + p[1].pos + p[2].pos) / 3;
    return o;
}
[domain("tri")]
[partitioning("fractional_odd")]
[outputtopology("triangle_cw")]
[outputcontrolpoints(3)]
[patchconstantfunc("PatchMain")]
TessPoint main(InputPatch<TessPoint, 3> p, uint i : SV_OutputControlPointID) {
    return p[i];
}
