// A point light's cube shadow as its receivers read it. The cube holds, per direction
// from the light, the nearest caster's distance scaled by "lit".w ("lit".xyz being minus
// the light's position), as the cube face passes wrote it. 1 where the light reaches the
// point, 0 behind a caster; 1 with no scale (no cube).
//
// The receiver keeps a margin from the distance the cube holds along its direction: the
// distances' precision, and how far its own surface runs away from the light across one
// cube texel (a face's 90 degrees over at most 128 texels), steeper as the surface `n`
// turns from the light, so a caster's lit side never shadows itself. The margin is the
// cube's and the surface's: the screen derivatives of a position rebuilt from the depth
// jump at every edge between a near and a far surface (each grass blade before the
// ground) and would keep a unit's shadow off everything near such an edge.
static const float kCubeTexelSlope = 2.0 / 128.0;

float CubeShadowTerm(TextureCube cube, SamplerState smp, float4 lit, float3 world, float3 n) {
    if (lit.w <= 0.0) return 1.0;
    const float3 v = (world + lit.xyz) * lit.w;
    const float distance = length(v);
    // The mapper draws its face 4 looking down -z and face 5 down +z, which the sampler
    // reads as the +z and -z faces: with z turned the direction reaches the texel drawn
    // for it on every face.
    const float caster = cube.SampleLevel(smp, float3(v.xy, -v.z), 0).x;
    const float reach = min(distance, 1.0);
    const float facing = saturate(dot(n, -v) / max(distance, 1e-6));
    const float slope = min(sqrt(max(1.0 - facing * facing, 0.0)) / max(facing, 0.125), 8.0);
    const float margin = 0.004 + reach * kCubeTexelSlope * (1.0 + slope);
    return reach - margin > caster ? 0.0 : 1.0;
}
