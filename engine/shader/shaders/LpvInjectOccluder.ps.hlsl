// The injection's occluder program: each point of the colour map is a patch of surface
// that stands in its cell and blocks light. The pass keeps each cell's largest values
// (the blend takes the maximum), so what a point writes is what its surface blocks if it
// runs on across the cell: into the "Geometry" volume how much of the cell's face across
// each axis (x, y, z) a plane of its normal covers, 1 across the axis it faces most; into
// the "Reflect" volume its colour, and 1 for a cell that holds an occluder.
#include "LpvInjection.hlsli"

struct LpvOccluderCells {
    float4 geometry : SV_Target0;
    float4 reflect : SV_Target1;
};

LpvOccluderCells main(LpvPoint p) {
    const float3 facing = abs(p.normal);
    const float most = max(max(facing.x, facing.y), max(facing.z, 1e-6));
    LpvOccluderCells o;
    o.geometry = float4(facing / most, 1.0);
    o.reflect = float4(p.flux, 1.0);
    return o;
}
