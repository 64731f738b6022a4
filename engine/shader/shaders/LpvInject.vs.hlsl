// The injection's vertex program, one vertex per map texel (vertex i is texel i mod
// width, i / width): map 0 holds the texel's depth in the light's view, map 1 its normal
// (0 .. 1 per axis, as the reflective shadow map writes it), map 2 its flux. The texel's
// centre and depth are its position in the light's clip space, which "mP2LPV" takes into
// the volume; the point moves "fDisplacement" cells along the normal and picks the cell
// it falls in.
#include "LpvInjection.hlsli"

Texture2D<float4> rsmDepth : register(t0);
Texture2D<float4> rsmNormal : register(t1);
Texture2D<float4> rsmFlux : register(t2);

LpvPoint main(uint id : SV_VertexID) {
    const int width = max(nRSMWidth, 1);
    const int height = max(nRSMHeight, 1);
    const int3 texel = int3(int(id) % width, int(id) / width, 0);
    const float3 size = float3(nLPV3DWidth, nLPV3DHeight, nLPV3DDepth);
    const float2 uv = (float2(texel.xy) + 0.5) / float2(width, height);
    const float4 clip = float4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, rsmDepth.Load(texel).x, 1.0);
    const float4 placed = mul(clip, mP2LPV);
    const float3 n = normalize(rsmNormal.Load(texel).xyz * 2.0 - 1.0);
    const int3 cell = int3(floor((placed.xyz / placed.w + n * fDisplacement / size) * size));
    LpvPoint o;
    o.slice = all(cell >= 0) && all(cell < int3(size)) ? cell.z : -1;
    o.pos = float4((float2(cell.xy) + 0.5) / size.xy * float2(2, -2) + float2(-1, 1), 0.5, 1);
    o.normal = n;
    o.flux = rsmFlux.Load(texel).rgb;
    return o;
}
