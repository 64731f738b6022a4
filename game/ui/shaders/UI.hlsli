// The UI vertex programs' shared parts: the built-in 24-byte 2D vertex in output
// pixels, and what they hand the pixel shaders (the engine's Draw2DPixel layout).
struct UIVertex {
    float3 pos : POSITION;
    float4 col : COLOR0;
    float2 uv : TEXCOORD0;
};

struct UIPixelIn {
    float4 pos : SV_Position;
    float4 col : COLOR0;
    float2 uv : TEXCOORD0;
};

// Output pixels to clip space: ScreenSize = (2 / width, -2 / height, -1, 1).
float4 UIClipPosition(float2 p, float z, float4 screenSize) {
    return float4(p.x * screenSize.x + screenSize.z, p.y * screenSize.y + screenSize.w, z, 1);
}
