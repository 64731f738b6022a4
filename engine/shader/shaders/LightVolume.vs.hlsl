// A light volume: the sphere figure placed by palette entry 0 (scaled to the light's reach
// and moved to the light) and seen through the scene's world-to-projection matrix.
#include "ShaderGlobals.hlsli"

float4 main(float3 pos : POSITION) : SV_Position {
    const float4 p = float4(pos, 1.0);
    const float3 world = float3(dot(p, mL2W[0]), dot(p, mL2W[1]), dot(p, mL2W[2]));
    return mul(float4(world, 1.0), mW2P);
}
