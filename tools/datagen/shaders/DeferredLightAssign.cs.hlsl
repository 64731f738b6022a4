// The clustered light assignment (file 197, item 0): one group a cluster (tilesX x tilesY
// x 16 groups). Each thread tests every 64th light's sphere against the cluster's
// view-space box, the hits are gathered as bits, then listed in index order and appended
// through the counter. A cluster keeps what fits below the end of the lists; the rest of
// its lights are dropped, so no write ever passes the buffer.
#include "ClusterLists.hlsli"

cbuffer LightAssignConstants : register(b0) {
    int2 vScreenSize;
    row_major float4x4 mP2V;
    row_major float4x4 mW2V;
    uint nPointLightNum;
    uint nSpotLightNum;
    // The 17 slice boundaries, four to an element.
    float4 fClusterZ[5];
};

StructuredBuffer<float4> sPointPositions : register(t0);
StructuredBuffer<float4> sSpotPositions : register(t1);
RWByteAddressBuffer uClusterLights : register(u0);
RWByteAddressBuffer uCounter : register(u1);

static const uint kThreads = 64;
static const uint kPointWords = 2048 / 32;
static const uint kSpotWords = 1024 / 32;
static const uint kMaskWords = kPointWords + kSpotWords;

groupshared uint s_mask[kMaskWords];
groupshared uint s_list[2048 + 1024];
groupshared uint s_points;
groupshared uint s_spots;
groupshared uint s_base;
groupshared uint s_kept;
groupshared float3 s_boxMin;
groupshared float3 s_boxMax;

float Boundary(uint k) { return fClusterZ[k >> 2][k & 3]; }

// The view-space point on the ray through window position `pixel` at distance `depth`.
float3 RayPoint(float2 pixel, float depth) {
    const float2 ndc = float2(pixel.x / float(vScreenSize.x) * 2.0 - 1.0, 1.0 - pixel.y / float(vScreenSize.y) * 2.0);
    const float4 p = mul(float4(ndc, 0.5, 1.0), mP2V);
    const float3 v = p.xyz / p.w;
    return v / abs(v.z) * depth;
}

// An empty light (the effects' dead light particles) has a negative radius and touches
// no cluster: squared, it would reach round the world's origin.
bool Touches(float4 light) {
    if (!(light.w >= 0.0)) return false;
    const float3 v = mul(float4(light.xyz, 1.0), mW2V).xyz;
    const float3 gap = max(max(s_boxMin - v, v - s_boxMax), 0.0);
    return dot(gap, gap) <= light.w * light.w;
}

[numthreads(64, 1, 1)]
void main(uint3 group : SV_GroupID, uint thread : SV_GroupIndex) {
    const uint2 tiles = ClusterTiles(uint2(vScreenSize));
    const uint cluster = ClusterOf(group.xy, group.z, tiles);
    for (uint w = thread; w < kMaskWords; w += kThreads) s_mask[w] = 0;
    if (thread == 0) {
        const float2 low = float2(group.xy * kClusterTile);
        const float2 high = min(float2((group.xy + 1) * kClusterTile), float2(vScreenSize));
        const float zn = Boundary(group.z), zf = Boundary(group.z + 1);
        float3 lo = RayPoint(low, zn), hi = lo;
        for (uint c = 1; c < 8; ++c) {
            const float2 pixel = float2((c & 1) != 0 ? high.x : low.x, (c & 2) != 0 ? high.y : low.y);
            const float3 p = RayPoint(pixel, (c & 4) != 0 ? zf : zn);
            lo = min(lo, p);
            hi = max(hi, p);
        }
        s_boxMin = lo;
        s_boxMax = hi;
    }
    GroupMemoryBarrierWithGroupSync();
    const uint points = min(nPointLightNum, 2048u), spots = min(nSpotLightNum, 1024u);
    for (uint i = thread; i < points; i += kThreads)
        if (Touches(sPointPositions[i])) InterlockedOr(s_mask[i >> 5], 1u << (i & 31));
    for (uint j = thread; j < spots; j += kThreads)
        if (Touches(sSpotPositions[j])) InterlockedOr(s_mask[kPointWords + (j >> 5)], 1u << (j & 31));
    GroupMemoryBarrierWithGroupSync();
    // Each mask word's hits go after those of the words before it: lists in index order.
    for (uint m = thread; m < kMaskWords; m += kThreads) {
        uint at = 0;
        for (uint k = 0; k < m; ++k) at += countbits(s_mask[k]);
        uint bits = s_mask[m];
        const uint first = m < kPointWords ? m * 32 : (m - kPointWords) * 32;
        while (bits != 0) {
            const uint b = firstbitlow(bits);
            s_list[at++] = first + b;
            bits &= bits - 1;
        }
    }
    if (thread == 0) {
        uint p = 0, s = 0;
        for (uint k = 0; k < kPointWords; ++k) p += countbits(s_mask[k]);
        for (uint q = kPointWords; q < kMaskWords; ++q) s += countbits(s_mask[q]);
        const uint wanted = (p + s + 1) & ~1u;
        uint base = 0;
        uCounter.InterlockedAdd(0, wanted, base);
        const uint end = ClusterListEnd(tiles);
        const uint room = base < end ? min(wanted, end - base) : 0u;
        s_points = min(p, room);
        s_spots = min(s, room - s_points);
        s_base = min(base, end);
        s_kept = s_points + s_spots;
        // The spots follow the points: when points were cut, the kept spots move down.
        if (s_points < p) {
            for (uint t = 0; t < s_spots; ++t) s_list[s_points + t] = s_list[p + t];
        }
        uClusterLights.Store(cluster * 8, s_base);
        uClusterLights.Store(cluster * 8 + 4, s_points | (s_spots << 16));
    }
    GroupMemoryBarrierWithGroupSync();
    const uint words = (s_kept + 1) >> 1;
    for (uint e = thread; e < words; e += kThreads) {
        const uint a = s_list[2 * e];
        const uint b = 2 * e + 1 < s_kept ? s_list[2 * e + 1] : 0u;
        uClusterLights.Store((s_base >> 1) * 4 + e * 4, a | (b << 16));
    }
}
