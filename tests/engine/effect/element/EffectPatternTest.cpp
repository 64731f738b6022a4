/*
 * Builds small texture patterns as raw bytes and checks how frame positions advance, how they
 * become texture rectangles, and which records the load check refuses. The mode in a pattern's
 * first word selects the table of functions that PatternOps returns, so the tests reach each mode
 * through the same calls. Playback state lives outside the pattern, in a buffer holding an integer
 * frame and then a float position.
 */
#include "engine/effect/element/EffectPattern.h"

#include "engine/effect/data/EffectBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace fzgl {
namespace {

// Frame k spans u k .. k + 0.25 and v 0 .. 1.
std::vector<std::uint8_t> MakePattern(std::uint32_t mode, float rate, std::uint32_t frames) {
    // A 16-byte header (mode at 0, rate at 8, frame count at 12) is followed by 16 bytes per
    // frame: u0, v0, u1, v1. v0 is left at zero.
    std::vector<std::uint8_t> p(16 + 16 * frames, 0);
    SetEffectU32(p.data(), mode);
    SetEffectF32(p.data() + 8, rate);
    SetEffectU32(p.data() + 12, frames);
    for (std::uint32_t k = 0; k < frames; ++k) {
        SetEffectF32(p.data() + 16 + 16 * k, static_cast<float>(k));
        SetEffectF32(p.data() + 24 + 16 * k, static_cast<float>(k) + 0.25f);
        SetEffectF32(p.data() + 28 + 16 * k, 1.0f);
    }
    return p;
}

float Position(const std::vector<std::uint8_t>& p, float position, std::uint32_t start, float time, float life) {
    return PatternOps(p.data()).nextPatternPosition(p.data(), position, start, time, life);
}

TEST(EffectPattern, ModesFollowTheirTable) {
    // Mode 1 runs from the start frame and wraps at the frame count: 3 + 10 x 0.75 = 10.5, less 8
    // is 2.5.
    EXPECT_FLOAT_EQ(Position(MakePattern(1, 10.0f, 8), 0, 3, 0.75f, 0), 2.5f);
    EXPECT_FLOAT_EQ(Position(MakePattern(2, 2.0f, 4), 0, 0, 3.0f, 2.0f), 3.0f);
    // Mode 0 returns the position it was given, whatever the rate and time.
    EXPECT_FLOAT_EQ(Position(MakePattern(0, 2.0f, 4), 1.5f, 0, 3.0f, 2.0f), 1.5f);

    // Stepped: positions 0..5 then 0 again; two updates a frame.
    const auto stepped = MakePattern(3, 2.0f, 3);
    std::uint8_t state[16] = {};
    const float expected[] = {1, 2, 3, 4, 5, 0};
    const std::uint32_t frameOf[] = {0, 1, 1, 2, 2, 0};
    for (int k = 0; k < 6; ++k) {
        PatternOps(stepped.data()).advancePattern(stepped.data(), state);
        const float position = EffectF32(state + 4);
        EXPECT_EQ(position, expected[k]);
        std::uint8_t rect[16];
        // The rectangle lookup divides by the rate of 2: position 3 gives frame 1, position 5
        // gives frame 2.
        PatternOps(stepped.data()).getPatternRect(stepped.data(), rect, static_cast<std::uint32_t>(position), 0);
        EXPECT_EQ(EffectF32(rect), static_cast<float>(frameOf[k])) << k;
    }
    PatternOps(stepped.data()).setPatternFrame(stepped.data(), state, 4);
    EXPECT_EQ(EffectU32(state), 2u); // trunc(fmod(8, 6))
    EXPECT_EQ(PatternOps(stepped.data()).wrapPatternFrame(stepped.data(), 4), 2u);

    // These modes wrap at the frame count itself, 11 mod 4 = 3, and set both the integer and the
    // float. Mode 3 is absent because it wraps at rate x frames.
    for (std::uint32_t mode : {0u, 1u, 2u, 4u}) {
        const auto p = MakePattern(mode, 1.0f, 4);
        PatternOps(p.data()).setPatternFrame(p.data(), state, 11);
        EXPECT_EQ(EffectU32(state), 3u) << mode;
        EXPECT_EQ(EffectF32(state + 4), 3.0f) << mode;
    }
}

TEST(EffectPattern, ScrollWrapsAtTheRectangleCeiling) {
    auto p = MakePattern(4, 0, 1);
    // Mode 4 reads the rate's four bytes as two signed 16-bit speeds in 1/1024 per unit of time:
    // 0.5 along u and -1 along v. At time 2.5, u = 1.25 wraps to 0.25 and v = -2.5 to -0.5,
    // keeping its sign.
    SetEffectU16(p.data() + 8, 512);
    SetEffectU16(p.data() + 10, static_cast<std::uint16_t>(-1024));
    std::uint8_t rect[16];
    struct Case {
        float time, u, v;
    } const cases[] = {{0.5f, 0.25f, -0.5f}, {1.0f, 0.5f, 0.0f}, {2.5f, 0.25f, -0.5f}};
    for (const Case& c : cases) {
        PatternOps(p.data()).getPatternRect(p.data(), rect, 0, c.time);
        EXPECT_FLOAT_EQ(EffectF32(rect), c.u) << c.time;
        EXPECT_FLOAT_EQ(EffectF32(rect + 8), c.u + 0.25f) << c.time;
        EXPECT_FLOAT_EQ(EffectF32(rect + 4), c.v) << c.time;
    }
    // An index past the frames (positions come from floats) folds instead of reading on.
    PatternOps(p.data()).getPatternRect(p.data(), rect, 7, 0);
    EXPECT_EQ(EffectF32(rect), 0.0f);
    // A frame without height scrolls along u only (its v stays a number).
    SetEffectF32(p.data() + 28, 0.0f);
    PatternOps(p.data()).getPatternRect(p.data(), rect, 0, 0.5f);
    EXPECT_FLOAT_EQ(EffectF32(rect), 0.25f);
    // A remainder by a height of 0 would be NaN, which equals nothing and would fail here.
    EXPECT_EQ(EffectF32(rect + 4), 0.0f);
    EXPECT_EQ(EffectF32(rect + 12), 0.0f);
}

TEST(EffectPattern, LoadRefusesPatternsNoModeCanRun) {
    // Three frames need 16 + 3 x 16 = 64 bytes, so a record that fits exactly is accepted.
    EXPECT_TRUE(VerifyEffectPattern(MakePattern(3, 2.0f, 3).data(), 64));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // The length the check is told, which can be less than `bytes` holds: two frames need 48
        // and are offered 47.
        std::uint64_t available;
    } const cases[] = {
        {"mode 5", MakePattern(5, 1.0f, 1), 32},
        {"no frames", MakePattern(0, 1.0f, 0), 16},
        {"frames past the record", MakePattern(0, 1.0f, 2), 47},
        {"stepped rate 0", MakePattern(3, 0.0f, 2), 48},
        {"stepped rate negative", MakePattern(3, -1.0f, 2), 48},
        {"stepped rate infinite", MakePattern(3, INFINITY, 2), 48},
        {"stepped rate NaN", MakePattern(3, NAN, 2), 48},
        {"header cut", MakePattern(0, 1.0f, 1), 15},
    };
    for (const Case& c : cases) EXPECT_FALSE(VerifyEffectPattern(c.bytes.data(), c.available)) << c.name;
}

} // namespace
} // namespace fzgl
