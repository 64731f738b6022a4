/*
 * Chooses which 16-byte rectangle of a pattern record a particle shows, through one row of
 * functions per mode. Setting a frame seeds the start and position in the particle's state,
 * advancing recomputes the position from the state, and the rectangle functions turn an index into
 * four floats. Position, index and wrap must come from the same row, because mode 3 counts in
 * steps of a frame where the other modes count whole frames. The record must have passed
 * VerifyEffectPattern first, as the functions divide by its frame count and rate without checking
 * them.
 */
#include "engine/effect/element/EffectPattern.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/math/MathScalar.h"

#include <cmath>

namespace fzgl {

namespace {

std::uint32_t PatternFrameCount(const std::uint8_t* p) { return EffectU32(p + pattern::kFrameCount); }
float PatternRate(const std::uint8_t* p) { return EffectF32(p + pattern::kRate); }

// Positions come from run-time floats, so every index is folded before it reads a frame.
const std::uint8_t* PatternFrame(const std::uint8_t* p, std::uint32_t index) {
    // With 4 frames, index 9 folds to frame 1, whose rectangle starts at byte 32.
    return p + pattern::kFrames + 16u * (index % PatternFrameCount(p));
}

std::uint32_t TruncToIndex(float value) {
    const std::int32_t i = FloatToInt32Clamped(value);
    // Negative values become 0, since casting them to unsigned would give a huge index.
    return i < 0 ? 0u : static_cast<std::uint32_t>(i);
}

void CopyPatternRect(const std::uint8_t* p, std::uint8_t* rect, std::uint32_t index) {
    const std::uint8_t* frame = PatternFrame(p, index);
    for (int k = 0; k < 16; ++k) rect[k] = frame[k];
}

// Rows whose position never moves still need a callable entry, so callers need no null test.
void PatternKeepPosition(const std::uint8_t*, std::uint8_t*) {}

float PatternSamePosition(const std::uint8_t*, float position, std::uint32_t, float, float) { return position; }

// Computed afresh from the time, so the old position is ignored and no error accumulates: rate 10,
// time 0.75, start 2 and 4 frames give 9.5, folded to 1.5.
float PatternTimePosition(const std::uint8_t* p, float, std::uint32_t start, float time, float) {
    return std::fmod(time * PatternRate(p) + static_cast<float>(start), static_cast<float>(PatternFrameCount(p)));
}

// The rate here is the number of frames passed in one lifetime, however long that lifetime is.
float PatternLifetimePosition(const std::uint8_t* p, float, std::uint32_t start, float time, float lifetime) {
    return std::fmod(time * PatternRate(p) / lifetime + static_cast<float>(start),
                     static_cast<float>(PatternFrameCount(p)));
}

// Moves one step per call and ignores time, so the speed depends on how often it is called. The
// rate is the number of steps a frame lasts: 4 frames at rate 3 wrap at 12.
float PatternSteppedPosition(const std::uint8_t* p, float position, std::uint32_t, float, float) {
    return std::fmod(position + 1.0f, static_cast<float>(PatternFrameCount(p)) * PatternRate(p));
}

// Writes only the position; time and lifetime must already be current in the state.
template <float (*Next)(const std::uint8_t*, float, std::uint32_t, float, float)>
void PatternAdvanceWith(const std::uint8_t* p, std::uint8_t* state) {
    const float next = Next(p, EffectF32(state + pattern::kStatePosition), EffectU32(state + pattern::kStateStart),
                            EffectF32(state + pattern::kStateTime), EffectF32(state + pattern::kStateLifetime));
    SetEffectF32(state + pattern::kStatePosition, next);
}

void PatternSetFolded(const std::uint8_t* p, std::uint8_t* state, std::uint32_t frame) {
    const std::uint32_t start = frame % PatternFrameCount(p);
    SetEffectU32(state + pattern::kStateStart, start);
    SetEffectF32(state + pattern::kStatePosition, static_cast<float>(start));
}

void PatternSetStepped(const std::uint8_t* p, std::uint8_t* state, std::uint32_t frame) {
    const float rate = PatternRate(p);
    // Start and position are both kept in steps: frame 5 of 4 at rate 3 gives 15, folded to 3, the
    // first step of frame 1.
    const std::uint32_t start = TruncToIndex(
        std::fmod(static_cast<float>(frame) * rate, static_cast<float>(PatternFrameCount(p)) * rate));
    SetEffectU32(state + pattern::kStateStart, start);
    SetEffectF32(state + pattern::kStatePosition, static_cast<float>(start));
}

void PatternRectOfIndex(const std::uint8_t* p, std::uint8_t* rect, std::uint32_t index, float) {
    CopyPatternRect(p, rect, index);
}

void PatternRectStepped(const std::uint8_t* p, std::uint8_t* rect, std::uint32_t index, float) {
    // Turns steps back into a frame: at rate 3, step 7 shows frame 2.
    CopyPatternRect(p, rect, TruncToIndex(static_cast<float>(index) / PatternRate(p)));
}

void PatternRectScrolled(const std::uint8_t* p, std::uint8_t* rect, std::uint32_t index, float time) {
    const std::uint8_t* frame = PatternFrame(p, index);
    const float uMin = EffectF32(frame), vMin = EffectF32(frame + 4), uMax = EffectF32(frame + 8),
                vMax = EffectF32(frame + 12);
    // This mode reads the rate's four bytes as two signed speeds, so they must not be read as a
    // float here.
    const float scrollU = static_cast<float>(static_cast<std::int16_t>(EffectU16(p + pattern::kRate)));
    const float scrollV = static_cast<float>(static_cast<std::int16_t>(EffectU16(p + pattern::kRate + 2)));
    // A frame without extent along an axis does not scroll along it: the remainder by 0
    // would put NaN into every texture coordinate.
    const auto scrolled = [time](float speed, float extent) {
        // The wrap is a whole number of texture units, at least 1 for a nonzero extent. Speed 512
        // at time 3 gives 1.5, which an extent of 0.25 wraps to 0.5.
        const float wrap = std::ceil(std::fabs(extent));
        return wrap > 0.0f ? std::fmod(speed * time * (1.0f / 1024.0f), wrap) : 0.0f;
    };
    const float du = scrolled(scrollU, uMax - uMin);
    const float dv = scrolled(scrollV, vMax - vMin);
    // Both corners move by the same offset, so the rectangle keeps its size.
    SetEffectF32(rect, uMin + du);
    SetEffectF32(rect + 4, vMin + dv);
    SetEffectF32(rect + 8, uMax + du);
    SetEffectF32(rect + 12, vMax + dv);
}

std::uint32_t PatternWrapFolded(const std::uint8_t* p, std::uint32_t index) { return index % PatternFrameCount(p); }

std::uint32_t PatternWrapStepped(const std::uint8_t* p, std::uint32_t index) {
    return TruncToIndex(static_cast<float>(index % PatternFrameCount(p)) * PatternRate(p));
}

} // namespace

// The row number is the mode number stored in the record, so rows cannot be reordered.
const S_EFFECT_PATTERN_OPS EffectPatternOps[pattern::kModeCount] = {
    {PatternKeepPosition, PatternSamePosition, PatternSetFolded, PatternRectOfIndex, PatternWrapFolded},
    {PatternAdvanceWith<PatternTimePosition>, PatternTimePosition, PatternSetFolded, PatternRectOfIndex,
     PatternWrapFolded},
    {PatternAdvanceWith<PatternLifetimePosition>, PatternLifetimePosition, PatternSetFolded, PatternRectOfIndex,
     PatternWrapFolded},
    {PatternAdvanceWith<PatternSteppedPosition>, PatternSteppedPosition, PatternSetStepped, PatternRectStepped,
     PatternWrapStepped},
    {PatternKeepPosition, PatternSamePosition, PatternSetFolded, PatternRectScrolled, PatternWrapFolded},
};

// The mode is not range-checked here.
const S_EFFECT_PATTERN_OPS& PatternOps(const std::uint8_t* p) { return EffectPatternOps[EffectU32(p + pattern::kMode)]; }

bool VerifyEffectPattern(const std::uint8_t* p, std::uint64_t available) {
    // Must come first: it covers the header reads below and keeps the later subtraction from
    // wrapping.
    if (available < pattern::kFrames) return false;
    const std::uint32_t mode = EffectU32(p + pattern::kMode);
    const std::uint32_t frames = PatternFrameCount(p);
    if (mode >= pattern::kModeCount || frames == 0) return false;
    // The 64-bit product cannot overflow, even for the largest frame count.
    if (std::uint64_t{frames} * 16u > available - pattern::kFrames) return false;
    if (mode == 3) {
        const float rate = PatternRate(p);
        if (!(rate > 0.0f) || !std::isfinite(rate)) return false;
        // The stepped position runs to frameCount x rate and must stay a usable float index.
        if (!(static_cast<double>(frames) * rate < 16777216.0)) return false;
    }
    return true;
}

} // namespace fzgl
