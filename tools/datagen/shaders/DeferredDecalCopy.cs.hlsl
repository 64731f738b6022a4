// The decal copy (file 199): the frame's uploaded decals into the decals the clusters
// and the decal pass read, the first nDecalNum of them, each with its bounding sphere
// (the box's centre and the length of its half extents), which the CPU leaves unwritten.
// One group is dispatched for up to 1024 decals, so its threads loop.
cbuffer DecalCopyConstants : register(b0) {
    uint nDecalNum;
};

StructuredBuffer<float4> sUploadedBoxes : register(t0);
StructuredBuffer<float4> sUploadedBounds : register(t1);
ByteAddressBuffer sUploadedKinds : register(t2);
StructuredBuffer<float4> sUploadedParameters : register(t3);
RWStructuredBuffer<float4> uBoxes : register(u0);
RWStructuredBuffer<float4> uBounds : register(u1);
RWByteAddressBuffer uKinds : register(u2);
RWStructuredBuffer<float4> uParameters : register(u3);

static const uint kThreads = 64;
static const uint kBoxRows = 5;
static const uint kParameterRows = 6;

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    const uint n = min(nDecalNum, 1024u);
    for (uint i = id.x; i < n; i += kThreads) {
        for (uint r = 0; r < kBoxRows; ++r) uBoxes[i * kBoxRows + r] = sUploadedBoxes[i * kBoxRows + r];
        for (uint p = 0; p < kParameterRows; ++p)
            uParameters[i * kParameterRows + p] = sUploadedParameters[i * kParameterRows + p];
        uKinds.Store(i * 4, sUploadedKinds.Load(i * 4));
        const float4 centre = sUploadedBoxes[i * kBoxRows];
        const float3 half = sUploadedBoxes[i * kBoxRows + 4].xyz;
        uBounds[i] = float4(centre.xyz, length(half));
    }
}
