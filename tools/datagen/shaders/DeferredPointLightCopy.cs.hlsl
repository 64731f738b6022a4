// The point-light copy (file 198): the frame's uploaded point lights into the lights the
// clusters and the shading read, the first nPointLightNum of them. One group is
// dispatched for up to 2048 lights, so its threads loop.
cbuffer PointLightCopyConstants : register(b0) {
    uint nPointLightNum;
};

StructuredBuffer<float4> sUploadedPositions : register(t0);
StructuredBuffer<float4> sUploadedParameters : register(t1);
ByteAddressBuffer sUploadedShadows : register(t2);
RWStructuredBuffer<float4> uPositions : register(u0);
RWStructuredBuffer<float4> uParameters : register(u1);
RWByteAddressBuffer uShadows : register(u2);

static const uint kThreads = 256;

[numthreads(256, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    const uint n = min(nPointLightNum, 2048u);
    for (uint i = id.x; i < n; i += kThreads) {
        uPositions[i] = sUploadedPositions[i];
        uParameters[2 * i] = sUploadedParameters[2 * i];
        uParameters[2 * i + 1] = sUploadedParameters[2 * i + 1];
    }
    // The shadow indices are bytes, four to a word.
    for (uint w = id.x; w < (n + 3) / 4; w += kThreads) uShadows.Store(w * 4, sUploadedShadows.Load(w * 4));
}
