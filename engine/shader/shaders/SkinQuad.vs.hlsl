// The skin blur's full-screen quad: clip-space corners and their texture coordinates as
// the shader's quad stream holds them, passed through.
struct SkinQuadIn {
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};

struct SkinQuadOut {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

SkinQuadOut main(SkinQuadIn v) {
    SkinQuadOut o;
    o.pos = float4(v.pos, 1.0);
    o.uv = v.uv;
    return o;
}
