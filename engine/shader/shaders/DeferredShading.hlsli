// Deferred shading: the G-buffer's albedo and normal and the depth input rebuild each
// covered pixel's world position (the inverse world-to-projection matrix), which the
// physically based lighting lights with the light arrays' directional and hemisphere
// lights and the point lights of the pixel's cluster list; directional light 0 is
// scaled by the shadow the writer kept in the normal layer's alpha, and the indirect
// layer's light (what the indirect pass gathered from the propagation volume) is added.
// Uncovered pixels keep the target's colour. With DEFERRED_LIGHT_VOLUMES the point lights
// were drawn as volumes into the light surface instead of being listed, and that surface
// is added.
//
// Cluster lists (ClusterLists.hlsli): "nClstPtch" holds the tiles across and per slice,
// "vClstZPrm" the view depth (1 / z = depth x .x + .y) and the slice parameters. A point
// light is a position and range, then two parameter elements (the colour; the falloff
// word); a spot light fifteen floats (position, direction, colour, falloff word and
// range squared, the two cone terms). A point light's colour element holds in .w its
// cube shadow slot plus one (0: none); slot k's cube is "sCubek" with its terms
// "vCubeLitk" (CubeShadow.hlsli), a .w of 0 meaning its cube was not drawn this frame.
#include "PhysicallyBased.hlsli"
#include "GBuffer.hlsli"
#include "ClusterLists.hlsli"
#include "CubeShadow.hlsli"

cbuffer DeferredConstants : register(b7) {
    row_major float4x4 mP2W;
    row_major float4x4 mV2W;
    int nClstPtch[2];
    float4 vClstZPrm;
    float2 vFadeDist;
    float4 vCubeLit0;
    float4 vCubeLit1;
    float4 vCubeLit2;
    float4 vCubeLit3;
    float4 vCubeLit4;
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
ByteAddressBuffer clusterLightIndices : register(t5);
StructuredBuffer<float4> clusterLightPositions : register(t6);
StructuredBuffer<float4> clusterLightAttributes : register(t7);
ByteAddressBuffer clusterSpotAttributes : register(t10);
TextureCube sCube0 : register(t11);
TextureCube sCube1 : register(t12);
TextureCube sCube2 : register(t13);
TextureCube sCube3 : register(t14);
TextureCube sCube4 : register(t15);
SamplerState smpCube0 : register(s11);
SamplerState smpCube1 : register(s12);
SamplerState smpCube2 : register(s13);
SamplerState smpCube3 : register(s14);
SamplerState smpCube4 : register(s15);
#ifdef DEFERRED_LIGHT_VOLUMES
Texture2D sLight0 : register(t9);
SamplerState smpLight0 : register(s9);
#endif

float SpotFloat(uint light, uint k) { return asfloat(clusterSpotAttributes.Load((light * 15 + k) * 4)); }
float3 SpotFloat3(uint light, uint k) { return float3(SpotFloat(light, k), SpotFloat(light, k + 1), SpotFloat(light, k + 2)); }

// The light of cube shadow slot + 1 `shadow` (0: unshadowed) at the point.
float ClusterCubeShadow(uint shadow, float3 world, float3 n) {
    if (shadow == 1) return CubeShadowTerm(sCube0, smpCube0, vCubeLit0, world, n);
    if (shadow == 2) return CubeShadowTerm(sCube1, smpCube1, vCubeLit1, world, n);
    if (shadow == 3) return CubeShadowTerm(sCube2, smpCube2, vCubeLit2, world, n);
    if (shadow == 4) return CubeShadowTerm(sCube3, smpCube3, vCubeLit3, world, n);
    if (shadow == 5) return CubeShadowTerm(sCube4, smpCube4, vCubeLit4, world, n);
    return 1.0;
}

float3 ClusterLights(float2 pixel, float depth, float3 n, float3 world) {
    const uint across = uint(max(nClstPtch[0], 1));
    const uint perSlice = uint(max(nClstPtch[1], 1));
    const float viewZ = 1.0 / max(depth * vClstZPrm.x + vClstZPrm.y, 1e-6);
    const uint2 tile = min(uint2(pixel) / kClusterTile, uint2(across - 1, perSlice / across - 1));
    const uint cluster = ClusterSlice(viewZ, vClstZPrm) * perSlice + tile.y * across + tile.x;
    const uint first = clusterLightIndices.Load(cluster * 8);
    const uint counts = clusterLightIndices.Load(cluster * 8 + 4);
    const uint points = counts & 0xFFFF, spots = counts >> 16;
    float3 light = float3(0, 0, 0);
    for (uint k = 0; k < points; ++k) {
        const uint index = ClusterEntry(clusterLightIndices, first + k);
        const float3 toLight = clusterLightPositions[index].xyz - world;
        const float d2 = dot(toLight, toLight);
        const float3 l = toLight * rsqrt(max(d2, 1e-8));
        const float4 colour = clusterLightAttributes[2 * index];
        light += colour.rgb * max(dot(n, l), 0.0) * ClusterFalloff(d2, clusterLightAttributes[2 * index + 1].xyz) *
                 ClusterCubeShadow(uint(colour.w + 0.5), world, n);
    }
    for (uint s = 0; s < spots; ++s) {
        const uint index = ClusterEntry(clusterLightIndices, first + points + s);
        const float3 toLight = SpotFloat3(index, 0) - world;
        const float d2 = dot(toLight, toLight);
        const float3 l = toLight * rsqrt(max(d2, 1e-8));
        const float cone = saturate(SpotFloat(index, 13) - SpotFloat(index, 14) * dot(SpotFloat3(index, 3), -l));
        light += SpotFloat3(index, 6) * max(dot(n, l), 0.0) * ClusterFalloff(d2, SpotFloat3(index, 9)) * cone;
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
    const float3 light = PbDiffuseLight(n, normal.a) + ClusterLights(pos.xy, depth, n, p) +
                        sGBuf4.Sample(smpGBuf4, uv).rgb;
#ifdef DEFERRED_LIGHT_VOLUMES
    // The volumes' light is already the albedo's share.
    return float4(albedo.rgb * light + sLight0.Sample(smpLight0, uv).rgb, 1.0);
#else
    return float4(albedo.rgb * light, 1.0);
#endif
}
