// Distortion: the scene copy seen through the texture's red and green as an offset,
// weighted by the vertex alpha. The distorting kinds' colour words carry the screen
// tangents, not a colour: only their alpha byte is read.
#include "Effect.hlsli"

float envscale;

float4 main(EffectPixel i) : SV_Target {
    const float4 t = tex0.Sample(smp0, i.uv);
    const float2 offset = (t.rg * 2.0 - 1.0) * (0.05 * envscale) * i.col.a;
    const float4 scene = texScene.Sample(smpScene, i.ports.zw + offset);
    return float4(scene.rgb, t.a);
}
