// Emission of the light kinds from the particles of their main element: "nCreateNum"
// threads, one a main particle from "nStartIndex" on, each emitting by "fProbability"
// into the ring slot the storage's counter gives (the ring overwrites the oldest). A
// new light is the element's template, born and alive, holding its main particle's
// index and a copy of its age.
#include "GpuParticleLight.hlsli"

uint nMaxParticleNum;
uint nCreateNum;
uint nStartIndex;
uint nSourceAddress;
uint nFactoryAddress;
uint nParticleManagerAddress;
uint nRandomNumber;
uint nMaxMainParticleNum;
uint nMainParticleManagerAddress;
uint nCounterOffset;
float fProbability;

#define MAX_PARTICLE_BYTES 4096u

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID, uint thread : SV_GroupIndex) {
    LoadAttributeTable(thread, nParticleManagerAddress);
    LoadMainAttributeTable(thread, nMainParticleManagerAddress);
    const uint n = nMaxParticleNum, mainN = nMaxMainParticleNum;
    const uint counter = nCounterOffset >> 2;
    const bool counted = n != 0u && counter < ParticleWords();
    // Kept below N so that it never wraps.
    if (thread == 0u && counted) ParticleBuffer[counter] = ParticleBuffer[counter] % n;
    GroupMemoryBarrierWithGroupSync();
    if (!counted || mainN == 0u || id.x >= nCreateNum) return;
    uint state = nRandomNumber + id.x;
    state = RandomStep(state) * (id.x + 1u);
    if (!(Random01(state) < fProbability)) return;
    const uint main = (nStartIndex + id.x) % mainN;
    uint slot;
    InterlockedAdd(ParticleBuffer[counter], 1u, slot);
    slot %= n;
    const uint tpl = BlockLink(nParticleManagerAddress + ELEMENT_DRAW_RECORD);
    const uint size = min(BlockWord(tpl), MAX_PARTICLE_BYTES);
    for (uint o = 8u; o < size; o += 4u) StoreParticleWord(n, o, slot, BlockWord(tpl + o));
    StoreParticleWord(n, 4u, slot, (BlockWord(tpl + 4u) & 0xFFFFu) | (7u << 16));
    StoreParticleWord(n, LIGHT_MAIN_INDEX, slot, main);
    StoreParticleWord(n, LIGHT_MAIN_AGE, slot, MainWord(mainN, MainAgeOffset(nMainParticleManagerAddress), main));
    const int own = AttributeOffset(ATTR_AGE_SOURCE);
    if (own >= 0 && MainCarries(ATTR_AGE_SOURCE))
        StoreParticleWord(n, uint(own), slot, MainWord(mainN, uint(s_mainAttributes[ATTR_AGE_SOURCE]), main));
}
