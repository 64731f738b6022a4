// The UI's transform program (file 64, item 1): positions times "mat" (rows 0 and 1
// scale, row 3 the shift in output pixels), then "ScreenSize" as the default program
// does; the vertex alpha is multiplied by the last entry of the last row.
#include "UI.hlsli"

cbuffer cbUITransform : register(b0) {
    float4 ScreenSize;
    float4 mat[4];
};

UIPixelIn main(UIVertex v) {
    const float2 p = v.pos.x * mat[0].xy + v.pos.y * mat[1].xy + mat[3].xy;
    UIPixelIn o;
    o.pos = UIClipPosition(p, v.pos.z, ScreenSize);
    o.col = float4(v.col.rgb, v.col.a * mat[3].w);
    o.uv = v.uv;
    return o;
}
