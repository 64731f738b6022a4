// The control point and patch constants the patch programs share.
struct PatchPoint {
    float3 pos : POSITION;
    float4 col : COLOR0;
};
struct PatchFactors {
    float edge[3] : SV_TessFactor;
    float inside : SV_InsideTessFactor;
};
