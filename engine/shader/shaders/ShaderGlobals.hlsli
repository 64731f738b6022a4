// The global constants of the shader-state manager as the programs see them: the same
// names, types and element counts as its sets (engine/shader/GlobalConstants.cpp), and
// the stage sampler names. Arrays are arrays, never vectors: an array's element count is
// its register count, and each element under 16 bytes takes a register of its own.
// Matrices are row-major and multiply row vectors from the left, as the engine stores
// them. A program keeps only the constants it reads.
cbuffer cbShaderGlobals : register(b0) {
    // transform
    float4 mL2W[384];            // the palette: three rows a bone
    row_major float4x4 mW2P;
    row_major float4x4 mW2S[4];
    row_major float4x4 mP2S[4];
    row_major float4x4 mL2WPrev;
    // material
    float4 cDiff;
    float4 cAmb;
    float4 cSpec;
    float4 cEmis;
    float4 vDiffSrc;
    float4 vMatSrc;
    int bSpec;
    // light
    float4 ambLit;
    float4 fog;
    float4 cFog;
    float4 litDir[16];
    float4 litPos[16];
    float4 litCol[16];
    float4 litAmb[16];
    float4 litAtt[16];
    float4 litCos[16];
    float4 litOcc[4];
    // eye
    float4 vEye;
    float4 vCamD;
    // global
    row_major float4x4 mL2P;
    row_major float4x4 mL2WT;
    int bSkin[3];
    int nBLoop;
    float4 wmask[2];
    float nStageNum;
    float4 texIdx[2];
    float4 texBlend[21];
    float4 vSpMap;
    float4 vSAMap;
    int bSM[3];
    int bMatIdx;
    int bNN;
    float4 vCtrl;
    float4 txTrs01;
    float4 txTrs23;
    float4 txTrs45;
    float4 txTrs67;
    float4 vDithAlp;
    int nDirLit;
    int nPtLit;
    int nSpotLit;
    int nHemiLit;
    int nSSLoop;
    float4 jitter;
    float4 Scat[4];
    float4 sdplane;
    float4 scSM;
    float4 scSM2;
    float4 vLPlane[12];
    float4 vTimer;
    float4 vS2VZ;
    float4 vSMDF;
    float4 vSMOf[4];
    float4 vCbW2S[2];
    row_major float4x4 mWV;
    float4 vATest;
    float4 vS2LZ[8];
    float fLSize;
    float4 scSMD[4];
    float4 scSM2D[4];
    int nSFilter;
    float4 fogParam1For3PL;
    float4 fogParam2For3PL;
    // light lists
    float4 DirLit[16];
    float4 PointLit[32];
    float4 SpotLit[48];
    float4 HemiLit[24];
    float4 MainLit[6];
};

// The standard material's technique limits: its technique record carries the same.
static const int kMaxDirLights = 2;
static const int kMaxPointLights = 2;
static const int kMaxSpotLights = 1;
static const int kMaxHemiLights = 1;

// The sun's two cascades as a receiver picks between them: `s0` is the point's coordinate
// in the first cascade's map ("mW2S"[0], before the division by w). The second cascade
// holds the point once it lies past the first split ("vS2VZ" turns s0 into the point's
// view depth less the split) or outside the first map, which then has no caster for it.
bool SunShadowOutsideMap(float3 m) { return any(m.xy < 0.0) || any(m.xy > 1.0) || m.z > 1.0; }
bool SunShadowInSecondCascade(float4 s0) { return dot(s0, vS2VZ) > 0.0 || SunShadowOutsideMap(s0.xyz / s0.w); }

Texture2D sStage0 : register(t0);
SamplerState smpStage0 : register(s0);
