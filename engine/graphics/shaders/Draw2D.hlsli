// The built-in 2D programs' shared parts. Both constants sit at offset 0 of constant
// buffer 0: replay writes them there, and a copy saves and restores only those 16
// bytes of each stage.
struct Draw2DPixel {
    float4 pos : SV_Position;
    float4 col : COLOR0;
    float2 uv : TEXCOORD0;
};

// Keeps a pixel whose alpha is at least the threshold; the lowest float keeps all.
cbuffer cbDraw2DPixel : register(b0) {
    float vATest;
};

float4 Draw2DAlphaTest(float4 colour) {
    clip(colour.a - vATest);
    return colour;
}
