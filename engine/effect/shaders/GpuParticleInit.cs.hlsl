// Clears an element's allocation counter and gives every particle slot the prototype's
// first eight words, which leave it dead.
#define PARTICLE_BUFFER_SLOT u0
#include "GpuParticle.hlsli"

uint nMaxParticleNum;
uint nCounterOffset;
uint4 prototype[2];

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    if (id.x == 0u && (nCounterOffset >> 2) < ParticleWords()) ParticleBuffer[nCounterOffset >> 2] = 0u;
    DeviceMemoryBarrierWithGroupSync();
    if (id.x >= nMaxParticleNum) return;
    for (uint k = 0u; k < 8u; ++k) StoreParticleWord(nMaxParticleNum, 4u * k, id.x, prototype[k >> 2][k & 3u]);
}
