/*
 * Checks how the HUD splits numbers into digits and how the gauges turn ratios into rectangles,
 * masks and colours. The number tests go from the digit splitter and its texture cells up to the
 * timer, whose shown digits are read back from their UVs. The gauge tests lay out one block and
 * check where the mask cuts the fill, then how ratios at or beyond the limits behave. Colours that
 * depend on health thresholds need the game parameter blocks, so a fixture creates them and writes
 * known thresholds first.
 */
#include "game/data/GameParameterBlocks.h"
#include "game/ui/hud/HudNumbers.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/UnitGauges.h"
#include "game/ui/prim/UIColor.h"
#include "tests/game/main/ArchiveFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Digits come out highest first. A limit below the number's length keeps the low digits: 12345
// with a limit of 2 gives 4, 5, as if taken modulo 100. Zero still yields one digit, so a counter
// never goes blank.
TEST(HudNumbersTest, DigitsAreSplitWithoutLeadingZerosAndTheHighestDropped) {
    struct Case {
        std::uint32_t maxDigits, value;
        std::vector<int> digits;
    } cases[] = {{8, 0, {0}},          {8, 100, {1, 0, 0}},    {2, 12345, {4, 5}},
                 {3, 12345, {3, 4, 5}}, {8, 99999999, {9, 9, 9, 9, 9, 9, 9, 9}}, {1, 57, {7}},
                 {8, 10, {1, 0}}};
    for (const Case& c : cases) {
        std::uint8_t out[8] = {};
        const std::uint32_t n = SplitDecimalDigits(out, c.maxDigits, c.value);
        // The sizes have to match before the loop, which indexes the expected digits by the
        // returned count.
        ASSERT_EQ(n, c.digits.size()) << c.value;
        for (std::uint32_t i = 0; i < n; ++i) EXPECT_EQ(out[i], c.digits[i]) << c.value << " digit " << i;
    }
}

// A cell's U is its index times the digit width: 12 x 24 = 288 in the small strip, 11 x 72 = 792
// in the big one. Small cell 12 is 48 wide, twice a plain digit.
TEST(HudNumbersTest, StripCellsFollowTheirTextures) {
    const DigitCellUV wide = GetSmallDigitCell(12), plain = GetSmallDigitCell(3);
    EXPECT_FLOAT_EQ(wide.u, 288.0f / 512.0f);
    EXPECT_FLOAT_EQ(wide.w, 48.0f / 512.0f);
    EXPECT_FLOAT_EQ(plain.w, 24.0f / 512.0f);
    EXPECT_FLOAT_EQ(plain.h, 36.0f / 128.0f);
    const DigitCellUV big = GetBigDigitCell(11);
    EXPECT_FLOAT_EQ(big.u, 792.0f / 1024.0f);
    EXPECT_FLOAT_EQ(big.h, 96.0f / 512.0f);
}

// The digit a timer sprite shows, from its U.
int TimerDigit(const CPrimSprt& s) { return static_cast<int>(std::lround(s.uv[0] * 1024.0f / 72.0f)); }

// The timer counts 60 frames to the second. 363630 frames are 101 minutes and 30 frames: the
// minutes stop at 99, but the other groups still show the true remainder, 0 seconds and 30 / 60 =
// 50 hundredths. Negative and NaN inputs read as zero.
TEST(HudNumbersTest, TheTimerSplitsFramesAndClampsItsGroups) {
    struct Case {
        float frames;
        int minutes, seconds, hundredths;
    } cases[] = {{3599.5f, 0, 59, 99}, {360000.0f, 99, 0, 0}, {363630.0f, 99, 0, 50}, {-30.0f, 0, 0, 0},
                 {NAN, 0, 0, 0},       {1e30f, 99, 40, 0} /* clamped to 6,000,000 frames: 1666 min 40 s */,     {3600.0f * 61 + 60.0f, 61, 1, 0}};
    for (const Case& c : cases) {
        TimerDisplay timer;
        timer.Layout({100.0f, 200.0f}, c.frames, 81, false);
        // Each group is rebuilt from its two digit sprites, so this checks what a player would
        // read and not an intermediate value.
        EXPECT_EQ(TimerDigit(timer.groups[0].tens) * 10 + TimerDigit(timer.groups[0].ones), c.minutes) << c.frames;
        EXPECT_EQ(TimerDigit(timer.groups[1].tens) * 10 + TimerDigit(timer.groups[1].ones), c.seconds) << c.frames;
        EXPECT_EQ(TimerDigit(timer.groups[2].tens) * 10 + TimerDigit(timer.groups[2].ones), c.hundredths)
            << c.frames;
    }
}

TEST(HudNumbersTest, TheTimerPlacesItsGroupsAndGlowsOnlyInAPresetColour) {
    TimerDisplay timer;
    timer.Layout({100.0f, 200.0f}, 0.0f, 81, false);
    // The count walks the sprites as one run of 17 starting at the icon, so it depends on the icon
    // coming first and the others following it directly.
    const CPrimSprt* prims = &timer.icon;
    int shown = 0;
    for (int i = 0; i < 17; ++i) shown += !prims[i].IsHidden();
    EXPECT_EQ(shown, 17);
    EXPECT_EQ(timer.icon.rect[1], 204.0f);
    // The icon takes the first 32, so the minutes start at 100 + 32. Digits advance by 24 but are
    // 36 wide, so neighbouring cells overlap by 12.
    EXPECT_EQ(timer.groups[0].tens.rect[0], 132.0f);
    EXPECT_EQ(timer.groups[0].ones.rect[0], 156.0f);
    EXPECT_EQ(timer.groups[0].ones.rect[2] - timer.groups[0].ones.rect[0], 36.0f);
    EXPECT_EQ(timer.groups[1].tens.rect[0], 192.0f);
    EXPECT_EQ(timer.groups[2].tens.rect[0], 256.0f);
    EXPECT_EQ(timer.separator1.rect[0], 184.0f);
    EXPECT_EQ(timer.separator2.rect[0], 244.0f);
    EXPECT_EQ(timer.separator1Glow.BlendMode(), 1u);
    EXPECT_EQ(timer.groups[1].ones.color, GetUIColor(81));

    // A colour of 0xFFFFFFFF is not a preset: the digits turn white and the 8 glow sprites are
    // hidden. The last flag drops the icon and gives its 32 back, moving the digits left.
    timer.Layout({100.0f, 200.0f}, 0.0f, 0xFFFFFFFFu, true);
    shown = 0;
    for (int i = 0; i < 17; ++i) shown += !prims[i].IsHidden();
    EXPECT_EQ(shown, 8) << "the 9 plain ones less the icon";
    EXPECT_EQ(timer.groups[0].tens.rect[0], 100.0f) << "32 further left";
    EXPECT_EQ(timer.groups[0].tens.color, (Rgba8{255, 255, 255, 255}));
}

TEST(HudNumbersTest, CountersStartEmptyAndResetKeepsThePrimitives) {
    GoldBox gold;
    EXPECT_EQ(gold.amount, 0u);
    EXPECT_EQ(gold.position[0], 0.0f);
    gold.amount = 5;
    gold.position[1] = 3.0f;
    gold.prims.icon.rect[0] = 7.0f;
    // Reset clears the amount and the position only; the primitives keep their last layout, as the
    // icon's 7 shows.
    gold.Reset();
    EXPECT_EQ(gold.amount, 0u);
    EXPECT_EQ(gold.position[1], 0.0f);
    EXPECT_EQ(gold.prims.icon.rect[0], 7.0f);
    MedalBox medals;
    EXPECT_EQ(medals.count, 0u);
}

// --- gauges -------------------------------------------------------------------------

TEST(UnitGaugeTest, TheMaskCutsTheFillAtItsValueWithAnEdgeAsHighAsTheFill) {
    // The edge piece is as wide as the fill is high, and the ratio moves it over the remaining
    // length, so it stays inside the fill at both ends. The cover then hides the rest up to the
    // fill's right end.
    GaugeBlock block;
    // Large gauge at length factor 1: L = 688, fills from x + 8 over 672, 32 high.
    LayoutLargeGauge(block, 0.5f, 100, 0.7f, 1.0f, {100.0f, 50.0f}, 0);
    EXPECT_EQ(block.frame.rect[2], 788.0f);
    EXPECT_EQ(block.frame.rect[3], 106.0f);
    EXPECT_EQ(block.frame.DepthFunc(), 0u);
    EXPECT_FLOAT_EQ(block.frame.depth, 0.001f);
    EXPECT_EQ(block.main.rect[0], 108.0f);
    EXPECT_EQ(block.main.rect[2], 780.0f);
    EXPECT_EQ(block.main.rect[3] - block.main.rect[1], 32.0f);
    EXPECT_EQ(block.main.DepthFunc(), 1u);
    // e = 32, v = (672 - 32) x 0.5 = 320: edge 108 + 352 - 32 .. 460, cover to 780.
    EXPECT_EQ(block.mainMask.edge.rect[0], 428.0f);
    EXPECT_EQ(block.mainMask.edge.rect[2], 460.0f);
    EXPECT_FLOAT_EQ(block.mainMask.edge.uv[0], 16.0f / 64.0f);
    EXPECT_FLOAT_EQ(block.mainMask.edge.uv[3], 32.0f / 64.0f);
    EXPECT_EQ(block.mainMask.edge.PixelShader(), 7u);
    EXPECT_EQ(block.mainMask.cover.rect[0], 460.0f);
    EXPECT_EQ(block.mainMask.cover.rect[2], 780.0f);
    // Trail: v = 448: edge ends at 108 + 480.
    EXPECT_EQ(block.trailMask.edge.rect[2], 588.0f);
    EXPECT_EQ(block.trail.color, GetUIColor(18));
    // The depth reset between the fills writes no colour over the whole frame.
    EXPECT_EQ(block.depthReset.BlendMode(), 11u);
    EXPECT_EQ(block.depthReset.DepthFunc(), 0u);
    EXPECT_EQ(block.depthReset.rect[2], 788.0f);
}

TEST(UnitGaugeTest, FullAndEmptyRatiosAndOutOfRangeValues) {
    GaugeBlock block;
    // At a ratio of 1 nothing is cut, so both mask pieces are hidden; at 0 the fill itself is
    // hidden instead of being masked away.
    LayoutLargeGauge(block, 1.0f, 100, 1.0f, 0.0f, {0.0f, 0.0f}, 0);
    EXPECT_TRUE(block.mainMask.edge.IsHidden());
    EXPECT_TRUE(block.mainMask.cover.IsHidden());
    EXPECT_FALSE(block.main.IsHidden());
    EXPECT_EQ(block.frame.rect[2], 278.0f) << "length factor 0";
    LayoutLargeGauge(block, 0.0f, 0, 0.0f, 0.0f, {0.0f, 0.0f}, 0);
    EXPECT_TRUE(block.main.IsHidden());
    EXPECT_TRUE(block.trail.IsHidden());
    // The length factor is clamped as well: 2 gives the same 688 wide frame as 1, while 0 gave
    // 278.
    LayoutLargeGauge(block, 1.5f, 0, NAN, 2.0f, {0.0f, 0.0f}, 0);
    EXPECT_TRUE(block.mainMask.edge.IsHidden()) << "clamped to 1";
    EXPECT_TRUE(block.trail.IsHidden()) << "NaN counts as 0";
    EXPECT_EQ(block.frame.rect[2], 688.0f);
}

TEST(UnitGaugeTest, OtherGaugeShapes) {
    GaugeBlock block;
    // The same mask rule applies to other fill heights; only the sizes and presets change between
    // these gauges.
    LayoutFixedGauge(block, 0.25f, 0.5f, {10.0f, 20.0f});
    EXPECT_EQ(block.frame.rect[2], 490.0f);
    EXPECT_EQ(block.frame.rect[3], 68.0f);
    EXPECT_EQ(block.main.rect[0], 18.0f);
    EXPECT_EQ(block.main.rect[1], 24.0f);
    EXPECT_EQ(block.main.rect[2], 478.0f);
    EXPECT_EQ(block.main.color, GetUIColor(39));
    EXPECT_EQ(block.trail.color, GetUIColor(40));
    // A 24-high fill: e = 24, v = (460 - 24) x 0.25 = 109: edge ends at 18 + 133.
    EXPECT_EQ(block.mainMask.edge.rect[2], 151.0f);
    EXPECT_EQ(block.mainMask.edge.rect[2] - block.mainMask.edge.rect[0], 24.0f);
    LayoutSecondGauge(block, 0.5f, 0.5f, 0.5f, {0.0f, 0.0f});
    EXPECT_EQ(block.frame.rect[2], 483.0f);
    EXPECT_EQ(block.main.rect[2], 471.0f);
    EXPECT_EQ(block.main.color, GetUIColor(19));
    // The last argument is the fill's length: 200 runs from 4 to 204, and the frame is 16 wider.
    LayoutCompactGauge(block, 0.5f, 100, 0.5f, {0.0f, 0.0f}, 200.0f);
    EXPECT_EQ(block.frame.rect[2], 216.0f);
    EXPECT_EQ(block.frame.rect[3], 40.0f);
    EXPECT_EQ(block.main.rect[0], 4.0f);
    EXPECT_EQ(block.main.rect[2], 204.0f);
    EXPECT_EQ(block.main.DepthFunc(), 1u);
}

class DangerGaugeTest : public ArchiveFixture {
protected:
    // The blocks are created after the base fixture is set up and destroyed before it is torn
    // down. The thresholds are written straight into the live block, so they last only until
    // Destroy. A null block stops here, before the writes, and the test body is then skipped.
    void SetUp() override {
        ArchiveFixture::SetUp();
        GameParameterBlocks::Create();
        auto* block = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(3));
        ASSERT_NE(block, nullptr);
        block[0] = 50; // healthy above half
        block[1] = 25; // danger at a quarter or below
    }
    void TearDown() override {
        GameParameterBlocks::Destroy();
        ArchiveFixture::TearDown();
    }
};

// With the thresholds at 50 and 25, a ratio of 0.2 is danger, 0.4 is warning and 0.9 is healthy.
// Only danger depends on the frame: it starts at preset 17, comes closest to preset 16 at frame 30
// and is back at 60.
TEST_F(DangerGaugeTest, TheDangerColourBlinksBetweenItsTwoPresets) {
    GaugeBlock block;
    const Rgba8 a = GetUIColor(17), b = GetUIColor(16);
    LayoutLargeGauge(block, 0.2f, 100, 0.2f, 0.0f, {0.0f, 0.0f}, 0);
    EXPECT_EQ(block.main.color, (Rgba8{a.r, a.g, a.b, 255})) << "frame 0: preset 17";
    LayoutLargeGauge(block, 0.2f, 100, 0.2f, 0.0f, {0.0f, 0.0f}, 60);
    EXPECT_EQ(block.main.color, (Rgba8{a.r, a.g, a.b, 255})) << "frame 60: back to preset 17";
    LayoutLargeGauge(block, 0.2f, 100, 0.2f, 0.0f, {0.0f, 0.0f}, 30);
    // 0.99 of preset 16 and 0.01 of preset 17, truncated.
    EXPECT_EQ(block.main.color.r, static_cast<std::uint8_t>(a.r * 0.01 + b.r * 0.99));
    EXPECT_EQ(block.main.color.g, static_cast<std::uint8_t>(a.g * 0.01 + b.g * 0.99));
    // Frame 30 is where a blink would show most, so matching the plain preset here proves that the
    // colour is steady.
    LayoutLargeGauge(block, 0.4f, 100, 0.4f, 0.0f, {0.0f, 0.0f}, 30);
    EXPECT_EQ(block.main.color, GetUIColor(15)) << "warning does not blink";
    LayoutLargeGauge(block, 0.9f, 100, 0.9f, 0.0f, {0.0f, 0.0f}, 30);
    EXPECT_EQ(block.main.color, GetUIColor(14));
}

} // namespace
