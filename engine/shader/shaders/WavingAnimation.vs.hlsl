// Vegetation swayed in the vertex stage. With h the vertex's height above its root
// (its local y): the trunk bends along the wind by c h^2 / (2 d^2) + c h^3 / (6 d^3)
// ("waTatt" z and w) times b sin(2 pi (phase)) ("waTatt" y, the trunk period's phase
// "waTatt" x plus the wave set's "waPhs"); the leaves flutter along the texture-space
// axis "waUV" by their amplitude ("waLatt" z) times the sine of their own phase, masked
// by how far the vertex's texture coordinate lies along that axis. The wind is "waWNum".
#include "StandardVertex.hlsli"

cbuffer WavingConstants : register(b6) {
    float4 waTatt;
    float3 waLatt;
    float4 waUV;
    float4 waWNum;
};

cbuffer WaveSet : register(b7) {
    float waPhs;
};

StandardVertexOut main(StandardVertexIn v) {
    StandardVertexOut o = StandardVertex(v);
    const float h = v.pos.y;
    const float bend = waTatt.z * h * h + waTatt.w * h * h * h;
    const float trunk = waTatt.y * sin(6.2831853 * (waTatt.x + waPhs)) * bend;
    const float along = dot(v.uv - waUV.xy, waUV.zw);
    const float leaf = waLatt.z * sin(6.2831853 * (waLatt.x + waPhs)) * saturate(along);
    const float3 world = o.world + waWNum.xyz * (trunk + leaf);
    o.pos = mul(float4(world, 1.0), mW2P);
    o.world = world;
    return o;
}
