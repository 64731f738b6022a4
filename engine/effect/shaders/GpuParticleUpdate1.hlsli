// Update stage 1 of the sprite and plane kinds: an integrating motion moves the particle
// by the sum of its forces over its mass; then every live particle is counted.
#define PARTICLE_BUFFER_SLOT u0
#include "GpuParticle.hlsli"

RWStructuredBuffer<uint> ParticleCountBuffer : register(u1);

uint nMaxParticleNum;
float dt;
uint nParticleManagerAddress;

#define MOTION_INTEGRATE 0
#define FORCE_GRAVITY 0
#define FORCE_CONSTANT 1
#define FORCE_LINEAR_DRAG 2
#define FORCE_STABLE_DRAG 10
#define FORCE_SPEED_DRAG 12
#define FORCE_AXIS_DRAG 14
#define ATTR_DRAG 29
// Longer force lists than the data's are cut here, so a corrupt count cannot spin.
#define MAX_FORCES 16u

float3 AttributeRow(uint n, uint id, uint i, uint r) {
    const int o = AttributeOffset(id);
    if (o < 0) return float3(0, 0, 0);
    const uint at = uint(o) + 16u * r;
    return float3(ParticleFloat(n, at, i), ParticleFloat(n, at + 4u, i), ParticleFloat(n, at + 8u, i));
}

// Drag along each axis of the particle's frame, each axis's implicit step by its own
// coefficient.
float3 AxisDrag(uint n, uint i, uint force, float3 v, float mass, float drag) {
    const float3 local = float3(dot(v, float3(AttributeRow(n, 8, i, 0u).x, AttributeRow(n, 8, i, 1u).x, AttributeRow(n, 8, i, 2u).x)),
                                dot(v, float3(AttributeRow(n, 8, i, 0u).y, AttributeRow(n, 8, i, 1u).y, AttributeRow(n, 8, i, 2u).y)),
                                dot(v, float3(AttributeRow(n, 8, i, 0u).z, AttributeRow(n, 8, i, 1u).z, AttributeRow(n, 8, i, 2u).z)));
    const float damping = mass / (dt * drag);
    const float3 b = BlockFloat4(force + 16u).xyz;
    const float3 u = local * b / (b + damping);
    return -(mass / dt) * (u.x * AttributeRow(n, 7, i, 0u) + u.y * AttributeRow(n, 7, i, 1u) + u.z * AttributeRow(n, 7, i, 2u));
}

// The forces the programs carry, as the CPU's: gravity (times the mass), a constant
// force, and the linear, stable, speed and per-axis drags; the field, noise and
// expression forces add nothing yet.
float3 ForceSum(uint n, uint i, uint motion, float3 v, float mass) {
    float3 f = float3(0, 0, 0);
    const float drag = AttributeScalar(n, ATTR_DRAG, i, 0.0);
    const uint count = min(BlockWord(motion + 16u), MAX_FORCES);
    for (uint k = 0u; k < count; ++k) {
        const uint force = BlockLink(motion + 20u + 4u * k);
        if (force == 0u) continue;
        const int kind = asint(BlockWord(force + 4u));
        if (kind == FORCE_GRAVITY) {
            f += mass * BlockFloat4(force + 16u).xyz;
        } else if (kind == FORCE_CONSTANT) {
            f += BlockFloat4(force + 16u).xyz;
        } else if (kind == FORCE_LINEAR_DRAG) {
            f -= drag * v;
        } else if (kind == FORCE_STABLE_DRAG) {
            f -= v * (drag * mass / (drag * dt + mass));
        } else if (kind == FORCE_SPEED_DRAG) {
            const float b = BlockFloat(force + 16u);
            const float r = (length(v) + b) * drag;
            f -= v * (r * mass / (b * mass + r * dt));
        } else if (kind == FORCE_AXIS_DRAG) {
            f += AxisDrag(n, i, force, v, mass, drag);
        }
    }
    return f;
}

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID, uint thread : SV_GroupIndex) {
    LoadAttributeTable(thread, nParticleManagerAddress);
    const uint n = nMaxParticleNum, i = id.x;
    if (i >= n || !IsAlive(n, i)) return;
    const uint motion = BlockLink(nParticleManagerAddress + ELEMENT_MOTION);
    if (motion != 0u && dt >= TIME_STEP_THRESHOLD && asint(BlockWord(motion + 4u)) == MOTION_INTEGRATE) {
        float3 v = AttributeVector(n, ATTR_VELOCITY, i, float3(0, 0, 0));
        const float mass = AttributeScalar(n, ATTR_MASS, i, 1.0);
        if (mass != 0.0) v += ForceSum(n, i, motion, v, mass) * (dt / mass);
        StoreAttributeVector(n, ATTR_VELOCITY, i, v, 0.0);
        const int p = AttributeOffset(ATTR_POSITION);
        if (p >= 0) {
            const float3 at = AttributeVector(n, ATTR_POSITION, i, float3(0, 0, 0)) + v * dt;
            StoreAttributeVector(n, ATTR_POSITION, i, at, ParticleFloat(n, uint(p) + 12u, i));
        }
    }
    InterlockedAdd(ParticleCountBuffer[0], 1u);
}
