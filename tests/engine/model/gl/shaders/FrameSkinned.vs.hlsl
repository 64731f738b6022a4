// The frame test's skinned program: two weighted palette entries by unsigned bone
// indices, the palette's three rows giving world x, y and z.
#include "ShaderGlobals.hlsli"

struct FrameSkinnedIn {
    float3 pos : POSITION;
    float2 weights : BLENDWEIGHT;
    uint4 bones : BLENDINDICES;
};

float3 FramePalette(uint b, float4 p) {
    return float3(dot(p, mL2W[3 * b]), dot(p, mL2W[3 * b + 1]), dot(p, mL2W[3 * b + 2]));
}

float4 main(FrameSkinnedIn v) : SV_Position {
    const float4 p = float4(v.pos, 1.0);
    const float3 world = v.weights.x * FramePalette(v.bones.x, p) + v.weights.y * FramePalette(v.bones.y, p);
    return mul(float4(world, 1.0), mW2P);
}
