/*
 * Supplies random draws and lattice noise. Draws step a linear congruential state, either the
 * shared one under a lock or a private stream that a scope installs for the current thread. Two
 * 256-entry tables, filled once from the shared generator by the seed functions, feed the noise
 * functions: these split a coordinate into cell and fraction, hash the cell through a fixed
 * permutation and blend the table entries at the cell's corners. The noise functions neither lock
 * nor build anything, so the tables must be seeded before noise is sampled.
 */
#include "engine/effect/emit/EffectRandom.h"

#include "engine/core/CriticalSection.h"
#include "engine/core/Resource.h"
#include "engine/core/System.h"
#include "engine/math/MathScalar.h"
#include "platform/Sync.h"

#include <cmath>

namespace fzgl {

namespace {

// Reference-counted under the system's m_resourceLock. While it is set, its section is the lock
// that guards g_effectRandomState.
CDX11CriticalSection* g_effectRandomContext = nullptr;
std::uint32_t g_effectRandomState = 1;
// Both flags are tested by the seed functions under the generator lock, so a later seed call
// leaves a filled table alone.
bool g_noiseValueTableBuilt = false;
bool g_noiseVectorTableBuilt = false;
// The sequence this thread's draws step instead of the shared one (CEffectRandomScope).
thread_local std::uint32_t* t_effectRandomStream = nullptr;

// A private stream is stepped without a lock, so two threads must not use one stream at the same
// time. The arithmetic wraps modulo 2^32, and with this multiplier and an odd increment the state
// visits every 32-bit value, so a seed of 0 works too.
std::uint32_t NextEffectRandomState() {
    if (std::uint32_t* stream = t_effectRandomStream) return *stream = *stream * 69069u + 1u;
    plat::Lock lock(EffectRandomLock());
    return g_effectRandomState = g_effectRandomState * 69069u + 1u;
}

// Draws made before any effect system exists (tools, tests) still need one lock; the
// context replaces it once acquired, which happens before any effect runs.
plat::CriticalSection& EffectRandomFallbackLock() {
    // A function-local static is constructed once even when several threads make the first call,
    // so the section is initialized before anyone can lock it.
    struct Holder {
        Holder() { section.Initialize(); }
        plat::CriticalSection section;
    };
    static Holder holder;
    return holder.section;
}

void BlendVector4(float* out, const float* a, const float* b, float s) {
    for (int c = 0; c < 4; ++c) out[c] = (1.0f - s) * a[c] + s * b[c];
}

} // namespace

// Chosen anew on each call, so code that holds the fallback section does not exclude code that
// locks after a context was acquired.
plat::CriticalSection& EffectRandomLock() {
    CDX11CriticalSection* context = g_effectRandomContext;
    return context ? context->m_section : EffectRandomFallbackLock();
}

const std::uint32_t NoisePermutation[256] = {
    225, 155, 210, 108, 175, 199, 221, 144, 203, 116, 70,  213, 69,  158, 33,  252, 5,   82,  173, 133, 222, 139,
    174, 27,  9,   71,  90,  246, 75,  130, 91,  191, 169, 138, 2,   151, 194, 235, 81,  7,   25,  113, 228, 159,
    205, 253, 134, 142, 248, 65,  224, 217, 22,  121, 229, 63,  89,  103, 96,  104, 156, 17,  201, 129, 36,  8,
    165, 110, 237, 117, 231, 56,  132, 211, 152, 20,  181, 111, 239, 218, 170, 163, 51,  172, 157, 47,  80,  212,
    176, 250, 87,  49,  99,  242, 136, 189, 162, 115, 44,  43,  124, 94,  150, 16,  141, 247, 32,  10,  198, 223,
    255, 72,  53,  131, 84,  57,  220, 197, 58,  50,  208, 11,  241, 28,  3,   192, 62,  202, 18,  215, 153, 24,
    76,  41,  15,  179, 39,  46,  55,  6,   128, 167, 23,  188, 106, 34,  187, 140, 164, 73,  112, 182, 244, 195,
    227, 13,  35,  77,  196, 185, 26,  200, 226, 119, 31,  123, 168, 125, 249, 68,  183, 230, 177, 135, 160, 180,
    12,  1,   243, 148, 102, 166, 38,  238, 251, 37,  240, 126, 64,  74,  161, 40,  184, 149, 171, 178, 101, 66,
    29,  59,  146, 61,  254, 107, 42,  86,  154, 4,   236, 232, 120, 21,  233, 209, 45,  98,  193, 114, 78,  19,
    206, 14,  118, 127, 48,  79,  147, 85,  30,  207, 219, 54,  88,  234, 190, 122, 95,  67,  143, 109, 137, 214,
    145, 93,  92,  100, 245, 0,   216, 186, 60,  83,  105, 97,  204, 52,
};

// Entries lie in 0 to 1 once built. Before that they are zero, so Noise1D gives 0 and
// SignedNoise1D gives -1 everywhere.
float NoiseValueTable[256];
alignas(16) float NoiseVectorTable[256][4];

// Uses the upper 16 bits because the low bits of such a generator repeat with short periods. Both
// ends are reachable: from state 1 the next state is 69070, whose upper half is 1, giving 1/65535.
float EffectRandomStep(std::uint32_t* state) {
    *state = *state * 69069u + 1u;
    return static_cast<float>(*state >> 16) / 65535.0f;
}

float EffectRandom01() { return static_cast<float>(NextEffectRandomState() >> 16) / 65535.0f; }

// The result spans 0 to 65535, not the full 32 bits.
std::uint32_t EffectRandomInteger() { return NextEffectRandomState() >> 16; }

std::uint32_t EffectRandomSeed() {
    // Consecutive states of one generator would make each private sequence the one made
    // before it shifted by a step, so containers made one after another would repeat each
    // other's draws (debris pieces in pairs): the seed is the state through a bijective
    // mix, which starts each sequence at an unrelated place of the cycle.
    std::uint32_t x = NextEffectRandomState();
    // Each step can be undone: a shift-xor is invertible, and so is multiplying by an odd constant
    // modulo 2^32. Distinct states therefore give distinct seeds.
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Scopes nest by saving the previous pointer, so they must end in reverse order on the thread that
// made them, and the state must outlive the scope. Passing null returns the thread to the shared
// generator until the scope ends.
CEffectRandomScope::CEffectRandomScope(std::uint32_t* state) : m_previous(t_effectRandomStream) {
    t_effectRandomStream = state;
}

CEffectRandomScope::~CEffectRandomScope() { t_effectRandomStream = m_previous; }

float EffectRandomSigned() { return (EffectRandom01() - 0.5f) * 2.0f; }

void SeedEffectRandom(std::uint32_t seed) {
    plat::Lock lock(EffectRandomLock());
    g_effectRandomState = seed;
}

std::uint32_t EffectRandomStateForTest() {
    plat::Lock lock(EffectRandomLock());
    return g_effectRandomState;
}

// Returns the new reference count, or 0 when there is no system or the section could not be
// created; a 0 needs no matching release.
std::uint32_t AcquireEffectRandomContext() {
    CDX11System* system = GetSystem();
    if (!system) return 0;
    plat::Lock lock(system->m_resourceLock);
    if (!g_effectRandomContext) {
        // The first acquire does not touch m_refCount: the release below relies on a new section
        // starting with a count of 1.
        g_effectRandomContext = system->CreateCriticalSection();
        return g_effectRandomContext ? 1u : 0u;
    }
    return ++g_effectRandomContext->m_refCount;
}

std::int32_t ReleaseEffectRandomContext() {
    CDX11System* system = GetSystem();
    if (!system || !g_effectRandomContext) return 0;
    CDX11CriticalSection* dying = nullptr;
    std::int32_t remaining = 0;
    {
        plat::Lock lock(system->m_resourceLock);
        remaining = static_cast<std::int32_t>(--g_effectRandomContext->m_refCount);
        if (remaining == 0) {
            dying = g_effectRandomContext;
            // Cleared under the lock, so a later acquire creates a new section instead of reviving
            // the one about to be destroyed.
            g_effectRandomContext = nullptr;
        }
    }
    if (dying) dying->Destroy();
    return remaining;
}

// The tables are the process's, filled from the shared generator whoever asks first.
void BuildNoiseValueTable() {
    // There is no test of the flag here, unlike in the vector build: a direct call refills the
    // table with fresh draws.
    const CEffectRandomScope shared(nullptr);
    g_noiseValueTableBuilt = true;
    for (float& value : NoiseValueTable) value = EffectRandom01();
}

void SeedNoiseValueTable(std::uint32_t seed) {
    // Held across the whole build, whose draws take the same lock again, so the section has to be
    // re-enterable by its owning thread. The shared state ends 256 draws past the seed; if the
    // table already exists, the seed is ignored.
    plat::Lock lock(EffectRandomLock());
    if (g_noiseValueTableBuilt) return;
    g_effectRandomState = seed;
    BuildNoiseValueTable();
}

void BuildNoiseVectorTable() {
    if (g_noiseVectorTableBuilt) return;
    const CEffectRandomScope shared(nullptr);
    g_noiseVectorTableBuilt = true;
    double sums[4] = {};
    for (auto& entry : NoiseVectorTable) {
        const float u1 = EffectRandom01();
        const float u2 = EffectRandom01();
        const float u3 = EffectRandom01();
        // Volume grows with the cube of the radius: u1 = 0.125 gives r = 0.5, and the inner
        // half-radius ball holds one eighth of the volume.
        const float r = CubeRoot(u1); // spreads the vectors evenly through the ball
        float sine = 0.0f, cosine = 0.0f;
        SinCos(u2 * 2.0f * 3.14159265358979f, &sine, &cosine);
        // A uniform height together with a uniform angle gives directions spread evenly over the
        // sphere. The clamp below keeps rounding from putting a negative number under the root.
        const float z = (u3 - 0.5f) * 2.0f;
        const float q = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
        entry[0] = q * sine * r;
        entry[1] = q * cosine * r;
        entry[2] = z * r;
        entry[3] = 0.0f;
        // Each entry counts once: counting it twice would move the mean to minus
        // itself instead of to zero.
        for (int c = 0; c < 4; ++c) sums[c] += entry[c];
    }
    // The factor is 1/256, so this subtracts the mean and centres the table on zero. A shifted
    // vector can end up slightly longer than 1.
    for (auto& entry : NoiseVectorTable)
        for (int c = 0; c < 4; ++c) entry[c] -= static_cast<float>(sums[c] * 0.00390625);
}

void SeedNoiseVectorTable(std::uint32_t seed) {
    plat::Lock lock(EffectRandomLock());
    if (g_noiseVectorTableBuilt) return;
    g_effectRandomState = seed;
    BuildNoiseVectorTable();
}

bool IsNoiseValueTableBuilt() { return g_noiseValueTableBuilt; }
bool IsNoiseVectorTableBuilt() { return g_noiseVectorTableBuilt; }

// Masking makes the lattice repeat every 256 cells, so indices 0 and 256 both hash to 225.
std::uint32_t NoiseHash1(std::uint32_t a) { return NoisePermutation[a & 255u]; }
// The last argument is hashed first: for (1, 0) the inner lookup gives 225, and entry 226 is 147.
std::uint32_t NoiseHash2(std::uint32_t a, std::uint32_t b) { return NoisePermutation[(NoisePermutation[b & 255u] + a) & 255u]; }
std::uint32_t NoiseHash3(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return NoisePermutation[(NoisePermutation[(NoisePermutation[c & 255u] + b) & 255u] + a) & 255u];
}

// Folds from the first index onwards, so {c, b, a} gives the same value as NoiseHash3(a, b, c).
// The first index is read unconditionally, so n must be at least 1.
std::uint32_t NoiseHashN(const std::uint32_t* indices, std::uint32_t n) {
    std::uint32_t h = indices[0];
    for (std::uint32_t k = 1; k < n; ++k) h = NoisePermutation[h & 255u] + indices[k];
    return NoisePermutation[h & 255u];
}

// The weight has zero slope at both ends; t = 0.25 gives s = 0.15625. t is not clamped, so callers
// keep it within 0 to 1.
float SmoothLerp(float a, float b, float t) {
    const float s = (3.0f - 2.0f * t) * t * t;
    return (1.0f - s) * a + s * b;
}

std::int32_t SplitFloor(float* x) {
    const float f = std::floor(*x);
    *x -= f;
    return FloatToInt32Clamped(f);
}

namespace {
// Lattice index and smoothstep weight of one noise coordinate.
std::uint32_t NoiseCell(float x, float* s) {
    // There are 16 cells per unit: x = 0.1 becomes 1.6, so cell 1, fraction 0.6 and weight 0.648.
    // With the 256-cell period, the noise repeats every 16 units.
    float c = x * 16.0f;
    const std::int32_t i = SplitFloor(&c);
    // Written as a negated range test because NaN fails every comparison and so is caught as well.
    if (!(c >= 0.0f && c < 1.0f)) c = 0.0f; // a non-finite coordinate gives cell 0
    *s = (3.0f - 2.0f * c) * c * c;
    // A negative cell wraps modulo 2^32, which the hash mask continues correctly: -1 uses entry
    // 255 and its neighbour entry 0.
    return static_cast<std::uint32_t>(i);
}
} // namespace

float Noise1D(float x) {
    float s = 0.0f;
    const std::uint32_t i = NoiseCell(x, &s);
    return (1.0f - s) * NoiseValueTable[NoiseHash1(i)] + s * NoiseValueTable[NoiseHash1(i + 1u)];
}

// Maps the 0 to 1 blend to -1 to 1 by doubling both terms and subtracting 1.
float SignedNoise1D(float x) {
    float s = 0.0f;
    const std::uint32_t i = NoiseCell(x, &s);
    return (1.0f - s) * 2.0f * NoiseValueTable[NoiseHash1(i)] + s * 2.0f * NoiseValueTable[NoiseHash1(i + 1u)] -
           1.0f;
}

void VectorNoise1D(float* out, float x, std::uint32_t offset) {
    float s = 0.0f;
    const std::uint32_t i = NoiseCell(x, &s) + offset;
    BlendVector4(out, NoiseVectorTable[NoiseHash1(i)], NoiseVectorTable[NoiseHash1(i + 1u)], s);
}

// Each octave doubles the frequency and halves the amplitude, and the sum is not normalized: three
// octaves weigh 1 + 0.5 + 0.25 = 1.75. Octave counts of 0 and 1 both give the single base octave.
void FractalVectorNoise1D(float* out, float x, std::uint32_t octaves, std::uint32_t offset) {
    VectorNoise1D(out, x, offset);
    float scale = 1.0f;
    float amplitude = 1.0f;
    for (std::uint32_t k = 1; k < octaves; ++k) {
        scale *= 2.0f;
        amplitude *= 0.5f;
        float term[4];
        VectorNoise1D(term, scale * x, offset);
        for (int c = 0; c < 4; ++c) out[c] += amplitude * term[c];
    }
}

// Blends the 2^dims corners of the cell, up to 16, with dims clamped to 1 to 4. The weights are
// linear in the fraction, without the smoothstep of the 1D functions.
void VectorNoiseND(float* out, const float* coords, std::uint32_t dims) {
    if (dims < 1) dims = 1;
    if (dims > 4) dims = 4;
    std::uint32_t base[4] = {};
    std::uint32_t index[4] = {};
    float weight[4] = {};
    for (std::uint32_t j = 0; j < dims; ++j) {
        float c = coords[j] * 16.0f;
        base[j] = static_cast<std::uint32_t>(SplitFloor(&c));
        if (!(c >= 0.0f && c < 1.0f)) c = 0.0f;
        weight[j] = 1.0f - c;
        index[j] = base[j];
    }
    for (int c = 0; c < 4; ++c) out[c] = 0.0f;
    const std::uint32_t corners = 1u << dims;
    for (std::uint32_t i = 0; i < corners; ++i) {
        float w = 1.0f;
        for (std::uint32_t j = 0; j < dims; ++j) w *= weight[j];
        const float* vector = NoiseVectorTable[NoiseHashN(index, dims)];
        for (int c = 0; c < 4; ++c) out[c] += w * vector[c];
        // Next corner, counting in base 2 over the axes.
        for (std::uint32_t j = 0; j < dims; ++j) {
            // Flipping switches an axis between 1 - c and c. An axis at its base moves up and ends
            // the step; one already up returns to base and carries to the next. Two axes are
            // visited as (0,0), (1,0), (0,1), (1,1).
            weight[j] = 1.0f - weight[j];
            if ((i & (1u << j)) == 0) {
                index[j] = base[j] + 1u;
                break;
            }
            index[j] = base[j];
        }
    }
}

void FractalVectorNoiseND(float* out, const float* coords, float amplitude, std::uint32_t octaves, std::uint32_t dims) {
    VectorNoiseND(out, coords, dims);
    for (int c = 0; c < 4; ++c) out[c] *= amplitude;
    float scale = 1.0f;
    float octaveAmplitude = amplitude;
    for (std::uint32_t k = 1; k < octaves; ++k) {
        scale *= 2.0f;
        octaveAmplitude *= 0.5f;
        float scaled[4] = {};
        // The limit of 4 matches the clamp in VectorNoiseND and keeps writes inside scaled.
        for (std::uint32_t j = 0; j < dims && j < 4; ++j) scaled[j] = coords[j] * scale;
        float term[4];
        VectorNoiseND(term, scaled, dims);
        for (int c = 0; c < 4; ++c) out[c] += octaveAmplitude * term[c];
    }
}

// A quartic around 0.75, the middle of the 0.5 to 1 range that frexp yields; it is an
// approximation meant for that range only.
float CubeRootPolynomial(float m) {
    const float d = m - 0.75f;
    return 0.9085603f + d * (0.40380457f + d * (-0.1794687f + d * (0.13293977f + d * -0.11816869f)));
}

float CubeRoot(float x) {
    const float sign = x < 0.0f ? -1.0f : 1.0f;
    const float a = std::fabs(x);
    if (a == 0.0f) return 0.0f;
    if (!std::isfinite(a)) return x;
    int e = 0;
    const float m = std::frexp(a, &e);
    const float p = CubeRootPolynomial(m);
    // Division truncates toward zero, so negative exponents are shifted by 2 to round down, which
    // keeps r at 0, 1 or 2 as the table index. For e = -1, q is -1 and r is 2. For x = 8, m = 0.5
    // and e = 4 give q = 1 and r = 1: about 0.794 * 2 * 1.26 = 2.
    const int q = e >= 0 ? e / 3 : (e - 2) / 3;
    const int r = e - 3 * q;
    static constexpr float kCubeRootOfTwoPowers[3] = {1.0f, 1.2599211f, 1.587401f};
    return std::ldexp(p, q) * kCubeRootOfTwoPowers[r] * sign;
}

} // namespace fzgl
