// The skin filter's first pass: along x into the working target.
#include "SssFilter.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target { return SssFilter(pos, float2(1.0, 0.0), false); }
