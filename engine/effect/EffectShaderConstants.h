#pragma once
// The values the library effect shader derives from the view of a frame and hands its
// programs: the depth decoding vector, the screen-to-texture ports, the depth bias, the
// stencil references of stencilled effects, the pass plan (what each draw key binds and
// which writer draws it), the light lists laid into fixed slot counts, and the pass sets
// that say which passes' programs read no constants at all.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

class CShaderConstantSet;

// --- view constants ---

// Depth decoding modes: 1-2 packed three-byte reciprocal depth, 3-4 one-channel
// reciprocal, 5-6 packed linear, 7-8 one-channel linear; any other decodes nothing.
// `zn` and `zf` are the camera's stored near and far; `swapped` (bit 1 of its flag word)
// trades them. `remap` divides by the viewport's depth range.
Vector4 EffectDepthDotVector(std::uint32_t mode, float zn, float zf, bool swapped, bool remap, float minDepth,
                             float maxDepth);

struct S_EFFECT_PORT_INPUT {
    float viewport[4];     // x, y, width, height
    float targetSize[2];   // render target 0; zero when no colour target is bound
    bool defaultPort;      // the whole target (0.5, 0.5, -0.5, 0.5) whatever the viewport
    float rect[4];         // the texture region holding the view: x, y, width, height
    float textureSize[2];
};
// The screen-to-texture mapping; false (nothing to write) without a colour target when
// the default port is not asked for: the previous value stays.
bool EffectPortVector(const S_EFFECT_PORT_INPUT& in, Vector4* out);

// f / (f - n) for a projection style other than 0, else (n + f) / (f - n).
float EffectZBias(float zn, float zf, std::uint32_t projectionStyle);

// --- stencil ---

// The lowest bit of every run of set bits of the option.
constexpr std::uint32_t FirstEffectStencilReference(std::uint32_t option) { return ((option * 2u) ^ option) & option; }
// The next non-zero subset of the mask: with mask 7, 1 .. 7 then 1 again.
constexpr std::uint32_t NextEffectStencilReference(std::uint32_t reference, std::uint32_t mask) {
    return (((reference == mask) ? 0u : reference) - mask) & mask;
}

// --- the pass plan ---

enum E_EFFECT_WRITER : std::uint8_t {
    kEffectWriterNone,     // the pass draws nothing
    kEffectWriterPlain,    // one draw per entry
    kEffectWriterStencil,  // the stencil path when the option is set, else plain
    kEffectWriterInstanced // mesh instances from the instance stream
};

struct S_EFFECT_PASS_PLAN {
    E_EFFECT_WRITER writer;
    std::uint8_t textures;    // texture slots bound from the entry's set (0-3)
    std::uint8_t blendRow;    // row of the draw state's blend words
    bool blendFromLowBits;    // the blend index in bits 0-2 of the entry word, not 3-5
    bool fixedBlend;          // the blend word 0x554400 for every target, not a row
    bool copy;                // takes the scene copy first
    bool twice;               // drawn again with the blend word 0x114400
    bool entryState;          // the instanced writers' entry state
};
constexpr std::uint32_t kEffectPassCount = 98;
S_EFFECT_PASS_PLAN EffectPassPlan(std::uint32_t pass);

bool PassUsesDepthTexture(std::uint32_t pass);
bool PassUsesSceneTexture(std::uint32_t pass);

// --- light constants ---

// Each list: the records (vectors), the lights and the program's slot count for it.
struct S_EFFECT_LIGHT_LIST {
    const Vector4* records;
    std::uint32_t count;
    std::uint32_t capacity;
};
enum E_EFFECT_LIGHT_LIST : std::uint32_t { kEffectLightsA, kEffectLightsB, kEffectLightsC, kEffectLightsD };
// Vectors per record of lists A-D.
inline constexpr std::uint32_t kEffectLightRecordVectors[4] = {2, 4, 6, 3};
// The most slots a program has for one list.
inline constexpr std::uint32_t kEffectLightSlots = 8;
// Constants 3-9 of the staging area: 3 + 2 + 4 + 3 + 2 + 1 list-slot runs and the scalars.
inline constexpr std::uint32_t kEffectLightStagingVectors = 15 * kEffectLightSlots + (3 * kEffectLightSlots + 3) / 4;

struct S_EFFECT_LIGHTS {
    S_EFFECT_LIGHT_LIST lists[4];
    const float* intensities[3]; // A, B, C; null: 1.0 for every light
    Vector4 defaultPosition;     // the filler of the positions
};

struct S_EFFECT_LIGHT_CONSTANT {
    std::uint32_t firstVector; // in the staging area
    std::uint32_t vectors;
};
// Lays constants 3-9 into `staging` (kEffectLightStagingVectors vectors): every list
// fills its whole slot count, missing lights replaced by neutral fillers. Capacities
// above kEffectLightSlots are taken as kEffectLightSlots. Answers where each went.
void FillEffectLightConstants(const S_EFFECT_LIGHTS& lights, Vector4* staging, S_EFFECT_LIGHT_CONSTANT out[7]);
// Binds constants 3-9 of the set to their parts of the staging area and marks those a
// bound program uses dirty over the vectors written.
void BindEffectLightConstants(CShaderConstantSet* set, const Vector4* staging, const S_EFFECT_LIGHT_CONSTANT parts[7]);

// --- constant-usage masks ---

// A 128-bit pass set: word p / 32, bit p % 32.
struct S_EFFECT_PASS_SET {
    std::uint32_t words[4];
    bool Has(std::uint32_t p) const { return p < 128 && ((words[p >> 5] >> (p & 31)) & 1u); }
    void Add(std::uint32_t p) {
        if (p < 128) words[p >> 5] |= 1u << (p & 31);
    }
    void Clear() { words[0] = words[1] = words[2] = words[3] = 0; }
};

// Whether the program of a stage (0 vertex, 1 pixel) reads any placed constant.
using EffectProgramReads = bool (*)(void* context, std::uint32_t stage, std::int32_t program);
// The passes whose programs read none of the constants; a pass without a program of a
// stage is free for it. Passes from 128 up cannot be marked and count as reading.
void BuildEffectFreeMasks(std::uint32_t passCount, const std::int16_t (*programs)[2], EffectProgramReads reads,
                          void* context, S_EFFECT_PASS_SET* vertexFree, S_EFFECT_PASS_SET* pixelFree);

// While only free passes follow one another, each stage's programs are bound and its
// constants uploaded once.
struct SEffectUploadMasks {
    S_EFFECT_PASS_SET free[2];
    S_EFFECT_PASS_SET uploaded[2];

    void Reset() {
        uploaded[0].Clear();
        uploaded[1].Clear();
    }
    // At a pass's begin: true when the stage only needs its program recorded; otherwise
    // a pass outside the free set empties the stage's uploaded set.
    bool BeginStage(std::uint32_t stage, std::uint32_t pass) {
        if (uploaded[stage].Has(pass)) return true;
        if (!free[stage].Has(pass)) uploaded[stage].Clear();
        return false;
    }
    // Whether the apply uploads the stage's constants, then notes the upload.
    bool Uploads(std::uint32_t stage, std::uint32_t pass) const {
        return !(free[stage].Has(pass) && uploaded[stage].Has(pass));
    }
    void Applied(std::uint32_t pass) {
        for (std::uint32_t s = 0; s < 2; ++s)
            if (free[s].Has(pass)) uploaded[s].Add(pass);
    }
};

} // namespace fzgl
