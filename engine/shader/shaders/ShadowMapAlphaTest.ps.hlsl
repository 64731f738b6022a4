// The shadow-map pass's alpha-tested variant (1): texels of texture stage 0 below half
// alpha cast no shadow; the rest write their window depth as variant 0 does.
#include "ShaderGlobals.hlsli"

struct ShadowPixelIn {
    float4 pos : SV_Position;
    float4 col : COLOR0;
    float2 uv : TEXCOORD0;
};

float4 main(ShadowPixelIn i) : SV_Target {
    clip(sStage0.Sample(smpStage0, i.uv).a - 0.5);
    return float4(i.pos.z, 0, 0, 1);
}
