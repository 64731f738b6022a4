// Collision with the scene's depth: a live particle whose view depth lies within the
// proxy's thickness behind the depth the scene shows at its place dies (mode 1) or
// bounces off the surface the normal texture gives there (mode 2), losing the
// restitution's share of its speed into the surface and the friction's share along it.
#define PARTICLE_BUFFER_SLOT u0
#include "GpuParticle.hlsli"

Texture2D<float4> texDepth : register(t1);
SamplerState smplDepth : register(s1);
Texture2D<float4> texNormal : register(t2);
SamplerState smplNormal : register(s2);

uint nMaxParticleNum;
float dt;
uint nParticleManagerAddress;
float4x4 matW2V;
float4x4 matV2W; // in the layout; the normal the bounce reads is a world one already
float4x4 matW2C;
float4 vDDot;
float4 vDPort;
uint nDepthFormat;

#define ELEMENT_PROXY 544u
#define PROXY_MODE 4u
#define PROXY_RESTITUTION 8u
#define PROXY_FRICTION 12u
#define PROXY_THICKNESS 32u
#define COLLIDE_KILL 1u
#define COLLIDE_BOUNCE 2u

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID, uint thread : SV_GroupIndex) {
    LoadAttributeTable(thread, nParticleManagerAddress);
    const uint n = nMaxParticleNum, i = id.x;
    if (i >= n || !IsAlive(n, i) || dt < TIME_STEP_THRESHOLD) return;
    const uint proxy = BlockLink(nParticleManagerAddress + ELEMENT_PROXY);
    const int at = AttributeOffset(ATTR_POSITION);
    if (proxy == 0u || at < 0) return;
    const float3 p = AttributeVector(n, ATTR_POSITION, i, float3(0, 0, 0));
    const float4 clip = mul(float4(p, 1.0), matW2C);
    // Behind the eye or on its plane there is no place on the depth texture.
    if (!(clip.w > 0.0)) return;
    const float2 uv = float2((vDPort.x * clip.x + vDPort.y * clip.w) / clip.w, (vDPort.z * clip.y + vDPort.w * clip.w) / clip.w);
    float4 texel = texDepth.SampleLevel(smplDepth, uv, 0.0);
    if ((nDepthFormat & 1u) != 0u) texel.w = 1.0;
    else texel.x = 1.0;
    const float decoded = dot(texel, vDDot);
    if (nDepthFormat < 5u && decoded == 0.0) return;
    const float scene = nDepthFormat >= 5u ? -decoded : -1.0 / decoded;
    const float depth = mul(float4(p, 1.0), matW2V).z;
    const float thickness = BlockFloat(proxy + PROXY_THICKNESS);
    if (!(scene - thickness < depth && depth < scene)) return;
    const uint mode = BlockWord(proxy + PROXY_MODE);
    if (mode == COLLIDE_KILL) {
        Kill(n, i);
        return;
    }
    if (mode != COLLIDE_BOUNCE) return;
    // The normal texture is the renderer's G-buffer normal layer: the world normal kept as
    // n / 2 + 1/2 in three channels, all 0 where no surface wrote the pixel. Read as a view
    // normal from two channels it would turn every surface the camera does not face
    // (the ground seen from above) into another one; without a surface there is nothing
    // to bounce off.
    const float3 packed = texNormal.SampleLevel(smplNormal, uv, 0.0).xyz;
    const float3 unpacked = packed * 2.0 - 1.0;
    if (!(dot(packed, packed) > 0.0) || !(dot(unpacked, unpacked) > TIME_STEP_THRESHOLD)) return;
    const float3 normal = normalize(unpacked);
    float3 v = AttributeVector(n, ATTR_VELOCITY, i, float3(0, 0, 0));
    const float vn = dot(v, normal);
    if (vn > 0.0) return;
    const float restitution = BlockFloat(proxy + PROXY_RESTITUTION), friction = BlockFloat(proxy + PROXY_FRICTION);
    v = v - friction * (v - vn * normal) - vn * (restitution + 1.0) * normal;
    StoreAttributeVector(n, ATTR_VELOCITY, i, v, 0.0);
    StoreAttributeVector(n, ATTR_POSITION, i, p - vn * normal * dt, ParticleFloat(n, uint(at) + 12u, i));
}
