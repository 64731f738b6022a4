// Four control points per patch.
struct PatchPoint {
    float3 pos : POSITION;
};
struct PatchFactors {
    float edge[4] : SV_TessFactor;
    float inside[2] : SV_InsideTessFactor;
};
cbuffer cbPatch : register(b0) {
    float fTess;
};
PatchFactors PatchMain(InputPatch<PatchPoint, 4> p) {
    PatchFactors o;
    o.edge[0] = fTess;
    o.edge[1] = fTess;
    o.edge[2] = fTess;
    o.edge[3] = fTess;
    o.inside[0] = fTess;
    o.inside[1] = fTess;
    return o;
}
[domain("quad")]
[partitioning("integer")]
[outputtopology("triangle_cw")]
[outputcontrolpoints(4)]
[patchconstantfunc("PatchMain")]
PatchPoint main(InputPatch<PatchPoint, 4> p, uint i : SV_OutputControlPointID) {
    return p[i];
}
