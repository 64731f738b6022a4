// The sun's shadow as the stage's environment programs receive it (after
// ShaderGlobals.hlsli): the first shadow map sits after the programs' own textures, at
// slot 4.
Texture2D sShadow : register(t4);
SamplerState smpShadow : register(s4);

// Where `world` falls in the map, before the division by w: the cascades' projection is
// orthographic, so a vertex program may hand it on to be interpolated.
float4 SunShadowCoord(float3 world) { return mul(float4(world, 1.0), mW2S[0]); }

// How much sun reaches the point at map coordinate `s` (SunShadowCoord, through "mW2S"[0],
// the shadow mapper's texture-space matrix): 1 unless the state manager's shadow
// sampling mode is on ("bSM"[0]); then a caster nearer the sun than the point keeps it
// off. Points outside the map are in the sun.
float SunShadowVisibilityAt(float4 s) {
    if (bSM[0] == 0) return 1.0;
    const float3 m = s.xyz / s.w;
    if (any(m.xy < 0.0) || any(m.xy > 1.0) || m.z > 1.0) return 1.0;
    return m.z <= sShadow.SampleLevel(smpShadow, m.xy, 0).x ? 1.0 : 0.0;
}

float SunShadowVisibility(float3 world) { return SunShadowVisibilityAt(SunShadowCoord(world)); }
