// Second pass: each tessellated vertex's coordinate frame, the rotations of the two
// particles of its segment blended by its step; a vertex whose first-pass position is
// not finite keeps no rotation.
#include "Hair.hlsli"

StructuredBuffer<uint4> g_vertices : register(t0);
StructuredBuffer<float4> g_tessellatedPositions : register(t1);
StructuredBuffer<float4> g_coordinateFrames : register(t2);

struct HairTessellatedFrame {
    float4 frame : TEXCOORD0;
};

[maxvertexcount(1)]
void main(point HairVertexId input[1], uint primitive : SV_PrimitiveID, inout PointStream<HairTessellatedFrame> stream) {
    uint count, stride, frames, positions;
    g_vertices.GetDimensions(count, stride);
    g_coordinateFrames.GetDimensions(frames, stride);
    g_tessellatedPositions.GetDimensions(positions, stride);
    HairTessellatedFrame o;
    o.frame = float4(0, 0, 0, 1);
    const uint4 v = g_vertices[min(primitive, count - 1)];
    if (primitive < count && primitive < positions && v.w < frames && v.z <= v.x && v.x <= v.w) {
        const float4 p = g_tessellatedPositions[primitive];
        float4 a = g_coordinateFrames[v.x], b = g_coordinateFrames[min(v.x + 1, v.w)];
        if (dot(a, b) < 0.0) b = -b;
        const float4 q = lerp(a, b, HairStep(v));
        if (all(isfinite(p)) && dot(q, q) > 1e-12) o.frame = normalize(q);
    }
    stream.Append(o);
}
