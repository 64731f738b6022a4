// What the wave tile's compute programs share: the 80-byte constant block, the
// bindings and the helpers. Every program loops over its share of the work, because
// the 256 groups of 256 threads it is dispatched with cover at most 65,536 items.
cbuffer WaterTileConstants : register(b0) {
    uint nIsUpdateH0;
    uint nResolutionX;
    uint nResolutionZ;
    uint nXxZ;
    float fSizeX;
    float fSizeZ;
    float2 vWaterPad;
    float4 vWind;
    float fGravity;
    float fSmallWavesSupressLength;
    float fDirectionalDependence;
    float fPhillipsConst;
    float fCycleTime;
    float fTime;
    float fChoppyFactor;
};

struct WaterVertex {
    float fPosX;
    float fPosY;
    float fPosZ;
    uint nmlXZ;
};

RWStructuredBuffer<float> Height0RealBuffer : register(u0);
RWStructuredBuffer<float> Height0ImagBuffer : register(u1);
RWStructuredBuffer<float> HeightNegRealBuffer : register(u2);
RWStructuredBuffer<float> HeightNegImagBuffer : register(u3);
// Height, x slope, z slope, x displacement, z displacement, each real then imaginary,
// N x M floats apart.
RWStructuredBuffer<float> UAVBuffer : register(u4);
RWStructuredBuffer<WaterVertex> DoubleBuffer0 : register(u5);
StructuredBuffer<float> XiReal : register(t32);
StructuredBuffer<float> XiImag : register(t33);
StructuredBuffer<float> TwiddleTableRowReal : register(t18);
StructuredBuffer<float> TwiddleTableRowImag : register(t19);

#define WATER_THREADS 256
#define WATER_ALL_THREADS 65536
static const float kWaterTwoPi = 6.2831855;

float WaterKx(uint c) { return ((float)c - (float)nResolutionX * 0.5) * kWaterTwoPi / fSizeX; }
float WaterKz(uint r) { return ((float)r - (float)nResolutionZ * 0.5) * kWaterTwoPi / fSizeZ; }
