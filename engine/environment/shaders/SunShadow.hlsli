// The sun's shadow as the stage's environment programs receive it (after
// ShaderGlobals.hlsli): the two cascades' maps sit after the programs' own textures, at
// slots 4 and 5.
Texture2D sShadow : register(t4);
SamplerState smpShadow : register(s4);
Texture2D sShadow2 : register(t5);
SamplerState smpShadow2 : register(s5);

// Where `world` falls in the first cascade's map, before the division by w: the cascades'
// projection is orthographic, so a vertex program may hand it on to be interpolated.
float4 SunShadowCoord(float3 world) { return mul(float4(world, 1.0), mW2S[0]); }

// How much sun reaches `world`, whose first cascade coordinate is `s` (SunShadowCoord):
// 1 unless the state manager's shadow sampling mode is on ("bSM"[0]); then the cascade
// that holds the point ("mW2S"[0] or [1], the mapper's texture-space matrices) takes it to
// its map, and a caster nearer the sun than the point keeps it off. Points outside both
// maps are in the sun.
float SunShadowVisibilityAt(float4 s, float3 world) {
    if (bSM[0] == 0) return 1.0;
    if (!SunShadowInSecondCascade(s)) {
        const float3 m = s.xyz / s.w;
        return m.z <= sShadow.SampleLevel(smpShadow, m.xy, 0).x ? 1.0 : 0.0;
    }
    const float4 s2 = mul(float4(world, 1.0), mW2S[1]);
    const float3 m = s2.xyz / s2.w;
    if (SunShadowOutsideMap(m)) return 1.0;
    return m.z <= sShadow2.SampleLevel(smpShadow2, m.xy, 0).x ? 1.0 : 0.0;
}

float SunShadowVisibility(float3 world) { return SunShadowVisibilityAt(SunShadowCoord(world), world); }
