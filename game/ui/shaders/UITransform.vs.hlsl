// The UI's transform program (file 64, item 1): positions times "mat" (rows 0 and 1
// scale, row 3 the shift in output pixels), then "ScreenSize" as the default program
// does; the vertex alpha is multiplied by the last entry of the last row.
cbuffer cbUITransform : register(b0) {
    float4 ScreenSize;
    float4 mat[4];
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
    const float2 p = v.pos.x * mat[0].xy + v.pos.y * mat[1].xy + mat[3].xy;
    UIPixelIn o;
    o.pos = float4(p.x * ScreenSize.x + ScreenSize.z, p.y * ScreenSize.y + ScreenSize.w, v.pos.z, 1);
    o.col = float4(v.col.rgb, v.col.a * mat[3].w);
    o.uv = v.uv;
    return o;
}
