// The shared sampling vertex program: the unit quad mapped onto the target (moved by
// g_vPosOffset, in clip units of the target), the texture coordinate scaled and offset
// by g_vTexParam (scale in xy, offset in zw) and POSTEFFECT_TAPS offsets added to it,
// two taps a register.
cbuffer cbPostEffectVertex : register(b0) {
    float4 g_vPosOffset;
    float4 g_vTexParam;
#if POSTEFFECT_TAPS > 0
    float4 g_vUVOffsetSampling[(POSTEFFECT_TAPS + 1) / 2];
#endif
};

struct PostEffectVertex {
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
};

// One output a register, each with its own semantic: an array under one semantic
// would give every register the same interface location once translated.
#define POSTEFFECT_REGISTERS ((POSTEFFECT_TAPS + 1) / 2)
struct PostEffectPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
#if POSTEFFECT_REGISTERS > 0
    float4 tap0 : TEXCOORD1;
#endif
#if POSTEFFECT_REGISTERS > 1
    float4 tap1 : TEXCOORD2;
#endif
#if POSTEFFECT_REGISTERS > 2
    float4 tap2 : TEXCOORD3;
#endif
#if POSTEFFECT_REGISTERS > 3
    float4 tap3 : TEXCOORD4;
#endif
#if POSTEFFECT_REGISTERS > 4
    float4 tap4 : TEXCOORD5;
#endif
#if POSTEFFECT_REGISTERS > 5
    float4 tap5 : TEXCOORD6;
#endif
#if POSTEFFECT_REGISTERS > 6
    float4 tap6 : TEXCOORD7;
#endif
#if POSTEFFECT_REGISTERS > 7
    float4 tap7 : TEXCOORD8;
#endif
};

PostEffectPixel main(PostEffectVertex v) {
    PostEffectPixel o;
    o.pos = float4(v.pos.x * 2.0 - 1.0 + g_vPosOffset.x * 2.0, 1.0 - v.pos.y * 2.0 - g_vPosOffset.y * 2.0,
                   v.pos.z, 1.0);
    o.uv = v.uv * g_vTexParam.xy + g_vTexParam.zw;
#if POSTEFFECT_REGISTERS > 0
    o.tap0 = o.uv.xyxy + g_vUVOffsetSampling[0];
#endif
#if POSTEFFECT_REGISTERS > 1
    o.tap1 = o.uv.xyxy + g_vUVOffsetSampling[1];
#endif
#if POSTEFFECT_REGISTERS > 2
    o.tap2 = o.uv.xyxy + g_vUVOffsetSampling[2];
#endif
#if POSTEFFECT_REGISTERS > 3
    o.tap3 = o.uv.xyxy + g_vUVOffsetSampling[3];
#endif
#if POSTEFFECT_REGISTERS > 4
    o.tap4 = o.uv.xyxy + g_vUVOffsetSampling[4];
#endif
#if POSTEFFECT_REGISTERS > 5
    o.tap5 = o.uv.xyxy + g_vUVOffsetSampling[5];
#endif
#if POSTEFFECT_REGISTERS > 6
    o.tap6 = o.uv.xyxy + g_vUVOffsetSampling[6];
#endif
#if POSTEFFECT_REGISTERS > 7
    o.tap7 = o.uv.xyxy + g_vUVOffsetSampling[7];
#endif
    return o;
}
