// One isoline a strand, cut into the segments of this group (64 at most); a strand past
// the hair's positions, or a group past the strand's end, is culled (factor 0).
#include "TessellatedHair.hlsli"

StructuredBuffer<float4> gHullPositions : register(t0);
StructuredBuffer<float4> gHullTangents : register(t1);

HairFactors HairConstants(InputPatch<HairPoint, 1> p) {
    uint count = 0, stride = 0;
    gHullPositions.GetDimensions(count, stride);
    const int verts = max(nMaxHairVerts, 1);
    const uint end = ((uint)nFirstPatchHair + p[0].strand + 1) * (uint)verts;
    const int segments = min(verts - 1 - nSubHairFirstVert, 64);
    const bool visible = end <= count && segments > 0 && fHairNumLOD * fDensity > 0.0;
    HairFactors f;
    f.edge[0] = visible ? 1.0 : 0.0;
    f.edge[1] = visible ? (float)segments : 0.0;
    return f;
}

[domain("isoline")]
[partitioning("integer")]
[outputtopology("line")]
[outputcontrolpoints(1)]
[patchconstantfunc("HairConstants")]
HairPoint main(InputPatch<HairPoint, 1> p, uint i : SV_OutputControlPointID) {
    HairPoint o;
    o.strand = (uint)nFirstPatchHair + p[i].strand;
    return o;
}
