#include "ReflectiveShadowMap.hlsli"
float4 main(PbPixelIn i) : SV_Target { return float4(RsmNormal(i) * 0.5 + 0.5, 1.0); }
