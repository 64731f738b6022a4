// A tessellated point on its strand: the simulated position and tangent of the strand's
// vertex, projected by the scene's transform.
#include "TessellatedHair.hlsli"

StructuredBuffer<float4> gPositions : register(t0);
StructuredBuffer<float4> gTangents : register(t1);

[domain("isoline")]
HairPixelIn main(HairFactors f, float2 uv : SV_DomainLocation, const OutputPatch<HairPoint, 1> p) {
    const int verts = max(nMaxHairVerts, 2);
    const float segments = max(f.edge[1], 1.0);
    const int step = nSubHairFirstVert + (int)round(uv.x * segments);
    const uint index = p[0].strand * (uint)verts + (uint)step;
    HairPixelIn o;
    o.world = gPositions[index].xyz;
    o.pos = mul(float4(o.world, 1.0), mW2P);
    o.along = (float)step / (float)(verts - 1);
    o.tangent = gTangents[index].xyz;
    o.noiseUv = float2((p[0].strand % 128) + 0.5, (p[0].strand / 128) + 0.5) / 128.0;
    return o;
}
