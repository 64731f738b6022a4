/*
 * Computes the values effect shaders are fed, plus tables that say how a pass is drawn. The depth,
 * viewport and bias helpers are pure functions of their arguments. Light data takes two steps:
 * FillEffectLightConstants packs the light lists into one staging array and notes where its seven
 * parts lie, then BindEffectLightConstants attaches those parts to a constant set. The pass
 * functions map a pass number to its writer, textures and blend source, or to membership in a set
 * of passes.
 */
#include "engine/effect/EffectShaderConstants.h"

#include "engine/effect/draw/PrimitivePrograms.h"
#include "engine/shader/ShaderConstantSet.h"

#include <algorithm>
#include <cassert>

namespace fzgl {

// Builds a vector whose dot product with a stored depth and 1 undoes the projection. In modes 1 to
// 4 the result is the reciprocal of view depth: planes 1 and 100 give a = -0.99 and b = 1, so
// depth 0 yields 1 and depth 1 yields 0.01.
Vector4 EffectDepthDotVector(std::uint32_t mode, float zn, float zf, bool swapped, bool remap, float minDepth,
                             float maxDepth) {
    if (swapped) std::swap(zn, zf);
    // Both planes are divided by below, so a zero one answers the zero vector.
    if (zn == 0.0f || zf == 0.0f) return {0, 0, 0, 0};
    float a = 1.0f / zf - 1.0f / zn;
    float b = 1.0f / zn;
    float c = zf - zn;
    const float range = maxDepth - minDepth;
    // Takes the viewport's depth range back out; an empty range is left alone as it cannot be
    // divided by. b relies on c being divided already. With planes 1 and 100 and a range of 0.5 to
    // 1, a is -1.98, c is 198 and b is 1.99, so depth 0.5 gives 1 again.
    if (remap && range != 0.0f) {
        a /= range;
        c /= range;
        b = (1.0f / zn) * (minDepth * c / zf + 1.0f);
    }
    // Three bytes of one depth value: each channel's weight of the whole.
    constexpr float k0 = 255.0f / 256.0f, k1 = 255.0f / 65536.0f, k2 = 256.0f / 16777216.0f;
    // The first pair in each group of four spreads the weight over three byte channels; the second
    // reads depth from a single channel.
    switch (mode) {
    case 1: case 2: return {a * k0, a * k1, a * k2, b};
    case 3: case 4: return {a, 0, 0, b};
    case 5: case 6: return {c * k0, c * k1, c * k2, 1.0f / zf};
    case 7: case 8: return {c, 0, 0, 1.0f / zf};
    default: return {0, 0, 0, 0};
    }
}

// Answers scale and offset for u, then for v, taking positions from -1 to 1 to texture coordinates
// inside the given rectangle. The v scale is negative because positions grow upwards and texture
// rows downwards. On false, *out is left untouched.
bool EffectPortVector(const S_EFFECT_PORT_INPUT& in, Vector4* out) {
    float su = 0.5f, ou = 0.5f, sv = -0.5f, ov = 0.5f;
    if (!in.defaultPort) {
        const float W = in.targetSize[0], H = in.targetSize[1];
        if (W <= 0.0f || H <= 0.0f) return false;
        const float x = in.viewport[0], y = in.viewport[1], w = in.viewport[2], h = in.viewport[3];
        // The viewport becomes a part of its target: 640 by 360 at the origin of 1280 by 720 gives
        // scales 0.25 and -0.25 and both offsets 0.25.
        su = (w / 2) / W;
        ou = (x + w / 2) / W;
        sv = -(h / 2) / H;
        ov = (y + h / 2) / H;
    }
    // The target part is then placed in the rectangle: the same viewport with a 256-wide rectangle
    // at 0 in a 512-wide texture gives a u scale and offset of 0.125.
    const float tw = in.textureSize[0], th = in.textureSize[1];
    if (tw <= 0.0f || th <= 0.0f) return false;
    const float rx = in.rect[0], ry = in.rect[1], rw = in.rect[2], rh = in.rect[3];
    *out = {su * rw / tw, (ou * rw + rx) / tw, sv * rh / th, (ov * rh + ry) / th};
    return true;
}

// Planes 1 and 101 give 1.01 for a nonzero style and 1.02 for style 0; equal planes give 0 instead
// of a division by zero.
float EffectZBias(float zn, float zf, std::uint32_t projectionStyle) {
    const float d = zf - zn;
    if (d == 0.0f) return 0.0f;
    return projectionStyle != 0 ? zf / d : (zn + zf) / d;
}

// The first matching range wins, so the order of the tests matters. Pass 62 and passes above 97
// match none and keep the zeroed plan.
S_EFFECT_PASS_PLAN EffectPassPlan(std::uint32_t p) {
    S_EFFECT_PASS_PLAN plan{};
    auto in = [p](std::uint32_t a, std::uint32_t b) { return p >= a && p <= b; };
    auto plain = [&](std::uint8_t textures, std::uint8_t row) {
        plan.writer = kEffectWriterPlain;
        plan.textures = textures;
        plan.blendRow = row;
    };
    auto instanced = [&](std::uint8_t textures, std::uint8_t row, bool lowBits) {
        plan.writer = kEffectWriterInstanced;
        plan.textures = textures;
        plan.blendRow = row;
        plan.blendFromLowBits = lowBits;
        plan.entryState = true;
    };
    if (in(9, 10)) {
        plain(2, 0);
    } else if (in(11, 16)) {
        plain(2, 1);
    } else if (in(29, 31) || in(33, 45)) {
        const bool two = p == 31 || p == 34 || p == 37 || p == 40 || p == 41 || p == 42 || in(43, 45);
        plain(two ? 2 : 1, 0);
        plan.copy = plan.fixedBlend = true;
        plan.twice = p == 33;
    } else if (in(52, 57)) {
        plain(3, 0);
    } else if (in(58, 61) || p == 63 || p == 64 || in(80, 83)) {
        instanced(1, 0, false);
    } else if (in(65, 71)) {
        instanced(1, 1, true);
    } else if (in(72, 75)) {
        instanced(2, 1, true);
    } else if (in(76, 79) || in(88, 97)) {
        const bool two = p == 88 || p == 90 || p == 93 || p == 95 || p == 96 || p == 97;
        instanced(two ? 2 : 1, 0, false);
        plan.copy = plan.fixedBlend = true;
    } else if (in(84, 87)) {
        // The last test takes what the ranges above left over: 0 to 8, 17 to 28, 32 and 46 to 51.
        instanced(3, 0, true);
    } else if (p <= 57) {
        plain(1, 0);
        // Set after plain(), which would otherwise put the plain writer back.
        plan.writer = kEffectWriterStencil;
    }
    return plan;
}

namespace {
// Pass 70 is bit 6 of word 2. The bound is tested first because four words hold 128 passes.
bool InSet(const std::uint32_t set[4], std::uint32_t p) { return p < 128 && ((set[p >> 5] >> (p & 31)) & 1u); }
} // namespace

bool PassUsesDepthTexture(std::uint32_t pass) { return InSet(kDepthPassSet, pass); }
bool PassUsesSceneTexture(std::uint32_t pass) { return InSet(kScenePassSet, pass); }

// Lays the parts out back to back, with `at` as the shared write position, so their order here
// fixes the layout. Slots are filled up to a list's capacity, not its count: a list's place within
// a constant stays put as lights come and go. The staging array must have room for
// kEffectLightStagingVectors.
void FillEffectLightConstants(const S_EFFECT_LIGHTS& lights, Vector4* staging, S_EFFECT_LIGHT_CONSTANT out[7]) {
    std::uint32_t at = 0;
    auto capacity = [&](std::uint32_t list) { return std::min(lights.lists[list].capacity, kEffectLightSlots); };
    // One list's run of one record vector, its missing lights given the filler.
    auto run = [&](std::uint32_t list, std::uint32_t vector, const Vector4& filler) {
        const S_EFFECT_LIGHT_LIST& l = lights.lists[list];
        const std::uint32_t slots = capacity(list);
        // A list without records counts as empty, so its slots take the filler.
        const std::uint32_t taken = l.records ? std::min(l.count, slots) : 0u;
        for (std::uint32_t i = 0; i < slots; ++i)
            staging[at++] = i < taken ? l.records[i * kEffectLightRecordVectors[list] + vector] : filler;
    };
    const Vector4 up{0, 1, 0, 0}, zero{0, 0, 0, 0}, one{1, 0, 0, 0};
    auto constant = [&](std::uint32_t c, auto fill) {
        out[c].firstVector = at;
        fill();
        out[c].vectors = at - out[c].firstVector;
    };
    // The vector number differs by list because a list C record has one more vector in front, the
    // one constant 1 takes.
    constant(0, [&] { run(kEffectLightsA, 0, up), run(kEffectLightsC, 1, up), run(kEffectLightsD, 0, up); });
    constant(1, [&] { run(kEffectLightsB, 0, lights.defaultPosition), run(kEffectLightsC, 0, lights.defaultPosition); });
    constant(2, [&] {
        run(kEffectLightsA, 1, zero), run(kEffectLightsB, 1, zero), run(kEffectLightsC, 2, zero), run(kEffectLightsD, 1, zero);
    });
    constant(3, [&] { run(kEffectLightsB, 2, zero), run(kEffectLightsC, 3, zero), run(kEffectLightsD, 2, zero); });
    constant(4, [&] { run(kEffectLightsB, 3, one), run(kEffectLightsC, 4, one); });
    constant(5, [&] { run(kEffectLightsC, 5, zero); });
    // The scalars: lists A-C's intensities packed as floats; the constant covers them in
    // whole vectors and the rest of the last one is left as it was.
    out[6].firstVector = at;
    float* scalars = &staging[at].x;
    std::uint32_t n = 0;
    for (std::uint32_t list = 0; list < 3; ++list) {
        const S_EFFECT_LIGHT_LIST& l = lights.lists[list];
        const std::uint32_t slots = capacity(list);
        const std::uint32_t taken = l.records ? std::min(l.count, slots) : 0u;
        for (std::uint32_t i = 0; i < slots; ++i)
            scalars[n++] = (i < taken && lights.intensities[list]) ? lights.intensities[list][i] : 1.0f;
    }
    // Rounds up to whole vectors: 5 scalars take 2.
    out[6].vectors = (n + 3) / 4;
    assert(at + out[6].vectors <= kEffectLightStagingVectors);
}

void BindEffectLightConstants(CShaderConstantSet* set, const Vector4* staging, const S_EFFECT_LIGHT_CONSTANT parts[7]) {
    if (set == nullptr) return;
    for (std::uint32_t c = 0; c < 7; ++c) {
        const std::uint32_t index = 3 + c;
        // A set may declare fewer constants: with 5 in it, only the first two parts, at 3 and 4,
        // are bound.
        if (index >= set->GetConstantCount()) break;
        (void)set->BindExternal(index, staging + parts[c].firstVector, parts[c].vectors * 16u);
        // A constant outside the used mask is bound but not marked for upload.
        if (((set->m_usedMask >> index) & 1u) == 0) continue;
        set->MarkDirty(index);
        S_SHADER_CONSTANT_SLOT* slot = set->Slot(index);
        // The new range starts at 0 and reaches the further of the old end and the new size, so
        // pending changes are not lost: first 2 with count 3 and a part of 4 vectors gives count
        // 5.
        const std::uint32_t previous = std::uint32_t{slot->dirtyFirst} + slot->dirtyCount;
        slot->dirtyFirst = 0;
        slot->dirtyCount = static_cast<std::uint16_t>(std::max(previous, parts[c].vectors));
    }
}

// Collects, for the vertex and pixel stages separately, the passes that do not need the data
// `reads` asks about. A negative program number means the stage has none, so the pass counts as
// free and the callback is not called. Passes from 128 on are ignored.
void BuildEffectFreeMasks(std::uint32_t passCount, const std::int16_t (*programs)[2], EffectProgramReads reads,
                          void* context, S_EFFECT_PASS_SET* vertexFree, S_EFFECT_PASS_SET* pixelFree) {
    vertexFree->Clear();
    pixelFree->Clear();
    S_EFFECT_PASS_SET* sets[2] = {vertexFree, pixelFree};
    for (std::uint32_t p = 0; p < passCount && p < 128; ++p) {
        for (std::uint32_t s = 0; s < 2; ++s) {
            const std::int16_t program = programs[p][s];
            if (program < 0 || !reads(context, s, program)) sets[s]->Add(p);
        }
    }
}

} // namespace fzgl
