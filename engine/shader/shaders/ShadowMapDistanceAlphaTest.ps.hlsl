// The cube face pass's alpha-tested variant (1): texels of texture stage 0 below half
// alpha cast no shadow; the rest write their scaled distance as variant 0 does.
#include "ShadowMapDistance.hlsli"

float4 main(ShadowDistanceIn i) : SV_Target {
    clip(sStage0.Sample(smpStage0, i.uv).a - 0.5);
    return float4(ScaledLightDistance(i.world), 0, 0, 1);
}
