// One control point a strand of the group: the strand's index.
#include "TessellatedHair.hlsli"

HairPoint main(uint id : SV_VertexID) {
    HairPoint o;
    o.strand = (uint)nFirstPatchHair + id;
    return o;
}
