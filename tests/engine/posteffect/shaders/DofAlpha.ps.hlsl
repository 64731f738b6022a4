// A depth-of-field merge: the depth texture's red channel looked up in the 16-texel
// weight table (at texel centres); white colour, which the merge must keep out of the
// scene, and the blur in alpha.
Texture2D texWeight : register(t1);
SamplerState smpWeight : register(s1);
Texture2D texDepth : register(t2);
SamplerState smpDepth : register(s2);

struct DofPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

float4 main(DofPixel i) : SV_Target {
    const float depth = texDepth.Sample(smpDepth, i.uv).r;
    const float blur = texWeight.Sample(smpWeight, float2((depth * 15.0 + 0.5) / 16.0, 0.5)).r;
    return float4(1.0, 1.0, 1.0, blur);
}
