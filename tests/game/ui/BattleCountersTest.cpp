/*
 * Checks the sprite layouts of the gold counter, combo counter, stock badge and map icon. Each
 * test passes a position and values to a layout function, then reads back the hidden flags,
 * rectangles, colours and texture coordinates of the sprites it filled. The digit a sprite shows
 * is worked out from its left texture coordinate. The fixture sets the two global sheet pointers
 * before a test and clears them after it.
 */
#include "tests/game/ui/HudSheetStandIn.h"
#include "game/ui/hud/BattleCounters.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/text/CommonSheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class BattleCountersTest : public ::testing::Test {
protected:
    void SetUp() override {
        HudSheet = HudGaugeSheet = EmptyHudSheet();
    }
    void TearDown() override { HudSheet = HudGaugeSheet = nullptr; }
};

// Turns the left texture coordinate back into a cell number: 24-texel cells on a 512-texel sheet,
// so a 9 starts at 216 / 512 and gives 9. Rounding absorbs float error. This holds only while the
// digit strip starts at the sheet's left edge.
int SmallDigit(const CPrimSprt& s) { return static_cast<int>(std::lround(s.uv[0] * 512.0f / 24.0f)); }
// The same for the combo's 72-texel cells on a 1024-texel sheet: a 5 starts at 360 / 1024.
int BigDigit(const CPrimSprt& s) { return static_cast<int>(std::lround(s.uv[0] * 1024.0f / 72.0f)); }

TEST_F(BattleCountersTest, GoldDigitsStandRightAlignedOnSixPlaces) {
    // Places are 18 apart and the last stays at 1794, so four digits start at 1794 - 3 x 18 = 1740
    // and six at 1704. An amount above 999999 shows as 999999, and zero still shows one digit.
    struct Case {
        std::uint32_t amount;
        std::vector<int> digits;
        float firstX;
    } cases[] = {{0, {0}, 1794.0f}, {999999, {9, 9, 9, 9, 9, 9}, 1704.0f}, {1234567, {9, 9, 9, 9, 9, 9}, 1704.0f},
                 {4200, {4, 2, 0, 0}, 1740.0f}};
    for (const Case& c : cases) {
        GoldCounterPrims block;
        LayoutGoldCounter(block, {1648.0f, 36.0f}, c.amount);
        const std::size_t n = c.digits.size();
        // Used digits fill the array from the front, leading digit first; the hidden ones are at
        // its end, so an index is not a decimal place.
        for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(block.digits[i].IsHidden(), i >= n) << c.amount << " " << i;
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(SmallDigit(block.digits[i]), c.digits[i]) << c.amount;
        EXPECT_FLOAT_EQ(block.digits[0].rect[0], c.firstX) << c.amount;
        EXPECT_FLOAT_EQ(block.digits[n - 1].rect[0], 1794.0f) << "the last place";
        EXPECT_FLOAT_EQ(block.digits[0].rect[1], 44.0f);
        EXPECT_EQ(block.digits[0].color, GetUIColor(48));
        EXPECT_FLOAT_EQ(block.unit.rect[0], 1814.0f);
        EXPECT_FLOAT_EQ(block.bar.rect[0], 1652.0f);
        EXPECT_FLOAT_EQ(block.bar.rect[2], 1836.0f);
    }
}

TEST_F(BattleCountersTest, TheComboPopScalesTheChangedDigitsAboutTheirCentres) {
    ComboCounterPrims block;
    LayoutComboCounter(block, {278.0f, 664.0f}, 5, 1.0f, 1);
    EXPECT_FALSE(block.digits[0].IsHidden());
    EXPECT_TRUE(block.digits[1].IsHidden());
    EXPECT_TRUE(block.digits[2].IsHidden());
    EXPECT_EQ(BigDigit(block.digits[0]), 5);
    // Unscaled at x - 40 = 238 .. 292, centre (265, 680); 1.5 times about it.
    EXPECT_FLOAT_EQ(block.digits[0].rect[0], 265.0f - 40.5f);
    EXPECT_FLOAT_EQ(block.digits[0].rect[2], 265.0f + 40.5f);
    EXPECT_FLOAT_EQ(block.digits[0].rect[1], 680.0f - 54.0f);
    EXPECT_FLOAT_EQ(block.digits[0].rect[3], 680.0f + 54.0f);
    EXPECT_EQ(block.digits[0].color.a, 127);
    EXPECT_EQ(block.digitGlows[0].BlendMode(), 1u);
    EXPECT_FLOAT_EQ(block.digitGlows[0].rect[0], block.digits[0].rect[0]);
    EXPECT_EQ(block.labelGlow.BlendMode(), 1u);
    EXPECT_EQ(block.label.BlendMode(), 0u);

    // The changed count runs from the right: 12 with 1 changed scales only the 2. A count beyond
    // the number of digits scales them all, and 0 scales none.
    struct Case {
        std::uint32_t count, changed;
        float pop;
        std::vector<bool> scaled;
    } cases[] = {{12, 1, 0.25f, {false, true}}, {12, 5, 0.25f, {true, true}}, {123, 2, 0.25f, {false, true, true}},
                 {5000, 0, 1.0f, {false, false, false}}, {7, 1, 9.0f, {true}}};
    for (const Case& c : cases) {
        LayoutComboCounter(block, {278.0f, 664.0f}, c.count, c.pop, c.changed);
        for (std::size_t i = 0; i < c.scaled.size(); ++i) {
            const float w = block.digits[i].rect[2] - block.digits[i].rect[0];
            EXPECT_EQ(w != 54.0f, c.scaled[i]) << c.count << " digit " << i;
        }
    }
    // Reads the block as the last case left it (7, pop 9), so that case must stay last: 54 x 1.5 =
    // 81.
    EXPECT_FLOAT_EQ(block.digits[0].rect[2] - block.digits[0].rect[0], 81.0f) << "a pop above 1 counts as 1";
    // The pop's end (and a pop that is not a number) draws a changed digit at half size.
    for (float end : {0.0f, NAN}) {
        LayoutComboCounter(block, {278.0f, 664.0f}, 7, end, 1);
        EXPECT_FLOAT_EQ(block.digits[0].rect[2] - block.digits[0].rect[0], 27.0f);
        EXPECT_EQ(block.digits[0].color.a, 255);
    }
    LayoutComboCounter(block, {278.0f, 664.0f}, 5000, 0.0f, 1);
    EXPECT_EQ(BigDigit(block.digits[0]) * 100 + BigDigit(block.digits[1]) * 10 + BigDigit(block.digits[2]), 999);
}

TEST_F(BattleCountersTest, TheStockBadgeCutsItsGlyphsFromTheDigitStrip) {
    StockBadgePrims block;
    LayoutStockBadge(block, 3, {1700.0f, 912.0f});
    EXPECT_FLOAT_EQ(block.base.rect[1], 924.0f);
    EXPECT_FALSE(block.caption.IsHidden()) << "no options: the caption shows";
    // The 396 texels checked below are 11 cells of 36, so this glyph lies on the same strip as the
    // digits.
    EXPECT_FLOAT_EQ(block.times.rect[0], 1776.0f);
    EXPECT_FLOAT_EQ(block.digit.rect[0], 1800.0f);
    EXPECT_FLOAT_EQ(block.digit.rect[3] - block.digit.rect[1], 40.0f);
    // The digit starts 36 x 3 and the glyph 396 texels right of the strip's origin.
    const SpriteDef& strip = GetCommonSpriteDef(72);
    EXPECT_FLOAT_EQ(block.times.uv[0], (strip.x + 396.0f) / strip.sheetWidth);
    EXPECT_FLOAT_EQ(block.digit.uv[0], (strip.x + 108.0f) / strip.sheetWidth);
}

TEST_F(BattleCountersTest, MapIconsComeFromTheTable) {
    struct Case {
        // A def of -1 marks an id without an icon, whose sprite must be hidden. The ids have gaps,
        // so def is not id plus a constant: 9 gives 95 but 11 gives 96.
        std::int32_t id, def;
    } cases[] = {{0, 87}, {1, -1}, {2, 88}, {9, 95}, {10, -1}, {11, 96}, {13, 98}, {14, -1}, {43, 99}, {-1, -1}};
    for (const Case& c : cases) {
        CPrimSprt sprite;
        LayoutCharacterMapIcon(sprite, {500.0f, 300.0f}, c.id, 2.0f, 90);
        EXPECT_EQ(sprite.IsHidden(), c.def < 0) << c.id;
        // -1 is no sprite index, so the lookup below must not be reached with it.
        if (c.def < 0) continue;
        const SpriteDef& d = GetHudSheetSprite(c.def);
        EXPECT_FLOAT_EQ(sprite.uv[0], static_cast<float>(d.x) / d.sheetWidth) << c.id;
        EXPECT_FLOAT_EQ(sprite.rect[2] - sprite.rect[0], static_cast<float>(d.w)) << "half size times 2";
        EXPECT_FLOAT_EQ((sprite.rect[0] + sprite.rect[2]) / 2.0f, 500.0f);
        EXPECT_EQ(sprite.color.a, 90);
    }
}

} // namespace
