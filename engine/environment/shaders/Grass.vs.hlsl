// A grass blade corner: the quad stands at its root facing the eye across the ground, its
// half width along the eye's right and its height up. A blade shrinks away between 80 %
// and all of its fade distance (the fade's sign mirrors it) and between the far clip's
// begin and end, and grows by the far width and height scales between the far scale's
// begin and end. The top corners bend: a steady lean along the wind (g_vAttCache0.xy),
// waving with the phase, and a sway across it (g_vAttCache0.zw) with the oscillation
// phase; g_fAttCache1 spreads the wave over the ground so neighbours move apart. The
// blade's length is kept as it bends.
#include "../../shader/shaders/ShaderGlobals.hlsli"
#include "Grass.hlsli"

GrassPixelInput main(float3 root : POSITION, float fade : BLENDWEIGHT, float3 corner : PSIZE, float3 normal : NORMAL,
                     float3 up : TANGENT, float2 uv : TEXCOORD0, float4 colour : COLOR0) {
    GrassPixelInput o;
    const float2 toBlade = root.xz - g_vEyePosition.xz;
    const float distance = length(toBlade);
    const float2 facing = distance > 0.001 ? toBlade / distance : float2(0.0, 1.0);
    const float2 right = float2(facing.y, -facing.x) * (fade < 0.0 ? -1.0 : 1.0);
    const float reach = abs(fade);
    float size = saturate((reach - distance) / max(reach * 0.2, 0.001));
    size *= saturate((g_fFarClipEnd - distance) / max(g_fFarClipEnd - g_fFarClipBegin, 0.001));
    const float far = saturate((distance - g_fFarScaleBegin) / max(g_fFarScaleEnd - g_fFarScaleBegin, 0.001));
    const float width = corner.x * size * (1.0 + far * g_fWidthScale);
    const float height = corner.y * size * (1.0 + far * g_fHeightScale);

    const float spread = dot(root.xz, float2(0.013, 0.017)) * (1.0 + g_fAttCache1);
    const float wave = sin(g_fPhase + spread);
    const float sway = sin(g_fOscPhase * 1.7 + spread * 1.3);
    const float2 bend = (g_vAttCache0.xy * (0.6 + 0.4 * wave) + g_vAttCache0.zw * 0.15 * sway) * 0.02 * height;
    const float bendLength = min(length(bend), height * 0.9);
    const float2 bent = length(bend) > 0.0001 ? normalize(bend) * bendLength : float2(0.0, 0.0);
    const float rise = sqrt(max(height * height - bendLength * bendLength, 0.0));

    const float3 world = root + float3(right.x, 0.0, right.y) * width + float3(bent.x, rise, bent.y);
    o.pos = mul(float4(world, 1.0), mW2P);
    o.world = world;
    o.uv = uv;
    // Darker at the root, lit from above by the template's normal.
    const float top = corner.y > 0.0 ? 1.0 : 0.0;
    const float light = 0.55 + 0.45 * saturate(normal.y);
    o.shade = float4(colour.rgb * light * lerp(0.6, 1.0, top), colour.a);
    return o;
}
