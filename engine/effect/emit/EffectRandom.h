#pragma once
// The effect engine's own random numbers (separate from the game's) and the lattice
// noise filled from them. One generator serves the whole process; every draw on it
// happens inside one lock, so the sequence a caller sees depends on who else draws.
// An effect container draws from a sequence of its own instead while it works (see
// CEffectRandomScope): the four effect channels step their effects side by side, and
// from the shared generator which effect took which number would follow the threads'
// timing, so the same play would draw different sparks from run to run.
#include <cstdint>

namespace plat {
class CriticalSection;
}

namespace fzgl {

class CDX11CriticalSection;

// state = state x 69069 + 1, value (state >> 16) / 65535: both 0 and 1 can occur.
float EffectRandomStep(std::uint32_t* state);
float EffectRandom01();
// One locked draw as the integer state >> 16 (0..65535).
std::uint32_t EffectRandomInteger();
// One locked draw mapped to [-1, 1].
float EffectRandomSigned();
void SeedEffectRandom(std::uint32_t seed);
// A seed for a private sequence: one step of the calling thread's current sequence
// (the shared generator's, locked, where none is installed), answered whole.
std::uint32_t EffectRandomSeed();

// While alive, the calling thread's draws (EffectRandom01, EffectRandomInteger,
// EffectRandomSigned, EffectRandomSeed) step `state` without a lock, in place of the
// shared generator; the sequence installed before comes back at its end. The owner of
// `state` keeps it to one thread at a time. Null installs the shared generator.
class CEffectRandomScope {
public:
    explicit CEffectRandomScope(std::uint32_t* state);
    ~CEffectRandomScope();
    CEffectRandomScope(const CEffectRandomScope&) = delete;
    CEffectRandomScope& operator=(const CEffectRandomScope&) = delete;

private:
    std::uint32_t* m_previous;
};
std::uint32_t EffectRandomStateForTest();

// The shared lock object: made on first acquisition, one reference per effect system.
// Answers the reference count after the change; null context gives 0 on release.
std::uint32_t AcquireEffectRandomContext();
// The generator's re-entrant lock: the context's section, or a process-wide one
// before any context exists.
plat::CriticalSection& EffectRandomLock();
std::int32_t ReleaseEffectRandomContext();

extern const std::uint32_t NoisePermutation[256];
extern float NoiseValueTable[256];
extern float NoiseVectorTable[256][4];

// Each table is filled at most once per process; a later seeding changes nothing.
void BuildNoiseValueTable();
void SeedNoiseValueTable(std::uint32_t seed);
void BuildNoiseVectorTable();
void SeedNoiseVectorTable(std::uint32_t seed);
bool IsNoiseValueTableBuilt();
bool IsNoiseVectorTableBuilt();

std::uint32_t NoiseHash1(std::uint32_t a);
std::uint32_t NoiseHash2(std::uint32_t a, std::uint32_t b);
std::uint32_t NoiseHash3(std::uint32_t a, std::uint32_t b, std::uint32_t c);
std::uint32_t NoiseHashN(const std::uint32_t* indices, std::uint32_t n);
float SmoothLerp(float a, float b, float t);
// Answers floor(x) and leaves the fraction in x (saturated for values past int range).
std::int32_t SplitFloor(float* x);

// The lattice has 16 cells per unit; the tables must have been built.
float Noise1D(float x);
float SignedNoise1D(float x);
void VectorNoise1D(float* out, float x, std::uint32_t offset);
void FractalVectorNoise1D(float* out, float x, std::uint32_t octaves, std::uint32_t offset);
// dims 1..4; corners blended with linear weights.
void VectorNoiseND(float* out, const float* coords, std::uint32_t dims);
void FractalVectorNoiseND(float* out, const float* coords, float amplitude, std::uint32_t octaves, std::uint32_t dims);

float CubeRootPolynomial(float m);
float CubeRoot(float x);

} // namespace fzgl
