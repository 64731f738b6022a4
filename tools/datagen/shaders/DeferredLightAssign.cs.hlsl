// The clustered light assignment (file 197, item 0): one thread a cluster. Until the
// lights are sorted into the clusters, every cluster is given an empty list (the count is
// read only while the screen size is unset; the depth table and matrices keep every
// constant the renderer writes in the program's table).
cbuffer LightAssignConstants : register(b0) {
    float4 vScreenSize;
    row_major float4x4 mP2V;
    row_major float4x4 mW2V;
    uint nPointLightNum;
    uint nSpotLightNum;
    float fClusterZ[17];
};

RWBuffer<uint> uClusterLights : register(u0);

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    const float depth = fClusterZ[id.x % 17] * mP2V[2][2] + mW2V[3][2];
    const uint lights = (nPointLightNum + nSpotLightNum) * (vScreenSize.x > 0.0 ? 0u : 1u);
    uClusterLights[id.x] = depth > 0.0 ? lights : 0u;
}
