// Pixel coordinates from the viewport's top-left corner to clip space:
// fzglViewport = (2 / width, -2 / height, -1, 1).
#include "Draw2D.hlsli"

cbuffer cbDraw2DVertex : register(b0) {
    float4 fzglViewport;
};

struct Draw2DVertex {
    float3 pos : POSITION;
    float4 col : COLOR0;
    float2 uv : TEXCOORD0;
};

Draw2DPixel main(Draw2DVertex v) {
    Draw2DPixel o;
    o.pos = float4(v.pos.x * fzglViewport.x + fzglViewport.z, v.pos.y * fzglViewport.y + fzglViewport.w, v.pos.z, 1);
    o.col = v.col;
    o.uv = v.uv;
    return o;
}
