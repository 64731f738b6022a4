// Expands each tessellated master-strand vertex into the hairs of its clump: each hair
// offset from the master by its deviation across the coordinate frame (scaled by the
// clump radius), its tangent jittered, and written as the two ends of a camera-facing
// segment of the hair's width. The vertex counter hands out places in the output.
cbuffer HairExpandConstants : register(b0) {
    float4 vHairParams; // density, width, deviation scale, hairs per strand
    float fInvMaxHairLength;
    uint nMaxHairVerts;
    float4 vWCenter;
    float4 vEye;
};

StructuredBuffer<uint> tStrandCounts : register(t0);
StructuredBuffer<float2> tMasterWidthAndLengths : register(t1);
StructuredBuffer<float4> tTessellatedPositions : register(t2);
StructuredBuffer<float4> tTessellatedTangents : register(t3);
StructuredBuffer<float4> tTessellatedCoordinateFrames : register(t4);
StructuredBuffer<float4> tHairOffsetAndLengthScales : register(t5);
StructuredBuffer<float2> tHairTangentJitters : register(t6);
StructuredBuffer<float4> tHairDeviations : register(t7);
RWBuffer<uint> uVertexCounter : register(u0);
RWStructuredBuffer<float4> uVertexBuffer : register(u1);

float3 Rotate(float4 q, float3 v) { return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v); }

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    uint vertices, strands, stride;
    tTessellatedPositions.GetDimensions(vertices, stride);
    tStrandCounts.GetDimensions(strands, stride);
    if (id.x >= vertices || strands == 0) return;
    const float4 p = tTessellatedPositions[id.x];
    const float4 tangent = tTessellatedTangents[id.x];
    const float4 frame = tTessellatedCoordinateFrames[id.x];
    const uint hairs = min(tStrandCounts[id.x % strands], uint(max(vHairParams.w * vHairParams.x, 0.0)));
    const float2 widthLength = tMasterWidthAndLengths[id.x % strands];
    const float along = saturate(p.w * fInvMaxHairLength);
    for (uint h = 0; h < hairs; ++h) {
        const float4 offset = tHairOffsetAndLengthScales[h % 1024];
        if (along > offset.w) continue;
        const float4 deviation = tHairDeviations[h % 1024];
        const float2 jitter = tHairTangentJitters[h % 1024];
        const float3 across = Rotate(frame, float3(deviation.x, 0.0, deviation.y)) * tangent.w * vHairParams.z;
        const float3 at = p.xyz + across + offset.xyz;
        const float3 dir = normalize(tangent.xyz + float3(jitter.x, 0.0, jitter.y) * deviation.z);
        const float3 side = normalize(cross(dir, vEye.xyz - vWCenter.xyz)) * (vHairParams.y * widthLength.x * 0.5);
        uint slot;
        InterlockedAdd(uVertexCounter[0], 2u, slot);
        if (slot + 2 > nMaxHairVerts) return;
        uVertexBuffer[slot] = float4(at - side, along);
        uVertexBuffer[slot + 1] = float4(at + side, along);
    }
}
