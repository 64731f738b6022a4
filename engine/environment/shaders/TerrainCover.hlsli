// What the cover terrain's programs share: its two fade vectors (the cover shader's
// parameters 0 and 1) and the vertex passed to the pixel programs. A fade vector (x, 0, z,
// w) gives the layer's cover at terrain point p as saturate(x p.x + z p.z + w) scaled
// down to the field (see the pixel programs); the textures tile every 1,000 units.
#include "../../shader/shaders/ShaderGlobals.hlsli"

cbuffer CoverTerrainParameters : register(b6) {
    float4 vCoverFadeA;
    float4 vCoverFadeB;
};

struct CoverPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float2 ground : TEXCOORD1; // terrain xz in units of 1,000
    float3 normal : TEXCOORD2;
};

// Both fades of a layer: each ramps across the field along its row's axis.
float CoverFade(float2 ground) {
    const float a = saturate(dot(ground, vCoverFadeA.xz) + vCoverFadeA.w);
    const float b = saturate(dot(ground, vCoverFadeB.xz) + vCoverFadeB.w);
    return a * b;
}
