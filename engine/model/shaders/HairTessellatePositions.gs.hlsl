// First pass: each tessellated vertex on the Catmull-Rom curve through its strand's
// particles (straight past the ends), with its length to the root (w), and its tangent with the clump radius at
// that length (root radius to tip radius along the strand).
#include "Hair.hlsli"

cbuffer HairTessellationConstants : register(b0) {
    float2 g_clumpRadius;
};

StructuredBuffer<uint4> g_vertices : register(t0);
StructuredBuffer<float4> g_positions : register(t1);
StructuredBuffer<float> g_lengthToRoots : register(t2);

struct HairTessellatedVertex {
    float4 position : TEXCOORD0;
    float4 tangent : TEXCOORD1;
};

[maxvertexcount(1)]
void main(point HairVertexId input[1], inout PointStream<HairTessellatedVertex> stream) {
    uint count, stride, particles;
    g_vertices.GetDimensions(count, stride);
    g_positions.GetDimensions(particles, stride);
    HairTessellatedVertex o;
    o.position = float4(0, 0, 0, 0);
    o.tangent = float4(0, 0, 0, 0);
    const uint4 v = g_vertices[min(input[0].id, count - 1)];
    if (input[0].id < count && v.w < particles && v.z <= v.x && v.x <= v.w) {
        const uint a = v.x;
        const float t = HairStep(v);
        // Past either end the curve runs on straight: the missing neighbour is mirrored.
        const float3 p1 = g_positions[a].xyz;
        const float3 p2 = g_positions[min(a + 1, v.w)].xyz;
        const float3 p0 = a > v.z ? g_positions[a - 1].xyz : 2.0 * p1 - p2;
        const float3 p3 = a + 2 <= v.w ? g_positions[a + 2].xyz : 2.0 * p2 - p1;
        const float t2 = t * t, t3 = t2 * t;
        const float3 p = 0.5 * (2.0 * p1 + (p2 - p0) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t2 +
                                (3.0 * p1 - p0 - 3.0 * p2 + p3) * t3);
        const float3 d = 0.5 * ((p2 - p0) + (4.0 * p0 - 10.0 * p1 + 8.0 * p2 - 2.0 * p3) * t +
                                (9.0 * p1 - 3.0 * p0 - 9.0 * p2 + 3.0 * p3) * t2);
        const float along = lerp(g_lengthToRoots[a], g_lengthToRoots[min(a + 1, v.w)], t);
        const float whole = g_lengthToRoots[v.w];
        const float u = whole > 0.0 ? saturate(along / whole) : 0.0;
        o.position = float4(p, along);
        o.tangent = float4(length(d) > 1e-6 ? normalize(d) : float3(0, -1, 0), lerp(g_clumpRadius.x, g_clumpRadius.y, u));
    }
    stream.Append(o);
}
