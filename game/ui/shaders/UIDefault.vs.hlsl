// The UI's vertex program (file 64, item 0): the 2D vertex in pixels of the output to
// clip space through "ScreenSize".
#include "UI.hlsli"

cbuffer cbUIVertex : register(b0) {
    float4 ScreenSize;
};

UIPixelIn main(UIVertex v) {
    UIPixelIn o;
    o.pos = UIClipPosition(v.pos.xy, v.pos.z, ScreenSize);
    o.col = v.col;
    o.uv = v.uv;
    return o;
}
