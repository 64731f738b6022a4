// How much of the sun reaches a point, as a receiver of the sun's cascades reads it (after
// ShaderGlobals.hlsli): the physically based materials and the tessellated hair.
// A receiver's two shadow maps (the sun's cascades) sit right after its one texture stage.
Texture2D sShadow : register(t1);
SamplerState smpShadow : register(s1);
Texture2D sShadow2 : register(t2);
SamplerState smpShadow2 : register(s2);

// How much of directional light 0 (the shadow mapper's light) reaches `world`: 1 unless
// the state manager's shadow sampling mode switched sampling on ("bSM"[0]); then the
// cascade that holds the point ("mW2S"[0] or [1], the mapper's texture-space matrices)
// takes it to its map's coordinates and depth, and a caster nearer than the point keeps
// the light off. The casting pass already pushed the casters' depths back by the mapper's
// bias ("sbias"); that bias (a polygon offset of one unit and a slope of 0.0015) is too
// little for the bodies' round sides, which meet the sun at grazing angles and shadowed
// themselves in stripes, so the compare also lets a point lie kReceiverDepthSlack behind
// the stored depth.
static const float kReceiverDepthSlack = 0.002;
float PbSunVisibility(float3 world) {
    if (bSM[0] == 0) return 1.0;
    const float4 s = mul(float4(world, 1.0), mW2S[0]);
    if (!SunShadowInSecondCascade(s)) {
        const float3 m = s.xyz / s.w;
        return m.z <= sShadow.SampleLevel(smpShadow, m.xy, 0).x + kReceiverDepthSlack ? 1.0 : 0.0;
    }
    const float4 s2 = mul(float4(world, 1.0), mW2S[1]);
    const float3 m = s2.xyz / s2.w;
    // Outside both maps (past the second cascade) the sun reaches the point.
    if (SunShadowOutsideMap(m)) return 1.0;
    return m.z <= sShadow2.SampleLevel(smpShadow2, m.xy, 0).x + kReceiverDepthSlack ? 1.0 : 0.0;
}
