// The depth-copy pixel program of the default data (archive file 0): the depth
// texture at pixel slot 0, drawn as a 2D rectangle, written as grey with full alpha.
struct DepthCopyPixel {
    float4 pos : SV_Position;
    float4 col : COLOR0;
    float2 uv : TEXCOORD0;
};

Texture2D<float> texDepth : register(t0);
SamplerState smpDepth : register(s0);

float4 main(DepthCopyPixel i) : SV_Target {
    const float depth = texDepth.Sample(smpDepth, i.uv);
    return float4(depth, depth, depth, 1.0);
}
