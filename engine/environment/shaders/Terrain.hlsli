// What the terrain programs share: the terrain shader's parameters (their meanings are
// written beside the shader class) and the vertex passed to the pixel programs.
#include "../../shader/shaders/ShaderGlobals.hlsli"
#include "SunShadow.hlsli"

cbuffer TerrainParameters : register(b6) {
    float4 vTerrainChunk;    // (layer tiling, height scale, layer tiling, height offset)
    float4 vTerrainMorph;    // dot((x, y, z, 1), .) = (depth - morph start) x k
    float4 vTerrainLayer01;  // (layer 0 tiling, layer 0 brightness, layer 1 brightness, layer 1 tiling)
    float4 vTerrainLayer2;   // (layer 2 tiling, layer 2 brightness)
    float4 vTerrainLight;    // xyz towards the sun, w the ambient share
    float4 vTerrainBlendMap; // blend-map uv = xz x (x, y) + (z, w)
};

struct TerrainPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;    // terrain xz x layer tiling
    float2 blend : TEXCOORD1; // the blend map's coordinate
    float3 normal : TEXCOORD2;
    float3 world : TEXCOORD3;
};

float3 TerrainLit(float3 colour, float3 normal, float3 world) {
    const float sun = saturate(dot(normalize(normal), normalize(vTerrainLight.xyz))) * SunShadowVisibility(world);
    return colour * (vTerrainLight.w + (1.0 - vTerrainLight.w) * sun);
}
