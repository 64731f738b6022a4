// The vertex pass of the plane (kind 2): the quad lies along the first two rows of the
// particle's matrix about its fourth, turned about its second axis towards the camera
// (draw flag bit 0) or by the camera's rotation (bit 6), culled by its projected
// extents, as the CPU's oriented quads are.
#define PLANE_PARTICLES
#define PARTICLE_BUFFER_SLOT u1
#include "GpuParticle.hlsli"

uint nMaxParticleNum;
uint nIndirectOffset;
float4x4 matW2C;
float4x4 matLookAt;

#define PLANE_AXES 80u
#define DRAW_AXIS_BILLBOARD 0x01u
#define DRAW_CAMERA_ROTATION 0x40u

uint ToByte(float t) { return t > 0.0 ? (t >= 255.0 ? 255u : uint(t)) : 0u; }
uint EncodeScaled(float3 d, float s) {
    return (ToByte(d.x * s + 127.5) << 16) | (ToByte(d.y * s + 127.5) << 8) | ToByte(d.z * s + 127.5);
}
float3 Unit(float3 a) {
    const float l = length(a);
    return l > 0.0 ? a / l : a;
}

// The oriented quads' fills: the plain colour words, and the normal facing the camera
// for the lit types 2 and 5; the other types' fills are not carried (both words 0).
uint2 FillWords(uint type, uint colour, uint value, uint c, uint facing) {
    if (type <= 8u && type != 2u && type != 3u && type != 5u) return uint2(colour, value << 24);
    if (type == 2u || type == 5u) return uint2(colour, (value << 24) | facing);
    return uint2(0u, 0u);
}

#include "GpuParticleVertex.hlsli"

float3 Row(uint n, uint i, uint r) {
    const uint o = PLANE_AXES + 16u * r;
    return float3(ParticleFloat(n, o, i), ParticleFloat(n, o + 4u, i), ParticleFloat(n, o + 8u, i));
}

// Inside when the centre's clip point lies within the frustum widened by the quad's
// projected half extents (the CPU's plane test, every comparison strict).
bool PlaneInView(float3 centre, float3 x, float3 y, float hw, float hh) {
    const float4 c = mul(float4(centre, 1.0), matW2C);
    const float4 e = abs(mul(float4(x, 0.0), matW2C) * hw) + abs(mul(float4(y, 0.0), matW2C)) * hh;
    const float w = abs(c.w) + e.w;
    return c.z + e.z > -abs(c.w - e.w) && w > c.z - e.z && -(e.x + w) < c.x && c.x < e.x + w && -(e.y + w) < c.y &&
           c.y < e.y + w;
}

[numthreads(32, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    const uint n = nMaxParticleNum, i = id.x;
    if (i >= n || !IsAlive(n, i)) return;
    float3 x = Row(n, i, 0u), y = Row(n, i, 1u), z = Row(n, i, 2u);
    const float3 centre = Row(n, i, 3u);
    const float hw = ParticleFloat(n, SPRITE_WIDTH, i) * 0.5, hh = ParticleFloat(n, SPRITE_HEIGHT, i) * 0.5;
    if (!PlaneInView(centre, x, y, hw, hh)) return;
    const uint flags = (ParticleWord(n, 32u, i) >> 16) & (DRAW_AXIS_BILLBOARD | DRAW_CAMERA_ROTATION);
    // Both orientation bits: the CPU draws nothing.
    if (flags == (DRAW_AXIS_BILLBOARD | DRAW_CAMERA_ROTATION)) return;
    const float3 eye = matLookAt[3].xyz;
    if (flags == DRAW_AXIS_BILLBOARD) {
        const float3 turned = cross(y, eye - centre);
        const float tt = dot(turned, turned);
        if (tt >= TIME_STEP_THRESHOLD) x = turned * (length(x) / sqrt(tt));
        const float3 normal = cross(x, y);
        const float nl = length(normal);
        if (nl > 0.0) z = normal * (length(z) / nl);
    } else if (flags == DRAW_CAMERA_ROTATION) {
        const float3x3 axes = float3x3(x, y, z);
        x = axes[0].x * matLookAt[0].xyz + axes[0].y * matLookAt[1].xyz + axes[0].z * matLookAt[2].xyz;
        y = axes[1].x * matLookAt[0].xyz + axes[1].y * matLookAt[1].xyz + axes[1].z * matLookAt[2].xyz;
        z = axes[2].x * matLookAt[0].xyz + axes[2].y * matLookAt[1].xyz + axes[2].z * matLookAt[2].xyz;
    }
    const float3 normal = Unit(z);
    const float side = dot(eye - centre, normal) >= 0.0 ? 127.5 : -127.5;
    ExpandQuad(n, i, nIndirectOffset, centre, x * hw, y * hh, EncodeScaled(normal, side));
}
