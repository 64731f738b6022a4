// Pixel shader 12 (file 64, item 10): the vertex colour, for every untextured primitive.
#include "Draw2D.hlsli"

float4 main(Draw2DPixel i) : SV_Target {
    return Draw2DAlphaTest(i.col);
}
