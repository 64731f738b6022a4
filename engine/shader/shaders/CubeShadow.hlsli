// A point light's cube shadow as its receivers read it. The cube holds, per direction
// from the light, the nearest caster's distance scaled by "lit".w ("lit".xyz being minus
// the light's position), as the cube face passes wrote it. `spread` is how far the
// receiving point moves across its pixel (the length of its world position's fwidth,
// taken by the caller where derivatives are defined): the margin grows with it, so a
// receiver never shadows itself. 1 where the light reaches the point, 0 behind a caster;
// 1 with no scale (no cube).
float CubeShadowTerm(TextureCube cube, SamplerState smp, float4 lit, float3 world, float spread) {
    if (lit.w <= 0.0) return 1.0;
    const float3 v = (world + lit.xyz) * lit.w;
    const float distance = length(v);
    // The mapper draws its face 4 looking down -z and face 5 down +z, which the sampler
    // reads as the +z and -z faces: with z turned the direction reaches the texel drawn
    // for it on every face.
    const float caster = cube.SampleLevel(smp, float3(v.xy, -v.z), 0).x;
    const float margin = 0.004 + 4.0 * spread * lit.w;
    return min(distance, 1.0) - margin > caster ? 0.0 : 1.0;
}
