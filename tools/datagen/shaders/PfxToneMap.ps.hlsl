// Technique 0 of the final package: the tone-mapped scene.
#include "PfxToneMap.hlsli"

float4 main(PfxPixel i) : SV_Target { return PfxFinal(texScene.Sample(smpScene, i.uv).rgb, i.uv); }
