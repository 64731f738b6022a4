// The clustered decal assignment (file 197, item 2): one thread a cluster. Until the
// decals are sorted into the clusters, every cluster is given an empty list (the count is
// read only while the screen size is unset; the depth table and matrices keep every
// constant the renderer writes in the program's table).
cbuffer DecalAssignConstants : register(b0) {
    float4 vScreenSize;
    row_major float4x4 mP2V;
    row_major float4x4 mW2V;
    uint nDecalNum;
    float fClusterZ[17];
};

RWBuffer<uint> uClusterDecals : register(u0);

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    const float depth = fClusterZ[id.x % 17] * mP2V[2][2] + mW2V[3][2];
    const uint decals = nDecalNum * (vScreenSize.x > 0.0 ? 0u : 1u);
    uClusterDecals[id.x] = depth > 0.0 ? decals : 0u;
}
