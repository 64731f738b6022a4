/*
 * Combines whole look records word by word. Each of the 280 words gets a rule from a table built
 * at compile time, neighbours with the same rule are joined into runs, and adding, deriving and
 * blending walk those runs with a switch on the rule. Stored sets are derived against a base and
 * later added to a base again, while blending moves between two sets. These three operations build
 * their result in a local copy of out, so out may be the same object as an input, and words under
 * the keep rule retain what out held.
 */
#include "game/stage/StageEnvParamSet.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// How one word combines. Sum: base + overlay; clamped: at least 0; Derive gives the
// difference and Blend the lerp for the float kinds.
enum class ERule : std::uint8_t {
    kKeep,       // no operation touches it: out keeps what it held
    kClampedSum, // blended in the product form (1 - w) x from + w x to
    kClampedSumLerp, // clamped as added, blended in the difference form
    kSum,        // blended in the difference form from + (to - from) x w
    kElevation,  // sum and difference clamped to [-90, 90]
    kAzimuth,    // sum and difference wrapped; light 0 may turn forward
    kSumTakeTo,  // sum, difference, but a blend takes to's value
    kClass,      // i32 class: the newer one when it is 0 or more
    kIds,        // two u16 counts of the screen-space tuning: overlay's when nonzero, else base's
    kHalves,     // two u16 values: overlay's / base's / to's
    kTime,       // u32: overlay's / set's / to's
};

// Covers a byte range with one rule. Both ends count: {208, 236} is the eight words 52 to 59.
struct SRange {
    std::uint32_t first, last; // byte offsets, inclusive, of whole words
    ERule rule;
};

// Offsets in no range, such as 196 to 204, stay under kKeep. A rule changed here changes how
// adding, deriving and full blending treat those words; the partial blend has its own list of
// spans.
constexpr SRange kRanges[] = {
    {0, 28, ERule::kClampedSumLerp},
    {160, 188, ERule::kClampedSum}, {192, 192, ERule::kSum},
    {208, 236, ERule::kClampedSum}, {240, 256, ERule::kSum},
    {272, 284, ERule::kClampedSum}, {288, 300, ERule::kSum},
    {304, 332, ERule::kClampedSum}, {336, 352, ERule::kSum},
    {464, 476, ERule::kClampedSum}, {480, 484, ERule::kSum},
    {496, 556, ERule::kClampedSum}, {560, 560, ERule::kSumTakeTo}, {564, 568, ERule::kClass},
    {572, 604, ERule::kSumTakeTo},
    {608, 636, ERule::kClampedSum}, {640, 660, ERule::kSum},
    {672, 684, ERule::kClampedSum}, {688, 692, ERule::kSum}, {704, 748, ERule::kSum}, {752, 752, ERule::kClampedSumLerp},
    {768, 768, ERule::kSum}, {784, 784, ERule::kSum}, {800, 836, ERule::kSum}, {848, 880, ERule::kSum},
    {896, 896, ERule::kIds}, {900, 920, ERule::kSum}, {928, 928, ERule::kIds}, {932, 952, ERule::kSum},
    {960, 964, ERule::kHalves}, {968, 1012, ERule::kSum}, {1024, 1032, ERule::kSum},
    {1040, 1052, ERule::kClampedSum}, {1056, 1100, ERule::kSum},
    {1104, 1108, ERule::kClass}, {1112, 1112, ERule::kTime},
};

constexpr std::array<ERule, SStageEnvParam::kWords> MakeRules() {
    std::array<ERule, SStageEnvParam::kWords> rules{};
    for (ERule& r : rules) r = ERule::kKeep;
    for (const SRange& range : kRanges)
        for (std::uint32_t at = range.first; at <= range.last; at += 4) rules[at / 4] = range.rule;
    // The four directional-light records: colour, elevation, azimuth, two kept values.
    for (std::uint32_t light = 0; light < 4; ++light) {
        // Light 1 starts at (32 + 32) / 4 = word 16: colour in 16 to 19, elevation in 20, azimuth
        // in 21, and words 22 and 23 stay kept.
        const std::uint32_t at = (SStageEnvParam::kLights + light * SStageEnvParam::kLightRecord) / 4;
        for (std::uint32_t i = 0; i < 4; ++i) rules[at + i] = ERule::kClampedSum;
        rules[at + 4] = ERule::kElevation;
        rules[at + 5] = ERule::kAzimuth;
    }
    return rules;
}
constexpr std::array<ERule, SStageEnvParam::kWords> kRules = MakeRules();

// The rules as runs of equal words, so that each operation loops over a run with one
// rule instead of deciding word by word.
struct SRun {
    std::uint16_t first, count;
    ERule rule;
};
struct SRuns {
    // Sized for the worst case, where no two neighbouring words share a rule. Entries from count
    // on are unused.
    SRun runs[SStageEnvParam::kWords];
    std::uint32_t count;
};
constexpr SRuns MakeRuns() {
    SRuns r{};
    for (std::uint32_t i = 0; i < SStageEnvParam::kWords; ++i) {
        // An azimuth word never joins a run, because the operations handle that rule through
        // element 0 alone and the blend recognises light 0 by the run's first word.
        if (r.count > 0 && r.runs[r.count - 1].rule == kRules[i] && kRules[i] != ERule::kAzimuth) {
            ++r.runs[r.count - 1].count;
        } else {
            r.runs[r.count++] = {static_cast<std::uint16_t>(i), 1, kRules[i]};
        }
    }
    return r;
}
constexpr SRuns kRuns = MakeRuns();
// (32 + 20) / 4 = word 13, which is also the first word of its own run.
constexpr std::uint32_t kLight0Azimuth = (SStageEnvParam::kLights + 20) / 4;

float AsF(std::uint32_t w) { return std::bit_cast<float>(w); }
std::uint32_t AsW(float f) { return std::bit_cast<std::uint32_t>(f); }
float ClampElevation(float e) { return e < -90.0f ? -90.0f : (e > 90.0f ? 90.0f : e); }

// Picks per 16-bit half: the first when nonzero, else the second.
std::uint32_t NonzeroHalves(std::uint32_t first, std::uint32_t second) {
    // With first 0x00000010 and second 0x00080004 the low half comes from first and the high half
    // from second, giving 0x00080010. Zero therefore means "not set" and cannot override a value.
    const std::uint32_t lo = (first & 0xFFFFu) != 0 ? first & 0xFFFFu : second & 0xFFFFu;
    const std::uint32_t hi = (first & 0xFFFF0000u) != 0 ? first & 0xFFFF0000u : second & 0xFFFF0000u;
    return lo | hi;
}
std::uint32_t ClassOf(std::uint32_t newer, std::uint32_t older) {
    // A negative class means none, so -1 laid over 3 leaves 3, while 0 is a real class and
    // replaces it.
    return static_cast<std::int32_t>(newer) >= 0 ? newer : older;
}

SStageEnvParam MakeDefault() {
    SStageEnvParam set;
    // Five words: the one at 1052 and the four light words that start at 1056.
    for (std::uint32_t at = 1052; at <= 1068; at += 4) set.SetF(at, 1.0f);
    set.SetI(SStageEnvParam::kWindStrength, -1);
    set.SetI(SStageEnvParam::kWindDirection, -1);
    return set;
}
const SStageEnvParam kDefaultSet = MakeDefault();

} // namespace

// The offset is in bytes and is rounded down to its word. The remainder keeps the access inside
// the array, so 1120 reads word 0 again.
float SStageEnvParam::F(std::uint32_t offset) const { return AsF(words[(offset / 4) % kWords]); }
void SStageEnvParam::SetF(std::uint32_t offset, float value) { words[(offset / 4) % kWords] = AsW(value); }

void SStageEnvParam::ReadFrom(const std::uint8_t* b) {
    // The words are put together low byte first, so the result depends neither on the host's byte
    // order nor on the alignment of the data.
    for (std::uint32_t i = 0; i < kWords; ++i, b += 4)
        words[i] = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                   static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

void SStageEnvParam::WriteTo(std::uint8_t* b) const {
    for (std::uint32_t i = 0; i < kWords; ++i, b += 4)
        for (std::uint32_t k = 0; k < 4; ++k) b[k] = static_cast<std::uint8_t>(words[i] >> (8 * k));
}

float SStageEnvParam::TransitionTime() const {
    // The time is stored as a whole number, not as float bits. Never returning 0 keeps it usable
    // as a divisor.
    const std::uint32_t t = U(kTransitionTime);
    return t == 0 ? 1.0f : static_cast<float>(t);
}

const SStageEnvParam& GetDefaultParamSet() { return kDefaultSet; }
void MakeDefaultParamSet(SStageEnvParam* set) { *set = kDefaultSet; }

void CopyParamSet(SStageEnvParam* dst, const SStageEnvParam& src) {
    // Copying a set onto itself is skipped because memcpy must not be given overlapping memory.
    if (dst != &src) std::memcpy(dst->words, src.words, sizeof dst->words);
}

float WrapAzimuth(float a) {
    if (!std::isfinite(a)) return a;
    // fmod keeps the sign and leaves a value within one turn of zero, so one correction below is
    // enough: 190 becomes -170, -190 becomes 170, and -180 becomes 180 because the lower end is
    // excluded.
    if (a > 180.0f || a <= -180.0f) a = std::fmod(a, 360.0f);
    if (a > 180.0f) a -= 360.0f;
    if (a <= -180.0f) a += 360.0f;
    return a;
}

void AddParamSet(SStageEnvParam* out, const SStageEnvParam& base, const SStageEnvParam& overlay) {
    // Starting from out preserves the kept words, and writing to the copy leaves base and overlay
    // readable when one of them is out.
    SStageEnvParam r = *out;
    for (std::uint32_t k = 0; k < kRuns.count; ++k) {
        const SRun& run = kRuns.runs[k];
        const std::uint32_t* b = base.words + run.first;
        const std::uint32_t* o = overlay.words + run.first;
        std::uint32_t* d = r.words + run.first;
        switch (run.rule) {
        case ERule::kKeep: break;
        case ERule::kClampedSum:
        case ERule::kClampedSumLerp:
            for (std::uint32_t i = 0; i < run.count; ++i) {
                const float v = AsF(b[i]) + AsF(o[i]);
                // The comparison is false for a NaN too, so a bad sum ends as 0 rather than
                // spreading.
                d[i] = AsW(v > 0.0f ? v : 0.0f);
            }
            break;
        case ERule::kSum:
        case ERule::kSumTakeTo:
            for (std::uint32_t i = 0; i < run.count; ++i) d[i] = AsW(AsF(b[i]) + AsF(o[i]));
            break;
        case ERule::kElevation:
            for (std::uint32_t i = 0; i < run.count; ++i) d[i] = AsW(ClampElevation(AsF(b[i]) + AsF(o[i])));
            break;
        case ERule::kAzimuth: d[0] = AsW(WrapAzimuth(AsF(b[0]) + AsF(o[0]))); break;
        case ERule::kClass:
            for (std::uint32_t i = 0; i < run.count; ++i) d[i] = ClassOf(o[i], b[i]);
            break;
        case ERule::kIds:
            for (std::uint32_t i = 0; i < run.count; ++i) d[i] = NonzeroHalves(o[i], b[i]);
            break;
        case ERule::kHalves:
        case ERule::kTime:
            for (std::uint32_t i = 0; i < run.count; ++i) d[i] = o[i];
            break;
        }
    }
    // An overlay's differences can push the sum outside the post-effect limits, so the block is
    // clamped before the result is published.
    NormalisePostEffectBlock(&r);
    *out = r;
}

// Runs the additive rules backwards. The result is not normalised, since differences may rightly
// be negative: a colour of 0.2 against a base of 0.5 is stored as -0.3, and adding it to 0.5 gives
// about 0.2 again.
void DeriveParamSet(SStageEnvParam* out, const SStageEnvParam& set, const SStageEnvParam& base) {
    SStageEnvParam r = *out;
    for (std::uint32_t k = 0; k < kRuns.count; ++k) {
        const SRun& run = kRuns.runs[k];
        const std::uint32_t* x = set.words + run.first;
        const std::uint32_t* b = base.words + run.first;
        std::uint32_t* d = r.words + run.first;
        switch (run.rule) {
        case ERule::kKeep: break;
        case ERule::kClampedSum:
        case ERule::kClampedSumLerp:
        case ERule::kSum:
        case ERule::kSumTakeTo:
            for (std::uint32_t i = 0; i < run.count; ++i) d[i] = AsW(AsF(x[i]) - AsF(b[i]));
            break;
        case ERule::kElevation:
            for (std::uint32_t i = 0; i < run.count; ++i) d[i] = AsW(ClampElevation(AsF(x[i]) - AsF(b[i])));
            break;
        case ERule::kAzimuth: d[0] = AsW(WrapAzimuth(AsF(x[0]) - AsF(b[0]))); break;
        case ERule::kClass:
            for (std::uint32_t i = 0; i < run.count; ++i) d[i] = ClassOf(x[i], b[i]);
            break;
        case ERule::kIds:
        case ERule::kHalves:
            // Packed halves are not subtracted. The overlay carries the base's own words, so
            // laying it on that base leaves them unchanged.
            for (std::uint32_t i = 0; i < run.count; ++i) d[i] = b[i];
            break;
        case ERule::kTime:
            for (std::uint32_t i = 0; i < run.count; ++i) d[i] = x[i];
            break;
        }
    }
    *out = r;
}

void BlendParamSets(SStageEnvParam* out, const SStageEnvParam& from, const SStageEnvParam& to, float w, bool forward,
                    bool partial) {
    // A NaN weight fails the first comparison and becomes 0, so the result stays at from.
    w = w > 0.0f ? (w < 1.0f ? w : 1.0f) : 0.0f;
    SStageEnvParam r = *out;
    // The two forms differ in the last bits: each field keeps the one of its block.
    auto lerpRun = [w](std::uint32_t* d, const std::uint32_t* f, const std::uint32_t* t, std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) d[i] = AsW(AsF(f[i]) + (AsF(t[i]) - AsF(f[i])) * w);
    };
    const float keep = 1.0f - w;
    auto productRun = [w, keep](std::uint32_t* d, const std::uint32_t* f, const std::uint32_t* t, std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) d[i] = AsW(keep * AsF(f[i]) + w * AsF(t[i]));
    };
    // A partial blend touches just the spans below; lights, sky, wind and the other words keep
    // what out held.
    if (partial) {
        // The fog block, the height fog and the post-effect block: the colours in the
        // product form, the rest in the difference form.
        constexpr std::uint32_t kSpans[6][3] = {{208, 236, 1}, {240, 256, 0}, {272, 284, 1},
                                                {288, 300, 0}, {608, 636, 1}, {640, 660, 0}};
        for (const auto& span : kSpans) {
            // For the span 208 to 236 this gives word 52 and a length of (236 - 208) / 4 + 1 = 8.
            const std::uint32_t first = span[0] / 4, n = (span[1] - span[0]) / 4 + 1;
            if (span[2] != 0) productRun(r.words + first, from.words + first, to.words + first, n);
            else lerpRun(r.words + first, from.words + first, to.words + first, n);
        }
        *out = r;
        return;
    }
    for (std::uint32_t k = 0; k < kRuns.count; ++k) {
        const SRun& run = kRuns.runs[k];
        const std::uint32_t* f = from.words + run.first;
        const std::uint32_t* t = to.words + run.first;
        std::uint32_t* d = r.words + run.first;
        switch (run.rule) {
        case ERule::kKeep: break;
        case ERule::kClampedSum: productRun(d, f, t, run.count); break;
        case ERule::kClampedSumLerp:
        case ERule::kSum:
        case ERule::kElevation: lerpRun(d, f, t, run.count); break;
        case ERule::kAzimuth:
            if (forward && run.first == kLight0Azimuth) {
                // The sun always turns towards decreasing angles.
                float delta = AsF(f[0]) - AsF(t[0]);
                // From -170 to 170 the raw difference is -340, so the turn is 20 degrees
                // downwards; at half weight -170 - 10 = -180 wraps to 180. From 170 to -170 it
                // goes the long way, 340 degrees.
                if (delta < 0.0f) delta += 360.0f;
                d[0] = AsW(WrapAzimuth(AsF(f[0]) - delta * w));
            } else {
                lerpRun(d, f, t, 1);
            }
            break;
        case ERule::kSumTakeTo:
        case ERule::kIds:
        case ERule::kHalves:
        case ERule::kTime:
            // These words cannot be mixed, so they switch to the target's values at the first
            // blended step, whatever the weight.
            for (std::uint32_t i = 0; i < run.count; ++i) d[i] = t[i];
            break;
        case ERule::kClass:
            for (std::uint32_t i = 0; i < run.count; ++i) d[i] = ClassOf(t[i], f[i]);
            break;
        }
    }
    *out = r;
}

// Works in place and takes each limit independently. The small positive floor keeps some values
// above zero, and an infinite value comes down to the largest finite float.
void NormalisePostEffectBlock(SStageEnvParam* set) {
    constexpr float kEpsilon = 1.1920929e-5f;
    auto clamp = [set](std::uint32_t at, float lo, float hi) {
        const float v = set->F(SStageEnvParam::kPostEffect + at);
        // A NaN takes the floor: the renderer never sees it.
        set->SetF(SStageEnvParam::kPostEffect + at, !(v >= lo) ? lo : (v > hi ? hi : v));
    };
    constexpr float kNoLimit = 3.4028235e38f;
    clamp(32, 0.0f, kNoLimit);
    clamp(36, kEpsilon, 1.0f);
    clamp(40, 1.0f, kNoLimit);
    clamp(44, kEpsilon, kNoLimit);
    clamp(48, 0.0f, 1.0f);
    clamp(52, 0.0f, kNoLimit);
}
