// What the ocean programs share: the engine's globals, the ocean shader's parameters
// under their own names, and the clip plane that splits the patches from the far quad.
#include "../../shader/shaders/ShaderGlobals.hlsli"

cbuffer OceanConstants : register(b6) {
    float3 vCameraPos;
    float3 clOceanColorV;
    float3 clOceanColorH;
    float3 clOceanDiffuse;
    float3 vNormalParam;
    float4 mRlW2T[3];
    float3 vRlParam;
    float4 mRrW2T[3];
    float4 vRrParam;
    float2 vD2Z;
    float4 mEffectW2T[3];
    float4 vRrCameraPos;
    float4 vRrCameraDir;
    float4 vHeightMaskUV;
    float fWaterLevel;
    float4 vAlbedoColor;
    float4 vReflectance;
    float fRrRefractiveIndex;
    float fRrTransparency;
    float4 vCameraDirXZ;
    float4 vSurfaceUVScale;
    float2 vSurfaceUVOffset;
    float4 vWaveDirect;
    float4 vWaveParameter;
    float4 vWaveParameter2;
    float4 vWaveFigure;
    float4 vWaveCurveSin;
    float4 vWaveCurveCos;
    float4 vWaveNoiseTextureParam;
    float4 vSurfaceColorScale;
    float2 vWaveParam;
};

cbuffer OceanClip : register(b7) {
    float4 fsgClipPlane[1];
};

struct OceanVertexOut {
    float4 pos : SV_Position;
    float3 world : TEXCOORD0;
    float3 normal : TEXCOORD1;
    float4 rl : TEXCOORD2;   // reflection texture coordinates (x, y, w)
    float4 rr : TEXCOORD3;   // refraction texture coordinates (x, y, w)
    float2 surface : TEXCOORD4;
    float clip : SV_ClipDistance0;
};

// Texture-space position of a world point for a bound three-row matrix: x, y and w.
float3 OceanProject(float4 rows[3], float3 p) {
    const float4 h = float4(p, 1);
    return float3(dot(rows[0], h), dot(rows[1], h), dot(rows[2], h));
}
