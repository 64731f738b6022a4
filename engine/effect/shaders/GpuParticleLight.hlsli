// What the light kinds' programs share: a light particle follows one particle of its
// main element, whose storage is bound as a second buffer view with its own
// attribute-offset table. Point lights (kind 10) and spot lights (kind 11, SPOT_LIGHT)
// differ in where their fields lie.
//
// The emission and the child update write the light storage at unordered slot 0 and
// read the main storage at view slot 1; the light output (LIGHT_OUTPUT) writes the
// light buffers at unordered slots 0 to 3 and reads both storages, the lights at view
// slot 1 and the main particles at 2.
#ifdef LIGHT_OUTPUT
#define PARTICLE_BUFFER_SLOT u4
#define MAIN_BUFFER_SLOT t2
#else
#define PARTICLE_BUFFER_SLOT u0
#define MAIN_BUFFER_SLOT t1
#endif
#include "GpuParticle.hlsli"

StructuredBuffer<uint> MainParticleBuffer : register(MAIN_BUFFER_SLOT);

// Two u16 fields: the attenuation type in the upper half of the word at 40, the extra
// light attribute in the lower half of the word at 44.
#define LIGHT_TYPE_WORD 40u
#define LIGHT_EXTRA_ATTRIBUTE 44u
#ifdef SPOT_LIGHT
#define LIGHT_DIRECTION 48u
#define LIGHT_COLOUR 64u
#define LIGHT_EXPONENT 76u
#define LIGHT_MAIN_INDEX 80u
#define LIGHT_RANGE 84u
#define LIGHT_FALLOFF 88u
#define LIGHT_INNER 92u
#define LIGHT_OUTER 96u
#define LIGHT_MAIN_AGE 124u
#else
#define LIGHT_COLOUR 48u
#define LIGHT_EXPONENT 60u
#define LIGHT_MAIN_INDEX 64u
#define LIGHT_RANGE 68u
#define LIGHT_FALLOFF 72u
#define LIGHT_MAIN_AGE 92u
#endif
// The light element's tail.
#define LIGHT_FLAGS 528u
#define LIGHT_SELECTORS 532u
// Set at birth, cleared by the first child update: until then the copy of the main
// particle's age is the age itself, not one step behind it.
#define BORN_BIT 0x10000u
#define ELEMENT_KIND 4u
#define ATTR_AGE_SOURCE 4

groupshared int s_mainAttributes[ATTRIBUTE_COUNT];

void LoadMainAttributeTable(uint thread, uint element) {
    for (uint a = thread; a < ATTRIBUTE_COUNT; a += 32u)
        s_mainAttributes[a] = asint(BlockWord(element + ELEMENT_ATTRIBUTES + 4u * a));
    GroupMemoryBarrierWithGroupSync();
}

uint MainWords() {
    uint words, stride;
    MainParticleBuffer.GetDimensions(words, stride);
    return words;
}
uint MainWord(uint n, uint o, uint i) {
    const uint word = (o >> 2) * n + i;
    return word < MainWords() ? MainParticleBuffer[word] : 0u;
}
float MainFloat(uint n, uint o, uint i) { return asfloat(MainWord(n, o, i)); }
bool MainCarries(uint id) { return s_mainAttributes[id] >= 0; }
float MainScalar(uint n, uint id, uint i) { return MainFloat(n, uint(s_mainAttributes[id]), i); }
// The main particle's age: its clock after the draw node, past the plane's matrix for
// a plane main element.
uint MainAgeOffset(uint mainElement) { return BlockWord(mainElement + ELEMENT_KIND) == 2u ? 156u : 108u; }
