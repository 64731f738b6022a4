// What the game's post-effect programs share: the pass's pixel and the luminance of a
// colour.
struct PfxPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

float PfxLuminance(float3 c) { return dot(c, float3(0.2126, 0.7152, 0.0722)); }

// The pixel of the eight-tap sampling program: two taps a register, along the line the
// functor set for the draw.
struct PfxEightTapPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float4 tap0 : TEXCOORD1;
    float4 tap1 : TEXCOORD2;
    float4 tap2 : TEXCOORD3;
    float4 tap3 : TEXCOORD4;
};

#define PFX_EIGHT_TAPS(i) {i.tap0.xy, i.tap0.zw, i.tap1.xy, i.tap1.zw, i.tap2.xy, i.tap2.zw, i.tap3.xy, i.tap3.zw}
