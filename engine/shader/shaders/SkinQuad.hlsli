// What the skin blur's quad hands its pixel program: half a source texel and the seven
// tap offsets, one interpolant each (the cross-compiler gives an interpolant array a
// single location).
struct SkinQuadOut {
    float4 pos : SV_Position;
    nointerpolation float4 pix : TEXCOORD0;
    nointerpolation float4 off01 : TEXCOORD1;
    nointerpolation float4 off23 : TEXCOORD2;
    nointerpolation float4 off45 : TEXCOORD3;
    nointerpolation float4 off6 : TEXCOORD4;
};
