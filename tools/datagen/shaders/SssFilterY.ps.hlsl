// The skin filter's second pass: along y back into the frame, the unmarked pixels kept.
#include "SssFilter.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target { return SssFilter(pos, float2(0.0, 1.0), true); }
