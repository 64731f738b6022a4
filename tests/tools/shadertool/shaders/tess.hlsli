// The control point and patch constants the hull and domain programs share.
struct TessPoint {
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};
struct TessFactors {
    float edge[3] : SV_TessFactor;
    float inside : SV_InsideTessFactor;
    float3 center : POSITION1;
};
