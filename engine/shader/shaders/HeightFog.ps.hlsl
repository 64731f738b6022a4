// The height fog without a second texture: the layers' own colours.
#include "HeightFog.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target {
    return HeightFog(pos, float3(1.0, 1.0, 1.0));
}
