// The constant-colour shader's pixel program: the material's diffuse colour as it is,
// with no light, texture or fog on it.
#include "ShaderGlobals.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target {
    return cDiff;
}
