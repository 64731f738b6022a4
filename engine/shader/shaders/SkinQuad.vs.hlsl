// The skin blur's full-screen quad: clip-space corners as the shader's quad stream holds
// them, with the blur's constants handed on for the pixel program: half a source texel
// ("gbPix") and the seven tap offsets ("gbOff", two a register; the shader uploads the
// across or the down set).
#include "SkinQuad.hlsli"

cbuffer SkinQuadConstants : register(b6) {
    float4 gbPix;
    float4 gbOff[4];
};

struct SkinQuadIn {
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};


SkinQuadOut main(SkinQuadIn v) {
    SkinQuadOut o;
    o.pos = float4(v.pos, 1.0);
    o.pix = float4(gbPix.xy, 0, 0);
    o.off01 = gbOff[0];
    o.off23 = gbOff[1];
    o.off45 = gbOff[2];
    o.off6 = gbOff[3];
    return o;
}
