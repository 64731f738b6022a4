// What the game's post-effect programs share: the pass's pixel and the luminance of a
// colour.
struct PfxPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

float PfxLuminance(float3 c) { return dot(c, float3(0.2126, 0.7152, 0.0722)); }
