// The clustered decal assignment (file 197, item 2): one group a cluster (tilesX x tilesY
// x 16 groups). Each thread tests every 64th decal's bounding sphere (the box's centre
// and the length of its half extents) against the cluster's view-space box; the hits
// are gathered as bits, listed in index order and appended through the counter. A
// cluster keeps what fits below the end of the lists, so no write passes the buffer.
#include "ClusterLists.hlsli"
#include "DecalLists.hlsli"

cbuffer DecalAssignConstants : register(b0) {
    int2 vScreenSize;
    row_major float4x4 mP2V;
    row_major float4x4 mW2V;
    uint nDecalNum;
    // The 17 slice boundaries, four to an element.
    float4 fClusterZ[5];
};

StructuredBuffer<float4> sDecalBoxes : register(t0);
RWByteAddressBuffer uClusterDecals : register(u0);
RWByteAddressBuffer uCounter : register(u1);

static const uint kThreads = 64;
static const uint kMaskWords = 1024 / 32;

groupshared uint s_mask[kMaskWords];
groupshared uint s_list[1024];
groupshared uint s_base;
groupshared uint s_kept;
groupshared float3 s_boxMin;
groupshared float3 s_boxMax;

float Boundary(uint k) { return fClusterZ[k >> 2][k & 3]; }

float3 RayPoint(float2 pixel, float depth) {
    const float2 ndc = float2(pixel.x / float(vScreenSize.x) * 2.0 - 1.0, 1.0 - pixel.y / float(vScreenSize.y) * 2.0);
    const float4 p = mul(float4(ndc, 0.5, 1.0), mP2V);
    const float3 v = p.xyz / p.w;
    return v / abs(v.z) * depth;
}

bool Touches(uint decal) {
    const float3 centre = mul(float4(sDecalBoxes[decal * kDecalBoxRows].xyz, 1.0), mW2V).xyz;
    const float radius = length(sDecalBoxes[decal * kDecalBoxRows + 4].xyz);
    const float3 gap = max(max(s_boxMin - centre, centre - s_boxMax), 0.0);
    return dot(gap, gap) <= radius * radius;
}

// Header entry `entry` set to `value`, leaving the other half of its word to the
// neighbouring cluster's group.
void StoreHeaderEntry(uint entry, uint value) {
    const uint address = (entry >> 1) * 4;
    const uint shift = (entry & 1) * 16;
    uint before;
    uClusterDecals.InterlockedAnd(address, ~(0xFFFFu << shift), before);
    uClusterDecals.InterlockedOr(address, (value & 0xFFFFu) << shift, before);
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
    const uint decals = min(nDecalNum, 1024u);
    for (uint i = thread; i < decals; i += kThreads)
        if (Touches(i)) InterlockedOr(s_mask[i >> 5], 1u << (i & 31));
    GroupMemoryBarrierWithGroupSync();
    for (uint m = thread; m < kMaskWords; m += kThreads) {
        uint at = 0;
        for (uint k = 0; k < m; ++k) at += countbits(s_mask[k]);
        uint bits = s_mask[m];
        while (bits != 0) {
            const uint b = firstbitlow(bits);
            s_list[at++] = m * 32 + b;
            bits &= bits - 1;
        }
    }
    if (thread == 0) {
        uint n = 0;
        for (uint k = 0; k < kMaskWords; ++k) n += countbits(s_mask[k]);
        const uint wanted = (n + 1) & ~1u;
        uint base = 0;
        if (wanted != 0) uCounter.InterlockedAdd(0, wanted, base);
        const uint end = DecalListEnd(tiles);
        const uint room = base < end ? min(wanted, end - base) : 0u;
        s_kept = min(n, room);
        s_base = min(base, end);
        StoreHeaderEntry(cluster * kDecalHeaderEntries, s_base & 0xFFFFu);
        StoreHeaderEntry(cluster * kDecalHeaderEntries + 1, s_base >> 16);
        StoreHeaderEntry(cluster * kDecalHeaderEntries + 2, s_kept);
    }
    GroupMemoryBarrierWithGroupSync();
    const uint words = (s_kept + 1) >> 1;
    for (uint e = thread; e < words; e += kThreads) {
        const uint a = s_list[2 * e];
        const uint b = 2 * e + 1 < s_kept ? s_list[2 * e + 1] : 0u;
        uClusterDecals.Store((s_base >> 1) * 4 + e * 4, a | (b << 16));
    }
}
