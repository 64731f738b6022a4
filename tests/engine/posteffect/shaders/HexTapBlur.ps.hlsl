// A hexagonal-blur pass that blurs: the eight taps along the pass's direction averaged,
// weighed by the pass's render weight, into both targets.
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
    float4 sum = texInput.Sample(smpInput, i.tap0.xy) + texInput.Sample(smpInput, i.tap0.zw);
    sum += texInput.Sample(smpInput, i.tap1.xy) + texInput.Sample(smpInput, i.tap1.zw);
    sum += texInput.Sample(smpInput, i.tap2.xy) + texInput.Sample(smpInput, i.tap2.zw);
    sum += texInput.Sample(smpInput, i.tap3.xy) + texInput.Sample(smpInput, i.tap3.zw);
    const float4 c = sum * (fWeight / 8.0);
    HexTargets o;
    o.first = c;
    o.second = c;
    return o;
}
