/*
 * Combines blocks of an environment parameter set word by word and hands finished blocks to the
 * light manager. Most blocks are described as a list of runs, and AddSegs, SubSegs and BlendSegs
 * walk such a list with the result and both operands in step, so one description serves the three
 * operations. What does not fit a run, such as angles and packed ids, is handled beside the run
 * walk in the block's own functions. The Apply functions then read a block by fixed word positions
 * and fill the view's ambient colour, a directional light or the fog records. Nothing is stored
 * here between calls.
 */
#include "game/stage/StageEnvBlocks.h"

#include "game/render/DirectionalLightSet.h"
#include "game/render/LightManager.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "game/stage/StageEnvParamSet.h"
#include "game/stage/StageEnvSystem.h"

#include <bit>
#include <cmath>
#include <initializer_list>

namespace {

// Reinterprets the bits instead of converting the number: the word 0x3F800000 reads as 1.0f, not
// as 1065353216.
float F(EnvWord w) { return std::bit_cast<float>(w); }
EnvWord W(float f) { return std::bit_cast<EnvWord>(f); }
// A NaN fails the comparison as well, so it also becomes 0.
float Clamped(float v) { return v > 0.0f ? v : 0.0f; }
// The elevation stops at the poles instead of passing over them: 80 + 20 gives 90, not 100. A NaN
// fails both tests and comes through unchanged.
float HeldElevation(float e) { return e < -90.0f ? -90.0f : (e > 90.0f ? 90.0f : e); }
// With finite operands t = 1 gives exactly b, which the difference form does not promise: for a =
// 1e8 and b = 1, b - a rounds to -1e8 and the sum is 0 instead of 1.
float Product(float a, float b, float t) { return (1.0f - t) * a + t * b; }
float Difference(float a, float b, float t) { return a + (b - a) * t; }

// One run of a block's fields: how many, whether the add clamps, which form the blend
// takes (or whether it takes b's value). Kept fields are left as the result held them.
enum class EAdd : std::uint8_t { kClamped, kPlain, kAtLeastMilli, kKeep };
// Used by the blend alone; the subtract looks only at whether the add form is kKeep.
enum class EForm : std::uint8_t { kProduct, kDifference, kTakeB, kKeep };
struct SSeg {
    std::uint8_t count;
    EAdd add;
    EForm form;
};

// The sum is taken before the word is stored, so r may be a or b itself. A result that overlaps an
// operand at an offset would overwrite words still to be read. Kept words still move all three
// pointers on, which keeps later runs at their positions.
void AddSegs(EnvWord* r, const EnvWord* a, const EnvWord* b, std::initializer_list<SSeg> segs) {
    for (const SSeg& s : segs) {
        for (std::uint32_t i = 0; i < s.count; ++i, ++r, ++a, ++b) {
            const float v = F(*a) + F(*b);
            switch (s.add) {
            case EAdd::kClamped: *r = W(Clamped(v)); break;
            case EAdd::kPlain: *r = W(v); break;
            // Written so that a NaN, failing the test, also ends at 0.001.
            case EAdd::kAtLeastMilli: *r = W(v >= 0.001f ? v : 0.001f); break;
            case EAdd::kKeep: break;
            }
        }
    }
}

// Clamping runs are not clamped here, so a difference keeps its sign and can be added back: 0.2 -
// 0.5 gives -0.3, and adding that to 0.5 returns to about 0.2.
void SubSegs(EnvWord* r, const EnvWord* a, const EnvWord* b, std::initializer_list<SSeg> segs) {
    for (const SSeg& s : segs)
        for (std::uint32_t i = 0; i < s.count; ++i, ++r, ++a, ++b)
            if (s.add != EAdd::kKeep) *r = W(F(*a) - F(*b));
}

// Neither t nor the outcome is limited, so a t outside 0..1 extrapolates, and a colour can then go
// below 0.
void BlendSegs(EnvWord* r, const EnvWord* a, const EnvWord* b, float t, std::initializer_list<SSeg> segs) {
    for (const SSeg& s : segs) {
        for (std::uint32_t i = 0; i < s.count; ++i, ++r, ++a, ++b) {
            switch (s.form) {
            case EForm::kProduct: *r = W(Product(F(*a), F(*b), t)); break;
            case EForm::kDifference: *r = W(Difference(F(*a), F(*b), t)); break;
            // Copies the word itself, whatever t is, so the value steps to b's even at t = 0.
            case EForm::kTakeB: *r = *b; break;
            case EForm::kKeep: break;
            }
        }
    }
}

// The shapes as their runs.
#define ENV_SHAPE(name, ...)                                                                                 \
    void AddEnvBlock##name(EnvWord* r, const EnvWord* a, const EnvWord* b) { AddSegs(r, a, b, __VA_ARGS__); } \
    void SubEnvBlock##name(EnvWord* r, const EnvWord* a, const EnvWord* b) { SubSegs(r, a, b, __VA_ARGS__); } \
    void BlendEnvBlock##name(EnvWord* r, const EnvWord* a, const EnvWord* b, float t) {                      \
        BlendSegs(r, a, b, t, __VA_ARGS__);                                                                  \
    }

constexpr SSeg kClampedProduct(std::uint8_t n) { return {n, EAdd::kClamped, EForm::kProduct}; }
constexpr SSeg kPlainDifference(std::uint8_t n) { return {n, EAdd::kPlain, EForm::kDifference}; }
// The words of such a run are skipped but must still be counted, or the runs after it would land
// on the wrong words.
constexpr SSeg kNotComputed(std::uint8_t n) { return {n, EAdd::kKeep, EForm::kKeep}; }

// The spot block's runs, shared by its gated form.
void AddSpot(EnvWord* r, const EnvWord* a, const EnvWord* b) {
    AddSegs(r, a, b, {kClampedProduct(8), kPlainDifference(5)});
}
void SubSpot(EnvWord* r, const EnvWord* a, const EnvWord* b) {
    SubSegs(r, a, b, {kClampedProduct(8), kPlainDifference(5)});
}
void BlendSpot(EnvWord* r, const EnvWord* a, const EnvWord* b, float t) {
    BlendSegs(r, a, b, t, {kClampedProduct(8), kPlainDifference(5)});
}

// Per 16-bit half: the first when nonzero, else the second.
EnvWord NonzeroIdHalves(EnvWord first, EnvWord second) {
    // For first 0x00050000 and second 0x00070003 the low half falls back to 3 and the high half
    // keeps 5, giving 0x00050003. A half that is 0 in both stays 0.
    const EnvWord lo = (first & 0xFFFFu) != 0 ? first & 0xFFFFu : second & 0xFFFFu;
    const EnvWord hi = (first & 0xFFFF0000u) != 0 ? first & 0xFFFF0000u : second & 0xFFFF0000u;
    return lo | hi;
}
// A negative id gives way to the other one, while 0 counts as an id. When both are negative the
// result is the other's negative value.
EnvWord IdOf(EnvWord preferred, EnvWord other) { return static_cast<std::int32_t>(preferred) >= 0 ? preferred : other; }

} // namespace

// Each line defines the add, subtract and blend of one shape. Its run counts must total the
// block's size in words: Wide is 8 + 3 + 1 + 7 = 19, which puts the 0.001 floor on word 11, and
// Mixed is 4 + 1 + 5 + 1 + 1 + 9 = 21. The macro has to be variadic because braces do not shield
// commas from the preprocessor.
ENV_SHAPE(Colour, {kClampedProduct(4)})
ENV_SHAPE(4Plus2, {kClampedProduct(4), kPlainDifference(2)})
ENV_SHAPE(8Plus1, {kClampedProduct(8), kPlainDifference(1)})
ENV_SHAPE(4Plus4, {kClampedProduct(4), kPlainDifference(4)})
ENV_SHAPE(Wide, {kClampedProduct(8), kPlainDifference(3), SSeg{1, EAdd::kAtLeastMilli, EForm::kDifference},
                 kPlainDifference(7)})
ENV_SHAPE(Mixed, {kClampedProduct(4), kPlainDifference(1), kNotComputed(5), kPlainDifference(1), kNotComputed(1),
                  kPlainDifference(9)})
ENV_SHAPE(Scalar, {kPlainDifference(1)})
ENV_SHAPE(Pair, {kPlainDifference(2)})
ENV_SHAPE(Triple, {kPlainDifference(3)})
ENV_SHAPE(Quad, {kPlainDifference(4)})
ENV_SHAPE(Octet, {kPlainDifference(8)})
ENV_SHAPE(Nonet, {kPlainDifference(9)})
#undef ENV_SHAPE

void AddEnvBlockScalarClamped(EnvWord* r, const EnvWord* a, const EnvWord* b) { *r = W(Clamped(F(*a) + F(*b))); }

void AddEnvBlockSpot(EnvWord* r, const EnvWord* a, const EnvWord* b) { AddSpot(r, a, b); }
void SubEnvBlockSpot(EnvWord* r, const EnvWord* a, const EnvWord* b) { SubSpot(r, a, b); }
void BlendEnvBlockSpot(EnvWord* r, const EnvWord* a, const EnvWord* b, float t) { BlendSpot(r, a, b, t); }
void AddEnvBlockGatedSpot(EnvWord* r, const EnvWord* a, const EnvWord* b, bool gate) {
    if (gate) AddSpot(r, a, b);
}
void SubEnvBlockGatedSpot(EnvWord* r, const EnvWord* a, const EnvWord* b, bool gate) {
    if (gate) SubSpot(r, a, b);
}
void BlendEnvBlockGatedSpot(EnvWord* r, const EnvWord* a, const EnvWord* b, float t, bool gate) {
    if (gate) BlendSpot(r, a, b, t);
}

// The two angles stay out of the runs because a plain sum could leave their range: the elevation
// in word 4 is held at the poles and the azimuth in word 5 goes through WrapAzimuth.
void AddEnvBlockLight(EnvWord* r, const EnvWord* a, const EnvWord* b) {
    AddSegs(r, a, b, {kClampedProduct(4)});
    r[4] = W(HeldElevation(F(a[4]) + F(b[4])));
    r[5] = W(WrapAzimuth(F(a[5]) + F(b[5])));
}
void SubEnvBlockLight(EnvWord* r, const EnvWord* a, const EnvWord* b) {
    SubSegs(r, a, b, {kClampedProduct(4)});
    r[4] = W(HeldElevation(F(a[4]) - F(b[4])));
    r[5] = W(WrapAzimuth(F(a[5]) - F(b[5])));
}
void BlendEnvBlockLight(EnvWord* r, const EnvWord* a, const EnvWord* b, float t, bool cyclic) {
    const float fromAzimuth = F(a[5]), toAzimuth = F(b[5]);
    BlendSegs(r, a, b, t, {kClampedProduct(4)});
    r[4] = W(Difference(F(a[4]), F(b[4]), t));
    if (cyclic) {
        const float d = fromAzimuth - toAzimuth;
        // Adding 360 to a negative d makes the turn run downwards: from 10 to 350, d is -340 and
        // becomes 20, so t = 0.5 gives 0. From 350 to 10 it goes the long way, 340 degrees, and t
        // = 0.5 gives 180. This counts on the two azimuths being less than a full turn apart.
        r[5] = W(WrapAzimuth(fromAzimuth - (d + (d < 0.0f ? 360.0f : 0.0f)) * t));
    } else {
        // A straight line between the numbers, which does not know that 0 and 360 meet: from 10 to
        // 350 the middle is 180.
        r[5] = W(Difference(fromAzimuth, toAzimuth, t));
    }
}

void ValidateEnvBlockShaped(EnvWord* r) {
    constexpr float kEpsilon = 1.1920929e-5f;
    // The negated test sends a NaN to the lower limit too; a plain v < lo would let it through.
    auto atLeast = [r](std::uint32_t i, float lo) { r[i] = W(!(F(r[i]) >= lo) ? lo : F(r[i])); };
    auto within = [r](std::uint32_t i, float lo, float hi) {
        const float v = F(r[i]);
        r[i] = W(!(v >= lo) ? lo : (v > hi ? hi : v));
    };
    atLeast(8, 0.0f);
    within(9, kEpsilon, 1.0f);
    atLeast(10, F(r[9]) > 1.0f ? F(r[9]) : 1.0f);
    atLeast(11, kEpsilon);
    within(12, 0.0f, 1.0f);
    atLeast(13, 0.0f);
}
void AddEnvBlockShaped(EnvWord* r, const EnvWord* a, const EnvWord* b) {
    AddSegs(r, a, b, {kClampedProduct(8), kPlainDifference(6)});
    ValidateEnvBlockShaped(r);
}
void SubEnvBlockShaped(EnvWord* r, const EnvWord* a, const EnvWord* b) {
    // The limits are left out on purpose of keeping a difference: two equal blocks give 0 in word
    // 10, which the validation would raise to 1.
    SubSegs(r, a, b, {kClampedProduct(8), kPlainDifference(6)});
}
void BlendEnvBlockShaped(EnvWord* r, const EnvWord* a, const EnvWord* b, float t) {
    BlendSegs(r, a, b, t, {kClampedProduct(8), kPlainDifference(6)});
}

// Ranked: values 0..15 (words 0..15), value 16 (word 16), ids A and B (17, 18), values
// 17..25 (words 19..27).
void AddEnvBlockRanked(EnvWord* r, const EnvWord* a, const EnvWord* b, bool gate) {
    if (!gate) return;
    // Ids are integers, so the runs skip words 17 and 18 and the ids are picked apart. The overlay
    // b wins unless its id is negative: b = -1 over a = 7 keeps 7.
    const EnvWord idA = IdOf(b[17], a[17]), idB = IdOf(b[18], a[18]);
    AddSegs(r, a, b, {kClampedProduct(16), kPlainDifference(1), kNotComputed(2), kPlainDifference(9)});
    r[17] = idA;
    r[18] = idB;
}
void SubEnvBlockRanked(EnvWord* r, const EnvWord* a, const EnvWord* b, bool gate) {
    if (!gate) return;
    // Here a's ids are preferred, the reverse of the add and the blend.
    const EnvWord idA = IdOf(a[17], b[17]), idB = IdOf(a[18], b[18]);
    SubSegs(r, a, b, {kClampedProduct(16), kPlainDifference(1), kNotComputed(2), kPlainDifference(9)});
    r[17] = idA;
    r[18] = idB;
}
void BlendEnvBlockRanked(EnvWord* r, const EnvWord* a, const EnvWord* b, float t, bool gate) {
    if (!gate) return;
    const EnvWord idA = IdOf(b[17], a[17]), idB = IdOf(b[18], a[18]);
    // Only the first 16 values move gradually; words 16 and 19 to 27 take b's value at once, as do
    // the ids that b sets.
    BlendSegs(r, a, b, t,
              {kClampedProduct(16), SSeg{1, EAdd::kPlain, EForm::kTakeB}, kNotComputed(2),
               SSeg{9, EAdd::kPlain, EForm::kTakeB}});
    r[17] = idA;
    r[18] = idB;
}

Vector4 AddEnvBlockQuadValue(const Vector4& a, const Vector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
Vector4 AddEnvBlockQuadValueClamped(const Vector4& a, const Vector4& b) {
    return {Clamped(a.x + b.x), Clamped(a.y + b.y), Clamped(a.z + b.z), Clamped(a.w + b.w)};
}
Vector4 SubEnvBlockQuadValue(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
Vector4 BlendEnvBlockQuadValue(const Vector4& a, const Vector4& b, float t) {
    return {Difference(a.x, b.x, t), Difference(a.y, b.y, t), Difference(a.z, b.z, t), Difference(a.w, b.w, t)};
}
Vector4 BlendEnvBlockQuadValueClamped(const Vector4& a, const Vector4& b, float t) {
    return {Product(a.x, b.x, t), Product(a.y, b.y, t), Product(a.z, b.z, t), Product(a.w, b.w, t)};
}

// An id of 0 in b leaves a's id standing, decided for each half apart. The runs start one word in
// so that the packed ids are never treated as a float.
void AddEnvBlockIdPair6(EnvWord* r, const EnvWord* a, const EnvWord* b) {
    const EnvWord ids = NonzeroIdHalves(b[0], a[0]);
    AddSegs(r + 1, a + 1, b + 1, {kPlainDifference(6)});
    r[0] = ids;
}
// Unlike the add, the subtract and the blend take b's id word whole, zero halves included.
void SubEnvBlockIdPair6(EnvWord* r, const EnvWord* a, const EnvWord* b) {
    const EnvWord ids = b[0];
    SubSegs(r + 1, a + 1, b + 1, {kPlainDifference(6)});
    r[0] = ids;
}
void BlendEnvBlockIdPair6(EnvWord* r, const EnvWord* a, const EnvWord* b, float t) {
    const EnvWord ids = b[0];
    BlendSegs(r + 1, a + 1, b + 1, t, {kPlainDifference(6)});
    r[0] = ids;
}

// All three operations on this block take b's ids as they are, so a zero id in b replaces a's,
// unlike in the add of the two-id block.
void AddEnvBlockIdQuad12(EnvWord* r, const EnvWord* a, const EnvWord* b) {
    const EnvWord ids[2] = {b[0], b[1]};
    AddSegs(r + 2, a + 2, b + 2, {kPlainDifference(12)});
    r[0] = ids[0], r[1] = ids[1];
}
void SubEnvBlockIdQuad12(EnvWord* r, const EnvWord* a, const EnvWord* b) {
    const EnvWord ids[2] = {b[0], b[1]};
    SubSegs(r + 2, a + 2, b + 2, {kPlainDifference(12)});
    r[0] = ids[0], r[1] = ids[1];
}
void BlendEnvBlockIdQuad12(EnvWord* r, const EnvWord* a, const EnvWord* b, float t) {
    const EnvWord ids[2] = {b[0], b[1]};
    BlendSegs(r + 2, a + 2, b + 2, t, {kPlainDifference(12)});
    r[0] = ids[0], r[1] = ids[1];
}

void ApplyAmbient(CLightManager* lights, std::uint32_t view, const EnvWord* c) {
    if (lights != nullptr) lights->SetEnvironmentColour(view, {F(c[0]), F(c[1]), F(c[2]), F(c[3])});
}

void ApplyDirectionalLight(CLightManager* lights, std::uint32_t view, const EnvWord* light, std::uint32_t slot,
                           bool cameraRelative, float intensity) {
    if (lights == nullptr) return;
    constexpr float kToDegrees = 57.29578f, kToRadians = 3.14159265f / 180.0f;
    float azimuth = F(light[5]), elevation = F(light[4]);
    if (cameraRelative) {
        const CViewManager* views = CViewManager::Get();
        const CView* v = views != nullptr ? views->GetView(view) : nullptr;
        if (v != nullptr) {
            // The camera's angles are in radians and the block's in degrees, hence the conversion
            // first. With a yaw of 90 degrees a block azimuth of 120 becomes 270 + 120 = 390
            // before the last wrap. If the view is not found, the block's angles are used as world
            // angles.
            azimuth = WrapAzimuth(WrapAzimuth(v->m_yaw * kToDegrees + 180.0f) + azimuth);
            elevation = HeldElevation(elevation - v->m_pitch * kToDegrees);
        }
    }
    CDirectionalLightSet& set = lights->GetDirectionalLights();
    SDirectionalLight* record = set.GetRecord(view, set.GetDefaultLightIndex(view, slot));
    if (record == nullptr) return;
    // The light shines down from above the horizon at the elevation, from the azimuth's side.
    const float e = elevation * kToRadians, a = azimuth * kToRadians, c = std::cos(e);
    // Elevation 90 gives (0, -1, 0), straight down; elevation 0 with azimuth 90 gives (-1, 0, 0).
    // The base values are written with the current ones, so both describe the new light.
    record->direction = record->baseDirection = {-c * std::sin(a), -std::sin(e), -c * std::cos(a), 0.0f};
    record->colour = record->baseColour = {F(light[0]), F(light[1]), F(light[2]), F(light[3])};
    record->intensity = intensity;
}

namespace {
Vector4 BlockVector(const EnvWord* v, float w) { return {F(v[0]), F(v[1]), F(v[2]), w}; }
// Words 3 and 7 are not passed on: both colours go in with w = 0.
void FillScatteringRecord(EngineFogRecord* record, float start, const EnvWord* block, float density) {
    SetEngineFogKind4(record, start, F(block[12]), BlockVector(block, 0.0f), BlockVector(block + 4, 0.0f), F(block[9]),
                      F(block[10]), density);
}
} // namespace

void Apply46Light(CLightManager* lights, std::uint32_t view, const EnvWord* block) {
    if (lights == nullptr || block == nullptr) return;
    // At factor 0 the start lies on the end value, at 1 on word 4. With word 4 = 20, word 5 = 100
    // and factor 0.25 it is 100 - 80 * 0.25 = 80.
    const float start = Difference(F(block[5]), F(block[4]), lights->GetFogBlendFactor());
    SetEngineFog(&lights->GetFogRecord(0, view), 1, start, F(block[5]),
                 {F(block[0]), F(block[1]), F(block[2]), F(block[3])});
}

void ApplySpotLight(CLightManager* lights, std::uint32_t view, const EnvWord* block) {
    if (lights == nullptr || block == nullptr) return;
    const float start = Difference(F(block[12]), F(block[11]), lights->GetFogBlendFactor());
    for (std::uint32_t i = 0; i < 2; ++i) FillScatteringRecord(&lights->GetFogRecord(i, view), start, block, F(block[8]));
}

void ApplySpotLightRecord2(CLightManager* lights, std::uint32_t view, const EnvWord* block) {
    if (lights == nullptr || block == nullptr) return;
    // The blend factor plays no part here, and the block's word 8 is ignored in favour of the
    // density 0.
    FillScatteringRecord(&lights->GetFogRecord(2, view), F(block[11]), block, 0.0f);
}

// Only the low 8 bits of the id count, read as signed: 0xFF becomes -1 and 0x101 becomes 1.
void SetViewEnvironment(std::uint32_t view, std::uint64_t id, bool immediate) {
    if (CStageEnvSystem* env = GetStageEnvSystem())
        env->SetSky(view, static_cast<std::int8_t>(static_cast<std::uint8_t>(id)), immediate);
}
