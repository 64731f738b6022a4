// Tessellated hair: each control point is one guide strand of a group of 64; the hull
// stage cuts it into isolines of up to 64 segments, the domain stage places every
// tessellated point on the strand's simulated positions (strand s's points start at
// s x "nMaxHairVerts": the strands of a hair are equally long) and the pixel program
// writes the strand into the G-buffer from its root colour to its tip colour with a
// per-hair random value.
#include "ShaderGlobals.hlsli"

// The hair's own constants, after the anisotropic material's seven.
cbuffer TessellatedHairConstants : register(b6) {
    float fDensity;
    float fWidth;
    float fRootRadius;
    float fTipRadius;
    float fDeviationScale;
    float fHairNumLOD;
    int nFirstPatchHair;
    int nSubHairFirstVert;
    int nMaxHairVerts;
    float fHairWidthLOD;
    float4 vRootColor;
    float4 vTipColor;
    float4 vSpecColor;
    float fMaxHairLength;
    float fGloss;
    float4 vWCenter;
};

struct HairPoint {
    uint strand : TEXCOORD0;
};

struct HairFactors {
    float edge[2] : SV_TessFactor;
};

struct HairPixelIn {
    float4 pos : SV_Position;
    float along : TEXCOORD0; // 0 at the root, 1 at the tip
    float3 tangent : TEXCOORD1;
    float2 noiseUv : TEXCOORD2;
    float3 world : TEXCOORD3;
};
