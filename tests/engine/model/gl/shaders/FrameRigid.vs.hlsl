// The frame test's rigid program: palette entry 0 places the mesh.
#include "ShaderGlobals.hlsli"

float4 main(float3 pos : POSITION) : SV_Position {
    const float4 p = float4(pos, 1.0);
    const float3 world = float3(dot(p, mL2W[0]), dot(p, mL2W[1]), dot(p, mL2W[2]));
    return mul(float4(world, 1.0), mW2P);
}
