// A point light's cube face pass (variant 0): the caster's distance from the light,
// scaled by the cube mapper's distance value ("vLit": (-light position, d)), so a receiver
// compares its own scaled distance against it whichever face its direction looks through.
#include "ShadowMapDistance.hlsli"

float4 main(ShadowDistanceIn i) : SV_Target {
    return float4(ScaledLightDistance(i.world), 0, 0, 1);
}
