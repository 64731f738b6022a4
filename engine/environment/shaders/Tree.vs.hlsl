// A tree vertex. The colour's red is how far up the tree bends (0 at the root, 1 at the
// crown), green marks a leaf card, blue the vertex's place in the leaf layers' cycle.
// The trunk bends along the wind by the bend and the sway (tree_vAttribute1.xy), more the
// higher above the height offset it stands, in hundreds of units scaled by tree_fScale;
// leaves shake by the three layers (tree_vAttribute1.z, tree_vAttribute2.xy) at output
// phases y, z and w; a leaf card's corner (TEXCOORD1) spreads across the plane facing
// along tree_vLeafCardDir. The first palette entry places the tree.
#include "../../shader/shaders/ShaderGlobals.hlsli"
#include "Tree.hlsli"

TreePixelInput main(float3 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0,
                    float2 card : TEXCOORD1, float4 colour : COLOR0) {
    TreePixelInput o;
    const float4 p = float4(position, 1.0);
    float3 world = float3(dot(p, mL2W[0]), dot(p, mL2W[1]), dot(p, mL2W[2]));
    const float3 root = float3(mL2W[0].w, mL2W[1].w, mL2W[2].w);
    const float3 wind = tree_vWindDir.xyz;
    const float scale = tree_fScale * 0.01;

    if (colour.g > 0.5) {
        const float3 view = normalize(tree_vLeafCardDir.xyz + float3(0.0, 0.0001, 0.0));
        const float3 side = normalize(cross(float3(0.0, 1.0, 0.0), view) + float3(0.0001, 0.0, 0.0));
        const float3 rise = cross(view, side);
        world += side * card.x + rise * card.y;
        const float turn = colour.b * 6.2831853;
        const float shake = tree_vAttribute1.z * sin(tree_vPhase.y + turn) +
                            tree_vAttribute2.x * sin(tree_vPhase.z + turn * 2.0) +
                            tree_vAttribute2.y * sin(tree_vPhase.w + turn * 3.0);
        world += (wind * 0.7 + float3(0.0, 0.3, 0.0)) * shake * scale;
    }
    const float height = max(world.y - root.y - tree_fHeightOffset, 0.0) * 0.01;
    const float bend = (tree_vAttribute1.x + tree_vAttribute1.y) * height * height * colour.r * scale * 10.0;
    world += float3(wind.x, 0.0, wind.z) * bend;
    world.y -= abs(bend) * 0.2 * colour.r;

    o.pos = mul(float4(world, 1.0), mW2P);
    o.uv = uv;
    const float light = 0.45 + 0.55 * saturate(dot(normalize(normal), normalize(float3(0.4, 1.0, -0.3))));
    o.shade = float4((colour.g > 0.5 ? float3(0.25, 0.55, 0.2) : float3(0.45, 0.3, 0.18)) * light, 1.0);
    o.leaf = colour.g;
    return o;
}
