#include "ReflectiveShadowMap.hlsli"
float4 main(PbPixelIn i) : SV_Target { return RsmAlbedo(i); }
