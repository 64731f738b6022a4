// The motion pass's vertices: the model placed by this frame's palette and camera, and
// by the previous frame's palette ("mPrevL2W", three rows a bone) and camera
// ("mPrevW2P"), rigid or over up to four weighted bones.
#include "ShaderGlobals.hlsli"

cbuffer MotionBlurConstants : register(b6) {
    float4 mPrevL2W[96];
    row_major float4x4 mPrevW2P;
};

struct MotionVertexIn {
    float3 pos : POSITION;
    float4 weights : BLENDWEIGHT;
    uint4 bones : BLENDINDICES; // the models' four-byte unsigned slots
};

struct MotionVertexOut {
    float4 pos : SV_Position;
    float4 now : TEXCOORD0;
    float4 before : TEXCOORD1;
};

float3 Rows(float4 r0, float4 r1, float4 r2, float4 p) { return float3(dot(p, r0), dot(p, r1), dot(p, r2)); }

MotionVertexOut main(MotionVertexIn v) {
    const float4 p = float4(v.pos, 1.0);
    float3 now = Rows(mL2W[0], mL2W[1], mL2W[2], p);
    float3 before = Rows(mPrevL2W[0], mPrevL2W[1], mPrevL2W[2], p);
    if (bSkin[0] + bSkin[1] + bSkin[2] != 0) {
        now = float3(0, 0, 0);
        before = float3(0, 0, 0);
        for (int k = 0; k < nBLoop && k < 4; ++k) {
            const int b = int(v.bones[k]);
            now += v.weights[k] * Rows(mL2W[3 * b], mL2W[3 * b + 1], mL2W[3 * b + 2], p);
            before += v.weights[k] * Rows(mPrevL2W[3 * b], mPrevL2W[3 * b + 1], mPrevL2W[3 * b + 2], p);
        }
    }
    MotionVertexOut o;
    o.pos = mul(float4(now, 1.0), mW2P);
    o.now = o.pos;
    o.before = mul(float4(before, 1.0), mPrevW2P);
    return o;
}
