#include "ReflectiveShadowMap.hlsli"
float4 main(PbPixelIn i) : SV_Target { return float4(RsmFlux(i), 1.0); }
