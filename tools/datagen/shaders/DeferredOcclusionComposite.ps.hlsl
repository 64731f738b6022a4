// The ambient-occlusion composite of the deferred renderer: until the occlusion is
// traced, the composite passes the scene's colour through unchanged.
struct CompositePixel {
    float4 pos : SV_Position;
    float4 col : COLOR0;
    float2 uv : TEXCOORD0;
};

Texture2D<float4> texScene : register(t0);
SamplerState smpScene : register(s0);

float4 main(CompositePixel i) : SV_Target {
    return texScene.Sample(smpScene, i.uv);
}
