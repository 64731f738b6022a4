// The frame test's instanced program: each copy's world rows from the instance stream
// (texture coordinates 5 to 7 of the engine's instance elements).
#include "ShaderGlobals.hlsli"

struct FrameInstancedIn {
    float3 pos : POSITION;
    float4 row0 : TEXCOORD5;
    float4 row1 : TEXCOORD6;
    float4 row2 : TEXCOORD7;
};

float4 main(FrameInstancedIn v) : SV_Position {
    const float4 p = float4(v.pos, 1.0);
    return mul(float4(dot(p, v.row0), dot(p, v.row1), dot(p, v.row2), 1.0), mW2P);
}
