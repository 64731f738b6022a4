// The tessellation passes draw one point a tessellated vertex: its number is all they need.
#include "Hair.hlsli"

HairVertexId main(uint id : SV_VertexID) {
    HairVertexId o;
    o.id = id;
    return o;
}
