// A fur shell: the standard material's rigid placement (palette entry 0), pushed out along
// the normal by the layer's offset ("vOfSc".z, the fur length times the layer's place).
#include "ShaderGlobals.hlsli"

cbuffer FurConstants : register(b6) {
    float4 vOfSc;
    float4 curDif;
};

struct FurVertexIn {
    float3 pos : POSITION;
    float3 nrm : NORMAL;
    float2 uv : TEXCOORD0;
};

struct FurVertexOut {
    float4 pos : SV_Position;
    float4 col : COLOR0;
};

float3 FurPalette(float4 p) { return float3(dot(p, mL2W[0]), dot(p, mL2W[1]), dot(p, mL2W[2])); }

FurVertexOut main(FurVertexIn v) {
    const float3 world = FurPalette(float4(v.pos, 1.0));
    const float3 normal = normalize(FurPalette(float4(v.nrm, 0.0)));
    FurVertexOut o;
    o.pos = mul(float4(world + normal * vOfSc.z, 1.0), mW2P);
    o.col = curDif;
    return o;
}
