// Update stage 1 of the sprite kinds: an integrating motion moves the particle by the
// sum of its constant forces over its mass; then every live particle is counted.
#define PARTICLE_BUFFER_SLOT u0
#include "GpuParticle.hlsli"

RWStructuredBuffer<uint> ParticleCountBuffer : register(u1);

uint nMaxParticleNum;
float dt;
uint nParticleManagerAddress;

#define MOTION_INTEGRATE 0
#define FORCE_CONSTANT 0
// Longer force lists than the data's are cut here, so a corrupt count cannot spin.
#define MAX_FORCES 16u

float3 ForceSum(uint motion) {
    float3 f = float3(0, 0, 0);
    const uint count = min(BlockWord(motion + 16u), MAX_FORCES);
    for (uint k = 0u; k < count; ++k) {
        const uint force = BlockLink(motion + 20u + 4u * k);
        if (force != 0u && asint(BlockWord(force + 4u)) == FORCE_CONSTANT) f += BlockFloat4(force + 16u).xyz;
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
        if (mass != 0.0) v += ForceSum(motion) * (dt / mass);
        StoreAttributeVector(n, ATTR_VELOCITY, i, v, 0.0);
        const int p = AttributeOffset(ATTR_POSITION);
        if (p >= 0) {
            const float3 at = AttributeVector(n, ATTR_POSITION, i, float3(0, 0, 0)) + v * dt;
            StoreAttributeVector(n, ATTR_POSITION, i, at, ParticleFloat(n, uint(p) + 12u, i));
        }
    }
    InterlockedAdd(ParticleCountBuffer[0], 1u);
}
