// The skin blur's full-screen quad: clip-space corners as the shader's quad stream holds
// them, with the blur's constants handed on for the pixel program: half a source texel
// ("gbPix") and the seven tap offsets ("gbOff", two a register; the shader uploads the
// across or the down set). One interpolant each: the cross-compiler gives an interpolant
// array a single location.
cbuffer SkinQuadConstants : register(b6) {
    float4 gbPix;
    float4 gbOff[4];
};

struct SkinQuadIn {
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};

struct SkinQuadOut {
    float4 pos : SV_Position;
    nointerpolation float4 pix : TEXCOORD0;
    nointerpolation float4 off01 : TEXCOORD1;
    nointerpolation float4 off23 : TEXCOORD2;
    nointerpolation float4 off45 : TEXCOORD3;
    nointerpolation float4 off6 : TEXCOORD4;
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
