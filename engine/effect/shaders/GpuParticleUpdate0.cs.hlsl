// Update stage 0 of the sprite kinds: the particle ages by dt and dies at its life
// (life flag 1) or once its alpha byte falls below 2 (life flag 2).
#define PARTICLE_BUFFER_SLOT u0
#include "GpuParticle.hlsli"

uint nMaxParticleNum;
float dt;
uint nParticleManagerAddress;

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    const uint n = nMaxParticleNum, i = id.x;
    if (i >= n || !IsAlive(n, i)) return;
    const uint lifeFlags = BlockWord(nParticleManagerAddress + ELEMENT_LIFE_FLAGS);
    const float age = ParticleFloat(n, SPRITE_TIME, i) + dt;
    StoreParticleFloat(n, SPRITE_TIME, i, age);
    if ((lifeFlags & 1u) != 0u && age * 1.0000119 >= ParticleFloat(n, SPRITE_LIFE, i)) {
        Kill(n, i);
        return;
    }
    if ((lifeFlags & 2u) != 0u && (ParticleWord(n, 48u, i) >> 24) < 2u) Kill(n, i);
}
