// The depth of field's source at 0.4 of the size: the scene with how far out of focus it lies
// in alpha, for the hexagon's blurs.
#include "PfxCommon.hlsli"
#include "PfxDof.hlsli"
cbuffer cbDofSource : register(b1) {
    float4 vCamRange;
    float4 vViewInfo;
    float fPlaneDist;
    float fFocalPlane;
    float fDofAperture;
    float isDOFEnable; // the option's 32-bit integer
};
Texture2D texScene : register(t0);
SamplerState smpScene : register(s0);
Texture2D texZ : register(t1);
SamplerState smpDepth : register(s1);

float4 main(PfxPixel i) : SV_Target {
    float w, h;
    texScene.GetDimensions(w, h);
    const float depth = texZ.SampleLevel(smpDepth, i.uv, 0).r;
    const float amount =
        PfxDofAmount(depth, vCamRange, vViewInfo, fPlaneDist, fFocalPlane, fDofAperture, isDOFEnable, h);
    return float4(texScene.Sample(smpScene, i.uv).rgb, amount);
}
