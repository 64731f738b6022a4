// The UI's vertex program (file 64, item 0): the 24-byte 2D vertex in pixels of the
// output to clip space through "ScreenSize" = (2 / width, -2 / height, -1, 1).
cbuffer cbUIVertex : register(b0) {
    float4 ScreenSize;
};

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

UIPixelIn main(UIVertex v) {
    UIPixelIn o;
    o.pos = float4(v.pos.x * ScreenSize.x + ScreenSize.z, v.pos.y * ScreenSize.y + ScreenSize.w, v.pos.z, 1);
    o.col = v.col;
    o.uv = v.uv;
    return o;
}
