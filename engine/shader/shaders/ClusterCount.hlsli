// The cluster count overlay: each screen tile tinted by how many lights (or decals) its
// list holds, from "vEmptyCol" for none through "vMinCol" to "vMaxCol" at the ceiling.
// The includer names the ceiling (COUNT_CEILING) and the list's register (COUNT_LIST),
// and COUNT_DECAL_HEADER for the decal lists' header (DecalLists.hlsli).
// The tile size is the library's parameter-set word 0, which its generator sets to 64.
static const float kClusterTile = 64.0;

cbuffer ClusterCountConstants : register(b6) {
    float4 vEmptyCol;
    float4 vMinCol;
    float4 vMaxCol;
    int COUNT_CEILING;
    int nClusterNum[2];
    int nClusterIndexZ;
};

// The cluster lists (ClusterLists.hlsli) as 32-bit words: a cluster's second header word
// holds its two counts.
StructuredBuffer<uint> gClusterCounts : register(COUNT_LIST);

float4 main(float4 pos : SV_Position) : SV_Target {
    const int2 tile = min(int2(pos.xy / kClusterTile), int2(nClusterNum[0], nClusterNum[1]) - 1);
    const uint index = (uint)((nClusterIndexZ * nClusterNum[1] + tile.y) * nClusterNum[0] + tile.x);
#ifdef COUNT_DECAL_HEADER
    // The decal lists' header is three entries a cluster, its count the third.
    const uint entry = 3 * index + 2;
    const uint word = gClusterCounts[entry >> 1];
    const uint count = (entry & 1) != 0 ? word >> 16 : word & 0xFFFF;
#else
    const uint counts = gClusterCounts[2 * index + 1];
    const uint count = (counts & 0xFFFF) + (counts >> 16);
#endif
    if (count == 0) return vEmptyCol;
    const float t = saturate((float)count / (float)max(COUNT_CEILING, 1));
    return lerp(vMinCol, vMaxCol, t);
}
