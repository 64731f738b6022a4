// The deferred decals: one full-screen pass over the G-buffer. Each covered pixel's world
// position, rebuilt from depth, is taken into the box space of every decal its cluster
// lists (DecalLists.hlsli); inside a box, on a surface no steeper than the decal allows,
// the decal's textures are laid over the albedo along the box's y axis, each by its
// weight and its texel's alpha. The pass writes the five G-buffer layers from their
// copies; a pixel no decal covers is left as it was. The indirect layer (target 4) is
// written empty: the indirect pass clears and fills it after the decals.
#include "GBuffer.hlsli"
#include "ClusterLists.hlsli"
#include "DecalLists.hlsli"

cbuffer DecalConstants : register(b7) {
    row_major float4x4 mP2W;
    float2 rcpScreenSize;
    int nDecalClstPtch[2];
    float4 vDecalClstZPrm;
};

Texture2D sGBuf0 : register(t1);
Texture2D sGBuf1 : register(t2);
Texture2D sGBuf2 : register(t3);
Texture2D sDepth : register(t4);
Texture2D sGBuf3 : register(t8);
Texture2D sDecal0 : register(t9);
Texture2D sDecal1 : register(t11);
Texture2D sDecal2 : register(t12);
Texture2D sDecal3 : register(t13);
SamplerState smpDecal0 : register(s9);
SamplerState smpDecal1 : register(s11);
SamplerState smpDecal2 : register(s12);
SamplerState smpDecal3 : register(s13);
ByteAddressBuffer decalIndices : register(t5);
StructuredBuffer<float4> decalBoxes : register(t6);
StructuredBuffer<float4> decalParameters : register(t7);

struct DecalOut {
    float4 albedo : SV_Target0;
    float4 normal : SV_Target1;
    float4 depth : SV_Target2;
    float4 layer3 : SV_Target3;
    float4 indirect : SV_Target4;
};

float4 DecalTexel(uint t, float2 uv) {
    if (t == 0) return sDecal0.SampleLevel(smpDecal0, uv, 0);
    if (t == 1) return sDecal1.SampleLevel(smpDecal1, uv, 0);
    if (t == 2) return sDecal2.SampleLevel(smpDecal2, uv, 0);
    return sDecal3.SampleLevel(smpDecal3, uv, 0);
}

DecalOut main(float4 pos : SV_Position) {
    // The copies may be larger than the layers: texels are read at the pixel's own place.
    const int3 texel = int3(pos.xy, 0);
    const float2 uv = pos.xy * rcpScreenSize;
    DecalOut o;
    o.albedo = sGBuf0.Load(texel);
    o.normal = sGBuf1.Load(texel);
    o.depth = sGBuf2.Load(texel);
    o.layer3 = sGBuf3.Load(texel);
    o.indirect = float4(0, 0, 0, 0);
    if (!GBufferCovered(o.albedo)) discard;
    const float depth = sDepth.Load(texel).x;
    const float4 clip = float4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, depth, 1.0);
    const float4 world = mul(clip, mP2W);
    const float4 p = float4(world.xyz / world.w, 1.0);
    const float3 n = GBufferNormal(o.normal);

    const uint across = uint(max(nDecalClstPtch[0], 1));
    const uint perSlice = uint(max(nDecalClstPtch[1], 1));
    const float viewZ = 1.0 / max(depth * vDecalClstZPrm.x + vDecalClstZPrm.y, 1e-6);
    const uint2 tile = min(uint2(pos.xy) / kClusterTile, uint2(across - 1, perSlice / across - 1));
    const uint cluster = ClusterSlice(viewZ, vDecalClstZPrm) * perSlice + tile.y * across + tile.x;
    const uint header = cluster * kDecalHeaderEntries;
    const uint first = ClusterEntry(decalIndices, header) | (ClusterEntry(decalIndices, header + 1) << 16);
    const uint count = ClusterEntry(decalIndices, header + 2);

    float3 albedo = o.albedo.rgb;
    bool covered = false;
    for (uint k = 0; k < count; ++k) {
        const uint decal = ClusterEntry(decalIndices, first + k);
        const uint row = decal * kDecalParameterRows;
        const float3 local = float3(dot(p, decalParameters[row]), dot(p, decalParameters[row + 1]),
                                    dot(p, decalParameters[row + 2]));
        if (any(abs(local) > 0.5)) continue;
        // The steepest surface the decal covers; it fades in over the last quarter.
        const float steepest = decalParameters[row + 5].x;
        const float facing = dot(n, decalBoxes[decal * kDecalBoxRows + 2].xyz);
        const float fade = saturate((facing - steepest) / max((1.0 - steepest) * 0.25, 1e-3));
        if (fade <= 0.0) continue;
        const float2 at = float2(local.x + 0.5, 0.5 - local.z);
        const float4 weights = decalParameters[row + 4];
        for (uint t = 0; t < 4; ++t) {
            if (weights[t] <= 0.0) continue;
            const float4 colour = DecalTexel(t, at);
            albedo = lerp(albedo, colour.rgb, saturate(colour.a * weights[t] * fade));
            covered = true;
        }
    }
    if (!covered) discard;
    o.albedo.rgb = albedo;
    return o;
}
