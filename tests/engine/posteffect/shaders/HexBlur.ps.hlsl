// A hexagonal-blur pass: the source weighed by the pass's render weight into both
// targets (the functor adds three groups at a third each).
cbuffer cbHex : register(b1) {
    float fWeight;
};
Texture2D texInput : register(t0);
SamplerState smpInput : register(s0);

struct HexPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float4 tap0 : TEXCOORD1;
    float4 tap1 : TEXCOORD2;
    float4 tap2 : TEXCOORD3;
    float4 tap3 : TEXCOORD4;
};

struct HexTargets {
    float4 first : SV_Target0;
    float4 second : SV_Target1;
};

HexTargets main(HexPixel i) {
    const float4 c = texInput.Sample(smpInput, i.uv) * fWeight;
    HexTargets o;
    o.first = c;
    o.second = c;
    return o;
}
