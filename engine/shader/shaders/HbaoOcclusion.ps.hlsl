// Ambient occlusion by horizon search (pass kind 2) over the view depth of pre-pass B.
// Around each pixel, rays in the given number of directions march out to the radius
// (projected to pixels, at most the largest radius) in the given steps; along each ray
// the horizon rises whenever a sample lies higher above the pixel's tangent plane, and
// each rise adds the sine it gained, faded by the sample's distance. The normal comes
// from the nearer neighbour on each axis, so a pixel by a fold takes its own face's.
// Occlusion = 1 - strength x the mean rise over the directions, raised to the exponent;
// the pixel's view depth goes along in the second channel. Pixels at the far limit
// (nothing drawn) stay unoccluded.
#include "Hbao.hlsli"

Texture2D<float4> sDepth : register(t1);

static const float kTwoPi = 6.2831853;

float3 PointAt(int2 q) {
    uint w, h;
    sDepth.GetDimensions(w, h);
    q = clamp(q, int2(0, 0), int2(w, h) - 1);
    return HbaoViewPosition(float2(q) + 0.5, sDepth.Load(int3(q, 0)).x);
}

float3 NearerDelta(float3 p, float3 a, float3 b) {
    return dot(a - p, a - p) < dot(b - p, b - p) ? p - a : b - p;
}

float4 main(float4 pos : SV_Position) : SV_Target {
    const int2 pixel = int2(pos.xy);
    const float3 p = PointAt(pixel);
    if (p.z >= vDepthParam.z) return float4(1, p.z, 0, 1);
    const float3 dx = NearerDelta(p, PointAt(pixel - int2(1, 0)), PointAt(pixel + int2(1, 0)));
    const float3 dy = NearerDelta(p, PointAt(pixel - int2(0, 1)), PointAt(pixel + int2(0, 1)));
    float3 n = normalize(cross(dx, dy));
    if (dot(n, p) > 0.0) n = -n;
    const float radius = min(vRadiusParam[0].z / p.z, vRadiusParam[0].w);
    const int directions = max(int(vRayParam[0].x), 1);
    const int steps = max(int(vRayParam[0].y), 1);
    if (radius < 1.0) return float4(1, p.z, 0, 1);
    const float stride = radius / float(steps + 1);
    float rise = 0.0;
    for (int d = 0; d < directions; ++d) {
        const float angle = kTwoPi * float(d) * vRayParam[0].z;
        const float2 dir = float2(cos(angle), sin(angle));
        float horizon = vRayParam[0].w;
        for (int s = 1; s <= steps; ++s) {
            const float3 v = PointAt(int2(floor(pos.xy + dir * stride * float(s)))) - p;
            const float vv = dot(v, v);
            if (vv < 1e-12) continue;
            const float elevation = dot(n, v) * rsqrt(vv);
            if (elevation > horizon) {
                rise += (elevation - horizon) * saturate(1.0 + vv * vRadiusParam[0].y);
                horizon = elevation;
            }
        }
    }
    const float ao = pow(saturate(1.0 - vOccParam[0].x * rise / float(directions)), vOccParam[0].y);
    return float4(ao, p.z, 0, 1);
}
