// A tbuffer the source scan cannot see: it comes from an included file.
#include "lights.hlsli"
float4 main(float4 pos : SV_Position) : SV_Target {
    return vLightColor;
}
