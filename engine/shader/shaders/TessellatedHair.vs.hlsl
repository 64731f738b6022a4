// One control point a strand of the group: its place in the group (the hull stage adds
// the group's first strand).
#include "TessellatedHair.hlsli"

HairPoint main(uint id : SV_VertexID) {
    HairPoint o;
    o.strand = id;
    return o;
}
