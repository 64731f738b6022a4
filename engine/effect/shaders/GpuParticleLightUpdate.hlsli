// The child update of the light kinds: a light dies with its main particle, and when
// that particle's slot was taken by another (its age is not the light's copy advanced
// by dt; at the first update after birth, the copy itself); otherwise the copy follows.
#include "GpuParticleLight.hlsli"

uint nMaxParticleNum;
float dt;
uint nParticleManagerAddress;
uint nMaxMainParticleNum;
uint nMainParticleManagerAddress;

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    const uint n = nMaxParticleNum, mainN = nMaxMainParticleNum, i = id.x;
    if (i >= n || !IsAlive(n, i)) return;
    const uint main = ParticleWord(n, LIGHT_MAIN_INDEX, i);
    const uint flags = ParticleWord(n, 4u, i);
    if (main >= mainN || (MainWord(mainN, 4u, main) & ALIVE_BIT) == 0u) {
        Kill(n, i);
        return;
    }
    const float age = MainFloat(mainN, MainAgeOffset(nMainParticleManagerAddress), main);
    const float copy = ParticleFloat(n, LIGHT_MAIN_AGE, i);
    const float expected = (flags & BORN_BIT) != 0u ? copy : copy + dt;
    if (age != expected) {
        Kill(n, i);
        return;
    }
    StoreParticleFloat(n, LIGHT_MAIN_AGE, i, age);
    StoreParticleWord(n, 4u, i, flags & ~BORN_BIT);
}
