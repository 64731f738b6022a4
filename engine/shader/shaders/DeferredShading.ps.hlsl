// Deferred shading: the G-buffer's albedo and normal and the depth input rebuild each
// covered pixel's world position (the inverse world-to-projection matrix), which the
// physically based lighting lights with the light arrays' directional and hemisphere
// lights and the point lights of the pixel's cluster list; directional light 0 is
// scaled by the shadow the writer kept in the normal layer's alpha, and the indirect
// layer's light (what the indirect pass gathered from the propagation volume) is added.
// Uncovered pixels keep the target's colour.
//
// Cluster lists: the screen is cut into squares of the cluster size ("nClstPtch" holds
// the squares across and per slice) and the view depth into slices ("vClstZPrm": 1 / z =
// depth x .x + .y; slice = .w - .z x log2 z). Each cluster's entry in the index buffer is
// eight words: the light count, then up to seven light indices. A light's position is
// one float4; its attributes two: the colour, then the attenuation.
#include "PhysicallyBased.hlsli"
#include "GBuffer.hlsli"

cbuffer DeferredConstants : register(b7) {
    row_major float4x4 mP2W;
    row_major float4x4 mV2W;
    int nClstPtch[2];
    float4 vClstZPrm;
    float2 vFadeDist;
};

// Slot 0 is texture stage 0's (ShaderGlobals.hlsli), which the material inputs fill.
Texture2D sDepth : register(t4);
Texture2D sGBuf0 : register(t1);
Texture2D sGBuf1 : register(t2);
Texture2D sGBuf4 : register(t8);
SamplerState smpDepth : register(s4);
SamplerState smpGBuf0 : register(s1);
SamplerState smpGBuf1 : register(s2);
SamplerState smpGBuf4 : register(s8);
StructuredBuffer<uint> clusterLightIndices : register(t5);
StructuredBuffer<float4> clusterLightPositions : register(t6);
StructuredBuffer<float4> clusterLightAttributes : register(t7);

static const uint kClusterEntryWords = 8;

float3 ClusterPointLights(float2 pixel, float depth, float3 n, float3 world) {
    uint words, stride;
    clusterLightIndices.GetDimensions(words, stride);
    const uint perSlice = uint(max(nClstPtch[1], 1));
    const uint slices = words / (kClusterEntryWords * perSlice);
    if (slices == 0) return float3(0, 0, 0);
    const float viewZ = 1.0 / max(depth * vClstZPrm.x + vClstZPrm.y, 1e-6);
    const int slice = clamp(int(vClstZPrm.w - vClstZPrm.z * log2(max(viewZ, 1e-6))), 0, int(slices) - 1);
    uint w, h;
    sGBuf0.GetDimensions(w, h);
    const uint across = uint(nClstPtch[0]);
    const uint square = uint(ceil(float(w) / float(max(across, 1u))));
    const uint cluster = uint(pixel.x) / square + (uint(pixel.y) / square) * across + uint(slice) * perSlice;
    const uint at = cluster * kClusterEntryWords;
    float3 light = float3(0, 0, 0);
    const uint count = min(clusterLightIndices[at], kClusterEntryWords - 1);
    for (uint k = 0; k < count; ++k) {
        const uint index = clusterLightIndices[at + 1 + k];
        light += PbPointLight(n, world, clusterLightPositions[index].xyz, clusterLightAttributes[2 * index].rgb,
                              clusterLightAttributes[2 * index + 1]);
    }
    return light;
}

float4 main(float4 pos : SV_Position) : SV_Target {
    uint w, h;
    sGBuf0.GetDimensions(w, h);
    const float2 uv = pos.xy / float2(w, h);
    const float4 albedo = sGBuf0.Sample(smpGBuf0, uv);
    if (albedo.a < 0.5) discard;
    const float4 normal = sGBuf1.Sample(smpGBuf1, uv);
    const float3 n = GBufferNormal(normal);
    const float depth = sDepth.Sample(smpDepth, uv).x;
    // Window row 0 is the top: clip y grows upwards.
    const float4 clip = float4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, depth, 1.0);
    const float4 world = mul(clip, mP2W);
    const float3 p = world.xyz / world.w;
    const float3 light = PbDiffuseLight(n, normal.a) + ClusterPointLights(pos.xy, depth, n, p) +
                        sGBuf4.Sample(smpGBuf4, uv).rgb;
    return float4(albedo.rgb * light, 1.0);
}
