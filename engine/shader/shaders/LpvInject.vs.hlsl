// The injection's vertex program, one vertex per map texel (vertex i is texel i mod
// width, i / width): map 0 holds the texel's position, map 1 its normal (volume
// directions), map 2 its flux. The position goes through "mP2LPV" into the volume,
// moves "fDisplacement" cells along the normal, and picks the cell it falls in.
#include "LpvInjection.hlsli"

Texture2D<float4> rsmPosition : register(t0);
Texture2D<float4> rsmNormal : register(t1);
Texture2D<float4> rsmFlux : register(t2);

LpvPoint main(uint id : SV_VertexID) {
    const int width = max(nRSMWidth, 1);
    const int3 texel = int3(int(id) % width, int(id) / width, 0);
    const float3 size = float3(nLPV3DWidth, nLPV3DHeight, nLPV3DDepth);
    const float4 placed = mul(rsmPosition.Load(texel), mP2LPV);
    const float3 n = normalize(rsmNormal.Load(texel).xyz);
    const int3 cell = int3(floor((placed.xyz / placed.w + n * fDisplacement / size) * size));
    LpvPoint o;
    o.slice = all(cell >= 0) && all(cell < int3(size)) ? cell.z : -1;
    o.pos = float4((float2(cell.xy) + 0.5) / size.xy * float2(2, -2) + float2(-1, 1), 0.5, 1);
    o.normal = n;
    o.flux = rsmFlux.Load(texel).rgb;
    return o;
}
