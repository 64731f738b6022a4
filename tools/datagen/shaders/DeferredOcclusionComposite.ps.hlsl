// The ambient-occlusion composite of the deferred renderer: the normal layer copied as it
// was (texture 0) with its light share, which the deferred shading scales the pixel's
// light by, multiplied by the occlusion result's first channel (texture 1; 1 where nothing
// occludes). The normal itself passes unchanged.
struct CompositePixel {
    float4 pos : SV_Position;
    float4 col : COLOR0;
    float2 uv : TEXCOORD0;
};

Texture2D<float4> texScene : register(t0);
Texture2D<float4> texOcclusion : register(t1);
SamplerState smpScene : register(s0);
SamplerState smpOcclusion : register(s1);

float4 main(CompositePixel i) : SV_Target {
    const float4 layer = texScene.Sample(smpScene, i.uv);
    const float occlusion = saturate(texOcclusion.Sample(smpOcclusion, i.uv).x);
    return float4(layer.rgb, layer.a * occlusion);
}
