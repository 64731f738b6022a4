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

struct PostEffectPixel {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
#if POSTEFFECT_TAPS > 0
    float4 taps[(POSTEFFECT_TAPS + 1) / 2] : TEXCOORD1;
#endif
};

PostEffectPixel main(PostEffectVertex v) {
    PostEffectPixel o;
    o.pos = float4(v.pos.x * 2.0 - 1.0 + g_vPosOffset.x * 2.0, 1.0 - v.pos.y * 2.0 - g_vPosOffset.y * 2.0,
                   v.pos.z, 1.0);
    o.uv = v.uv * g_vTexParam.xy + g_vTexParam.zw;
#if POSTEFFECT_TAPS > 0
    for (int i = 0; i < (POSTEFFECT_TAPS + 1) / 2; ++i)
        o.taps[i] = o.uv.xyxy + g_vUVOffsetSampling[i];
#endif
    return o;
}
