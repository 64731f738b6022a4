// What every GPU particle program shares: the effect block as a raw buffer, the word
// planes of the particle storage, the element's attribute offsets in group-shared
// memory and the programs' own random numbers. Every address is tested against the
// buffer it reads or writes, so data that points past a buffer reads 0 and writes
// nothing on any driver.
//
// A program defines PARTICLE_BUFFER_SLOT (its unordered slot of the particle storage)
// before including this.

// Structured views of words: their element counts are counts of words on every path,
// which the bounds below compare with.
StructuredBuffer<uint> EffectObjectBuffer : register(t0);
RWStructuredBuffer<uint> ParticleBuffer : register(PARTICLE_BUFFER_SLOT);

// The attribute ids the programs read.
#define ATTR_WORLD_MATRIX 5
#define ATTR_WORLD_SPAWN 6
#define ATTR_ROTATION_FRAME 7
#define ATTR_POSITION 9
#define ATTR_VELOCITY 10
#define ATTR_MASS 28
#define ATTRIBUTE_COUNT 76

// The pattern state (start frame, position, lifetime, time) follows the draw node:
// at byte 96 for the sprite kinds (0 and 1), past the plane's matrix at byte 144 for
// the plane (kind 2), whose programs define PLANE_PARTICLES. The draw node from byte 32
// on: header, colour, size, angle, frame rectangle, then the sprite's position or the
// plane's four matrix rows.
#ifdef PLANE_PARTICLES
#define PATTERN_STATE 144u
#else
#define PATTERN_STATE 96u
#endif
#define PATTERN_START PATTERN_STATE
#define PATTERN_POSITION (PATTERN_STATE + 4u)
#define PARTICLE_LIFE (PATTERN_STATE + 8u)
#define PARTICLE_TIME (PATTERN_STATE + 12u)
#define SPRITE_COLOUR 48u
#define SPRITE_WIDTH 52u
#define SPRITE_HEIGHT 56u
#define SPRITE_ANGLE 60u
#define SPRITE_RECT 64u
#define SPRITE_POSITION 80u

// Element record fields.
#define ELEMENT_DRAW_RECORD 20
#define ELEMENT_PROGRAM 28
#define ELEMENT_ATTRIBUTES 32
#define ELEMENT_PATTERN 512
#define ELEMENT_MOTION 516
#define ELEMENT_LIFE_FLAGS 528

#define ALIVE_BIT 0x40000u
#define TIME_STEP_THRESHOLD 0.000011920929

groupshared int s_attributes[ATTRIBUTE_COUNT];

uint BlockWord(uint address) {
    uint words, stride;
    EffectObjectBuffer.GetDimensions(words, stride);
    return (address >> 2) < words ? EffectObjectBuffer[address >> 2] : 0u;
}
float BlockFloat(uint address) { return asfloat(BlockWord(address)); }
float4 BlockFloat4(uint address) {
    return float4(BlockFloat(address), BlockFloat(address + 4u), BlockFloat(address + 8u), BlockFloat(address + 12u));
}
// A self-relative offset: the target's address, or 0 when the field holds 0.
uint BlockLink(uint field) {
    const int offset = asint(BlockWord(field));
    return offset == 0 ? 0u : uint(int(field) + offset);
}

// The element's attribute-offset table, by every thread of the group before any reads it.
void LoadAttributeTable(uint thread, uint element) {
    for (uint a = thread; a < ATTRIBUTE_COUNT; a += 32u) s_attributes[a] = asint(BlockWord(element + ELEMENT_ATTRIBUTES + 4u * a));
    GroupMemoryBarrierWithGroupSync();
}
int AttributeOffset(uint id) { return s_attributes[id]; }

uint ParticleWords() {
    uint words, stride;
    ParticleBuffer.GetDimensions(words, stride);
    return words;
}
// Word at byte o of particle i: o x N + 4i. Offsets are below the particle size, which
// the load check keeps with N far under 2^32 / size.
uint ParticleWord(uint n, uint o, uint i) {
    const uint word = (o >> 2) * n + i;
    return word < ParticleWords() ? ParticleBuffer[word] : 0u;
}
void StoreParticleWord(uint n, uint o, uint i, uint value) {
    const uint word = (o >> 2) * n + i;
    if (word < ParticleWords()) ParticleBuffer[word] = value;
}
float ParticleFloat(uint n, uint o, uint i) { return asfloat(ParticleWord(n, o, i)); }
void StoreParticleFloat(uint n, uint o, uint i, float v) { StoreParticleWord(n, o, i, asuint(v)); }
bool IsAlive(uint n, uint i) { return (ParticleWord(n, 4u, i) & ALIVE_BIT) != 0u; }
void Kill(uint n, uint i) { StoreParticleWord(n, 4u, i, ParticleWord(n, 4u, i) & ~ALIVE_BIT); }

float3 AttributeVector(uint n, uint id, uint i, float3 otherwise) {
    const int o = AttributeOffset(id);
    if (o < 0) return otherwise;
    return float3(ParticleFloat(n, uint(o), i), ParticleFloat(n, uint(o) + 4u, i), ParticleFloat(n, uint(o) + 8u, i));
}
void StoreAttributeVector(uint n, uint id, uint i, float3 v, float w) {
    const int o = AttributeOffset(id);
    if (o < 0) return;
    StoreParticleFloat(n, uint(o), i, v.x);
    StoreParticleFloat(n, uint(o) + 4u, i, v.y);
    StoreParticleFloat(n, uint(o) + 8u, i, v.z);
    StoreParticleFloat(n, uint(o) + 12u, i, w);
}
// Sixteen words, row by row (row 3 the translation), as the CPU stores a matrix.
void StoreAttributeMatrix(uint n, uint id, uint i, float4x4 m) {
    const int o = AttributeOffset(id);
    if (o < 0) return;
    for (uint r = 0u; r < 4u; ++r)
        for (uint c = 0u; c < 4u; ++c) StoreParticleFloat(n, uint(o) + 16u * r + 4u * c, i, m[r][c]);
}
float AttributeScalar(uint n, uint id, uint i, float otherwise) {
    const int o = AttributeOffset(id);
    return o < 0 ? otherwise : ParticleFloat(n, uint(o), i);
}

// x' = 214013 x + 2531011; the value is bits 16 to 30.
uint RandomStep(inout uint state) {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFFu;
}
float Random01(inout uint state) { return float(RandomStep(state)) / 32767.0; }
float RandomSigned(inout uint state) { return float(RandomStep(state)) * 2.0 / 32767.0 - 1.0; }
