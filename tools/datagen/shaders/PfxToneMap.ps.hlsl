// Technique 0 of the final package: the tone-mapped scene.
#include "PfxToneMap.hlsli"

float4 main(PfxPixel i) : SV_Target {
    const float4 scene = texScene.Sample(smpScene, i.uv);
    return PfxFinal(PfxFocused(scene.rgb, i.uv), scene.a, i.uv);
}
