// The cluster count overlay: each screen tile tinted by how many lights (or decals) its
// list holds, from "vEmptyCol" for none through "vMinCol" to "vMaxCol" at the ceiling.
// The includer names the ceiling (COUNT_CEILING) and the list's register (COUNT_LIST).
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
    const uint counts = gClusterCounts[2 * index + 1];
    const uint count = (counts & 0xFFFF) + (counts >> 16);
    if (count == 0) return vEmptyCol;
    const float t = saturate((float)count / (float)max(COUNT_CEILING, 1));
    return lerp(vMinCol, vMaxCol, t);
}
