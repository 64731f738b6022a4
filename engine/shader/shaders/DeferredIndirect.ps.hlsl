// The deferred pipeline's indirect light: for each covered pixel of the G-buffer
// (GBuffer.hlsli), the light the propagation volume holds at the pixel's world position
// (rebuilt from depth through the inverse world-to-projection matrix), seen from the side
// its normal faces: the cell's four spherical-harmonic coefficients per colour evaluated
// towards "fNormalDir" x the normal, times "fDiffuseScale". The result goes to the
// renderer's indirect layer, which the deferred shading adds to the light it gives the
// albedo; a pixel outside the volume, or with no volume bound (width 0), gets none.
// Uncovered pixels keep the target's colour.
//
// Three techniques of the pass, chosen by the shadow quality: this one reads the cell
// holding the pixel; with INDIRECT_SMOOTH (DeferredIndirectSmooth.ps.hlsl) the eight cells
// about it are blended by the pixel's place among their centres, so the light no longer
// steps at cell edges; with INDIRECT_NONE (DeferredIndirectNone.ps.hlsl) no propagated
// light is read and every covered pixel gets none.
#include "GBuffer.hlsli"

cbuffer IndirectConstants : register(b7) {
    row_major float4x4 mP2W;
};

// "LPV"'s shared constants: cascade 0's world-to-grid matrix (0 .. 1 on each axis), the
// grid's cells, the diffuse scale and the side of the normal the light is read from.
cbuffer LpvConstants : register(b9) {
    row_major float4x4 mTrsW2LPV[4];
    int nLPV3DWidth;
    int nLPV3DHeight;
    int nLPV3DDepth;
    float fDiffuseScale;
    float fNormalDir;
};

Texture2D sDepth : register(t4);
Texture2D sGBuf0 : register(t1);
Texture2D sGBuf1 : register(t2);
SamplerState smpDepth : register(s4);
SamplerState smpGBuf0 : register(s1);
SamplerState smpGBuf1 : register(s2);
// The propagated light: the three colours' coefficients stacked along depth.
Texture3D<float4> sLpv : register(t9);

static const float kShY0 = 0.282094792;
static const float kShY1 = 0.488602512;

float4 main(float4 pos : SV_Position) : SV_Target {
    uint w, h;
    sGBuf0.GetDimensions(w, h);
    const float2 uv = pos.xy / float2(w, h);
    if (sGBuf0.Sample(smpGBuf0, uv).a < 0.5) discard;
#if defined(INDIRECT_NONE)
    return float4(0, 0, 0, 1);
#endif
    if (nLPV3DWidth <= 0 || nLPV3DHeight <= 0 || nLPV3DDepth <= 0) return float4(0, 0, 0, 1);
    const float3 n = GBufferNormal(sGBuf1.Sample(smpGBuf1, uv));
    const float depth = sDepth.Sample(smpDepth, uv).x;
    // Window row 0 is the top: clip y grows upwards.
    const float4 clip = float4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, depth, 1.0);
    const float4 world = mul(clip, mP2W);
    const float3 grid = mul(float4(world.xyz / world.w, 1.0), mTrsW2LPV[0]).xyz;
    if (any(grid < 0.0) || any(grid >= 1.0)) return float4(0, 0, 0, 1);
    const int3 size = int3(nLPV3DWidth, nLPV3DHeight, nLPV3DDepth);
    const float3 d = fNormalDir * n;
    const float4 basis = float4(kShY0, -kShY1 * d.y, kShY1 * d.z, -kShY1 * d.x);
#if defined(INDIRECT_SMOOTH)
    // The cell centres lie at (i + 1/2) / size: the eight about the pixel, clamped to the
    // grid, weighted by the pixel's place between them.
    const float3 at = grid * float3(size) - 0.5;
    const int3 low = int3(floor(at));
    const float3 t = saturate(at - float3(low));
    float3 rgb = float3(0, 0, 0);
    for (int k = 0; k < 8; ++k) {
        const int3 corner = int3(k & 1, (k >> 1) & 1, (k >> 2) & 1);
        const int3 cell = clamp(low + corner, int3(0, 0, 0), size - 1);
        const float3 w3 = lerp(1.0 - t, t, float3(corner));
        const float w = w3.x * w3.y * w3.z;
        rgb += w * float3(dot(sLpv.Load(int4(cell, 0)), basis), dot(sLpv.Load(int4(cell.xy, cell.z + size.z, 0)), basis),
                          dot(sLpv.Load(int4(cell.xy, cell.z + 2 * size.z, 0)), basis));
    }
#else
    const int3 cell = min(int3(grid * float3(size)), size - 1);
    const float3 rgb = float3(dot(sLpv.Load(int4(cell, 0)), basis), dot(sLpv.Load(int4(cell.xy, cell.z + size.z, 0)), basis),
                              dot(sLpv.Load(int4(cell.xy, cell.z + 2 * size.z, 0)), basis));
#endif
    return float4(max(rgb, 0.0) * fDiffuseScale, 1.0);
}
