// A grass blade in the three reflective shadow maps the light propagation volumes inject,
// all three written at once, cut at the atlas's alpha one half as the view pass cuts it:
// the flux (target 0), the colour lit by directional light 0, the maps' light, as the
// maps' other casters are lit (black without a light: the set's filler colour); the
// normal (target 1), the ground's, straight up, as n / 2 + 1/2 (a blade sends on the light
// of the field it stands in); the colour (target 2), the atlas shaded by the vertex, the
// G-buffer writer's albedo. The vertex program is the view pass's: the blades bend and
// face as the view sees them.
#include "../../shader/shaders/ShaderGlobals.hlsli"
#include "Grass.hlsli"

Texture2D<float4> tGrassAtlas : register(t0);
SamplerState smpGrassAtlas : register(s0);

struct GrassReflectiveShadowMapOut {
    float4 flux : SV_Target0;
    float4 normal : SV_Target1;
    float4 colour : SV_Target2;
};

GrassReflectiveShadowMapOut main(GrassPixelInput i) {
    const float4 texel = tGrassAtlas.Sample(smpGrassAtlas, i.uv);
    clip(texel.a - 0.5);
    const float3 up = float3(0.0, 1.0, 0.0);
    const float3 albedo = texel.rgb * i.shade.rgb;
    GrassReflectiveShadowMapOut o;
    o.flux = float4(albedo * litCol[0].rgb * max(dot(up, -litDir[0].xyz), 0.0), 1.0);
    o.normal = float4(up * 0.5 + 0.5, 1.0);
    o.colour = float4(albedo, 1.0);
    return o;
}
