// The decal copy (file 199): the frame's uploaded decals into the decals the clusters
// read, the first nDecalNum of them.
cbuffer DecalCopyConstants : register(b0) {
    uint nDecalNum;
};

StructuredBuffer<float4> sUploaded : register(t0);
RWStructuredBuffer<float4> uDecals : register(u0);

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    if (id.x >= nDecalNum) return;
    uDecals[id.x] = sUploaded[id.x];
}
