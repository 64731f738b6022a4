// The frame test's pixels: the material's diffuse colour, unlit, so that each model
// keeps one colour the reference image can predict.
#include "ShaderGlobals.hlsli"

float4 main() : SV_Target {
    return float4(cDiff.rgb, 1.0);
}
