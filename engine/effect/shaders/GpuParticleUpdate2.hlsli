// Update stage 2 of the sprite and plane kinds: the pattern frame a live particle shows,
// its atlas rectangle written to words 16 to 19 by the pattern's mode as the CPU step
// picks it (time, lifetime, stepped and scrolled modes; mode 0 keeps its rectangle),
// then the element's particle area test.
#define PARTICLE_BUFFER_SLOT u0
#include "GpuParticle.hlsli"
#include "GpuParticleArea.hlsli"

uint nMaxParticleNum;
uint nParticleManagerAddress;

#define PATTERN_MODE 0u
#define PATTERN_RATE 8u
#define PATTERN_FRAME_COUNT 12u
#define PATTERN_FRAMES 16u

// A float index as the CPU truncates it: negative and NaN give 0.
uint TruncIndex(float x) { return x > 0.0 ? (x < 2147483520.0 ? uint(x) : 2147483647u) : 0u; }

float4 FrameRect(uint pattern, uint index, uint frames) {
    return BlockFloat4(pattern + PATTERN_FRAMES + 16u * (index % frames));
}

// C's fmod: the remainder with the dividend's sign.
float FMod(float x, float y) { return x - y * trunc(x / y); }

void StoreRect(uint n, uint i, float4 r) {
    for (uint k = 0u; k < 4u; ++k) StoreParticleFloat(n, SPRITE_RECT + 4u * k, i, r[k]);
}

void ShowPatternFrame(uint n, uint i) {
    const uint pattern = BlockLink(nParticleManagerAddress + ELEMENT_PATTERN);
    if (pattern == 0u) return;
    const uint mode = BlockWord(pattern + PATTERN_MODE);
    const uint frames = BlockWord(pattern + PATTERN_FRAME_COUNT);
    if (frames == 0u) return;
    const float rate = BlockFloat(pattern + PATTERN_RATE);
    const float count = float(frames);
    const float start = float(ParticleWord(n, PATTERN_START, i));
    const float time = ParticleFloat(n, PARTICLE_TIME, i);
    if (mode == 1u) {
        StoreRect(n, i, FrameRect(pattern, TruncIndex(FMod(time * rate + start, count)), frames));
    } else if (mode == 2u) {
        const float life = ParticleFloat(n, PARTICLE_LIFE, i);
        StoreRect(n, i, FrameRect(pattern, TruncIndex(FMod(time * rate / life + start, count)), frames));
    } else if (mode == 3u) {
        const float position = FMod(ParticleFloat(n, PATTERN_POSITION, i) + 1.0, count * rate);
        StoreParticleFloat(n, PATTERN_POSITION, i, position);
        StoreRect(n, i, FrameRect(pattern, TruncIndex(float(TruncIndex(position)) / rate), frames));
    } else if (mode == 4u) {
        const float4 r = FrameRect(pattern, TruncIndex(ParticleFloat(n, PATTERN_POSITION, i)), frames);
        const uint speeds = BlockWord(pattern + PATTERN_RATE);
        const float su = float(int(speeds << 16) >> 16), sv = float(int(speeds) >> 16);
        const float wu = ceil(abs(r.z - r.x)), wv = ceil(abs(r.w - r.y));
        // A frame without extent does not scroll (the remainder by 0 has no value).
        const float du = wu > 0.0 ? FMod(su * time * (1.0 / 1024.0), wu) : 0.0;
        const float dv = wv > 0.0 ? FMod(sv * time * (1.0 / 1024.0), wv) : 0.0;
        StoreRect(n, i, r + float4(du, dv, du, dv));
    }
}

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID, uint thread : SV_GroupIndex) {
    LoadAttributeTable(thread, nParticleManagerAddress);
    const uint n = nMaxParticleNum, i = id.x;
    if (i >= n || !IsAlive(n, i)) return;
    ShowPatternFrame(n, i);
    TestParticleArea(n, i, nParticleManagerAddress, false);
}
