// Slot 0: the vertex colour (lines and clear rectangles).
#include "Draw2D.hlsli"

float4 main(Draw2DPixel i) : SV_Target {
    return Draw2DAlphaTest(i.col);
}
