// The light propagation volume injection's constants (the shader's own set; the vertex
// program reads the placement ones, the pixel program the flux ones) and what its
// programs hand on: one point per reflective-shadow-map texel, placed in its volume cell,
// with its normal and flux.
cbuffer LpvInjectionConstants : register(b6) {
    row_major float4x4 mP2LPV; // the light's clip space to volume coordinates 0 .. 1
    int nRSMWidth;
    int nRSMHeight;
    int nLPV3DWidth;
    int nLPV3DHeight;
    int nLPV3DDepth;
    float fDisplacement;     // cells the point moves along its normal
    float fFluxScale;
    float fScatterInjection; // 0 a cosine lobe about the normal .. 1 the same light in every direction
    int nCasLevel;           // the cascade: slices nCasLevel x depth on
};

struct LpvPoint {
    float4 pos : SV_Position; // the cell's centre in its slice
    float3 normal : TEXCOORD0;
    float3 flux : TEXCOORD1;
    int slice : TEXCOORD2;    // the cell's depth, -1 outside the volume
};

struct LpvLayerPoint {
    LpvPoint p;
    uint layer : SV_RenderTargetArrayIndex;
};
