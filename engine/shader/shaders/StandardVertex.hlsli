// The standard material's vertex placement, shared by its vertex program and the eyes':
// rigid (palette entry 0) or palette skinning over up to four weighted bones, world-space
// normal and position for the lights, and texture stage 0's coordinates moved by its
// animation offset.
#include "ShaderGlobals.hlsli"

struct StandardVertexIn {
    float3 pos : POSITION;
    float3 nrm : NORMAL;
    float2 uv : TEXCOORD0;
    float4 col : COLOR0;
    float4 weights : BLENDWEIGHT;
    // Bone slots arrive as integers (the models' four-byte unsigned element): a float
    // input would read their bits as tiny floats, every vertex then on slot 0.
    uint4 bones : BLENDINDICES;
};

struct StandardVertexOut {
    float4 pos : SV_Position;
    float4 col : COLOR0;
    float2 uv : TEXCOORD0;
    float3 world : TEXCOORD1;
    float3 nrm : TEXCOORD2;
};

// Bone b's rows give world x, y and z.
float3 PaletteApply(int b, float4 p) {
    return float3(dot(p, mL2W[3 * b]), dot(p, mL2W[3 * b + 1]), dot(p, mL2W[3 * b + 2]));
}

StandardVertexOut StandardVertex(StandardVertexIn v) {
    const float4 p = float4(v.pos, 1.0);
    const float4 n = float4(v.nrm, 0.0);
    float3 world = PaletteApply(0, p);
    float3 normal = PaletteApply(0, n);
    if (bSkin[0] + bSkin[1] + bSkin[2] != 0) {
        world = float3(0, 0, 0);
        normal = float3(0, 0, 0);
        for (int k = 0; k < nBLoop && k < 4; ++k) {
            const float w = v.weights[k] * wmask[0][k];
            const int b = int(v.bones[k]);
            world += w * PaletteApply(b, p);
            normal += w * PaletteApply(b, n);
        }
    }
    StandardVertexOut o;
    o.pos = mul(float4(world, 1.0), mW2P);
    o.col = v.col;
    // Stage 0's animated offset: the x and y of its transform pair.
    o.uv = v.uv + txTrs01.xy;
    o.world = world;
    o.nrm = normal;
    return o;
}
