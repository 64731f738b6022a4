// A tree pixel: bark as shaded, a leaf card cut to the disc of its texture coordinates.
#include "Tree.hlsli"

float4 main(TreePixelInput i) : SV_Target {
    if (i.leaf > 0.5) {
        const float2 d = i.uv * 2.0 - 1.0;
        clip(1.0 - dot(d, d));
    }
    return float4(i.shade.rgb, 1.0);
}
