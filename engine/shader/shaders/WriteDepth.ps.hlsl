// Depth only, with the alpha cut-out: stage 0's texel alpha below "atest" is dropped.
// The depth itself is the rasteriser's; the colour written is never read.
Texture2D<float4> sStage0 : register(t0);
SamplerState smpStage0 : register(s0);

cbuffer WriteDepthConstants : register(b6) {
    float atest;
};

float4 main(float4 pos : SV_Position, float2 uv : TEXCOORD0) : SV_Target {
    clip(sStage0.Sample(smpStage0, uv).a - atest);
    return float4(0.0, 0.0, 0.0, 0.0);
}
