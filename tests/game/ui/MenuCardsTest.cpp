// The camp's cards and the commendation row's pieces over stand-in sheets: the defeat
// bar's length and colour, its capped count, the star row, the level digits and the
// badge lookup.
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/MenuCards.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/text/CommonSheet.h"
#include "tests/game/ui/HudSheetStandIn.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class MenuCardsTest : public ::testing::Test {
protected:
    void SetUp() override { MenuPartsSheet = HudGaugeSheet = FaceIconSheet = EmptyHudSheet(); }
    void TearDown() override { MenuPartsSheet = HudGaugeSheet = FaceIconSheet = nullptr; }
};

// Counts visible sprites wherever they stand in the array; that they fill it from the front has to
// be checked separately.
std::uint32_t ShownCount(const CPrimSprt* s, std::uint32_t n) {
    std::uint32_t k = 0;
    for (std::uint32_t i = 0; i < n; ++i) k += s[i].IsHidden() ? 0 : 1;
    return k;
}

// The digit strip's cell of a digit sprite (36-wide cells from the strip's origin).
std::int32_t DigitOf(const CPrimSprt& s) {
    // Turns the coordinate back into a pixel column and counts cells from the strip's origin. A
    // digit 4 starts 144 pixels in, and 144 / 36 = 4; the rounding absorbs float error.
    const SpriteDef& strip = GetCommonSpriteDef(72);
    return static_cast<std::int32_t>(std::lround((s.uv[0] * strip.sheetWidth - strip.x) / 36.0f));
}

// The width is 802 times count / goal, held at 802: 250 of 500 gives 401, and 1200 of 500 stays
// full. Goal 0 must not be divided by. That case also has a full bar in the early colour, which
// shows that the colour does not follow the length.
TEST_F(MenuCardsTest, TheDefeatBarGrowsInFloatsAndChangesColourAt500) {
    struct Case {
        std::int32_t count, goal;
        float width;
        bool shown;
        bool late; // the colour from 500 on
    } cases[] = {
        {250, 500, 401.0f, true, false}, // an integer quotient would give an empty bar
        {499, 500, 802.0f * 499.0f / 500.0f, true, false},
        {500, 500, 802.0f, true, true},
        {1200, 500, 802.0f, true, true},
        {5, 0, 802.0f, true, false}, // no goal: full length
        {0, 500, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        CommendationBarPrims bar;
        LayoutCommendationBar(bar, {100.0f, 50.0f}, c.count, c.goal);
        EXPECT_EQ(!bar.bar.IsHidden(), c.shown) << c.count;
        // A hidden bar has no width or colour worth checking.
        if (!c.shown) continue;
        EXPECT_NEAR(bar.bar.rect[2] - bar.bar.rect[0], c.width, 1e-3f) << c.count;
        EXPECT_FLOAT_EQ(bar.bar.rect[3] - bar.bar.rect[1], 48.0f);
        EXPECT_EQ(bar.bar.BlendMode(), 1u);
        const Rgba8 expected = c.late ? GammaColor(240, 176, 80, 230) : GammaColor(52, 184, 172, 230);
        EXPECT_TRUE(bar.bar.color == expected) << c.count;
    }
}

TEST_F(MenuCardsTest, TheBarsCountStopsAt999AndFollowsTheBarsEnd) {
    CommendationBarPrims bar;
    // 1200 is over the cap, so the three slots show 999 and each digit must be a 9.
    LayoutCommendationBar(bar, {100.0f, 50.0f}, 1200, 500);
    ASSERT_EQ(ShownCount(bar.count, 3), 3u);
    for (const CPrimSprt& d : bar.count) EXPECT_EQ(DigitOf(d), 9);
    // Three slots from the bar's end less 40, 20 apart, 40 above the bar.
    EXPECT_FLOAT_EQ(bar.count[0].rect[0], 100.0f + 802.0f - 40.0f);
    // The first slot is at 862 and the third 2 x 20 further, at 902, which is exactly the bar's
    // end.
    EXPECT_FLOAT_EQ(bar.count[2].rect[0], 100.0f + 802.0f);
    EXPECT_FLOAT_EQ(bar.count[0].rect[1], 18.0f);
    EXPECT_TRUE(bar.count[0].color == GetUIColor(83));
    // Fewer digits stay right-aligned in the slots.
    LayoutCommendationBar(bar, {100.0f, 50.0f}, 7, 500);
    // The same structure is laid out again, so the two digits left over from 999 must be hidden.
    // The single 7 is held by the first sprite, even though its slot is the rightmost.
    ASSERT_EQ(ShownCount(bar.count, 3), 1u);
    EXPECT_EQ(DigitOf(bar.count[0]), 7);
    EXPECT_TRUE(bar.counterWord.IsHidden()) << "no counter word in English";
}

TEST_F(MenuCardsTest, StarsShowFilledWithOverlaysThenPendingThenEmpty) {
    struct Case {
        std::int32_t filled, pending;
        int coloured, white, empty;
    } cases[] = {{1, 1, 1, 1, 3}, {5, 3, 5, 0, 0}, {0, 0, 0, 0, 5}, {2, 5, 2, 3, 0}};
    // Filled stars take their places first and pending ones get what is left of five: 2 filled
    // with 5 pending shows 2 and 3, and 5 filled leaves no room for the 3 pending.
    for (const Case& c : cases) {
        CommendationStarPrims stars;
        LayoutCommendationStars(stars, {10.0f, 20.0f}, c.filled, c.pending);
        int coloured = 0, white = 0, empty = 0;
        const SpriteDef& emptyDef = GetMenuPartsSprite(11);
        for (int i = 0; i < 5; ++i) {
            const CPrimSprt& s = stars.stars[i];
            // Stars are 60 apart but 72 wide, so neighbours overlap by 12.
            EXPECT_FLOAT_EQ(s.rect[0], 10.0f + 60.0f * i);
            EXPECT_FLOAT_EQ(s.rect[2] - s.rect[0], 72.0f);
            // Compared without tolerance, so the layout has to derive the coordinates by this same
            // division of cell position by sheet size.
            const bool isEmpty = s.uv[0] == static_cast<float>(emptyDef.x) / emptyDef.sheetWidth &&
                                 s.uv[1] == static_cast<float>(emptyDef.y) / emptyDef.sheetHeight;
            if (isEmpty) {
                ++empty;
            } else if (s.color == GetUIColor(6)) {
                ++coloured;
                EXPECT_FALSE(stars.overlays[i].IsHidden()) << i;
                EXPECT_FLOAT_EQ(stars.overlays[i].rect[0], 10.0f + 60.0f * i + 4.0f);
                // The overlay sits 4 right of its star's left edge and 18 below the row's y: 20 +
                // 18 = 38.
                EXPECT_FLOAT_EQ(stars.overlays[i].rect[1], 38.0f);
            } else {
                ++white;
                EXPECT_TRUE(stars.overlays[i].IsHidden()) << i;
            }
        }
        EXPECT_EQ(coloured, c.coloured) << c.filled << "+" << c.pending;
        EXPECT_EQ(white, c.white) << c.filled << "+" << c.pending;
        EXPECT_EQ(empty, c.empty) << c.filled << "+" << c.pending;
    }
}

TEST_F(MenuCardsTest, CardsLayTheirLevelOnEighteenSlotsAndHideAFaceTheyHaveNot) {
    static LargeCharacterCardPrims large;
    LayoutLargeCharacterCard(large, 0, 42, {92.0f, 900.0f});
    EXPECT_FALSE(large.face.IsHidden());
    EXPECT_FLOAT_EQ(large.face.rect[2] - large.face.rect[0], 144.0f);
    EXPECT_FLOAT_EQ(large.frame.rect[1], 912.0f);
    // Level 42 uses two of the eighteen sprites; the other sixteen must be hidden.
    ASSERT_EQ(ShownCount(large.level, 18), 2u);
    EXPECT_EQ(DigitOf(large.level[0]), 4);
    EXPECT_EQ(DigitOf(large.level[1]), 2);
    EXPECT_FLOAT_EQ(large.level[0].rect[0], 252.0f) << "left-aligned from x + 160";
    EXPECT_FLOAT_EQ(large.level[1].rect[0], 272.0f);
    // Offsets from the card's corner at (92, 900): the label starts at 92 + 112 = 204 and its
    // bottom edge is at 900 + 136 = 1036.
    EXPECT_FLOAT_EQ(large.levelLabel.rect[0], 204.0f);
    EXPECT_FLOAT_EQ(large.levelLabel.rect[3], 1036.0f);

    static SmallCharacterCardPrims small;
    LayoutSmallCharacterCard(small, 44, 7, {92.0f, 820.0f}); // family 44 has no face
    EXPECT_TRUE(small.face.IsHidden());
    ASSERT_EQ(ShownCount(small.level, 18), 1u);
    // The small card has its own offset: the first digit is at 92 + 111 = 203, against + 160 on
    // the large one.
    EXPECT_FLOAT_EQ(small.level[0].rect[0], 203.0f);
    EXPECT_FLOAT_EQ(small.level[0].rect[2] - small.level[0].rect[0], 28.0f);
    FaceIconSheet = nullptr;
    // Character 0 did show a face on the large card, so the missing sheet alone accounts for the
    // hidden one here. The structure is reused, and the layout must cope with the null pointer.
    LayoutSmallCharacterCard(small, 0, 7, {92.0f, 820.0f});
    EXPECT_TRUE(small.face.IsHidden()) << "no face sheet";
}

TEST_F(MenuCardsTest, TheMailIconPicksItsCellByStateAndTheBadgeLookupHasTwoKinds) {
    CPrimSprt icon, mark[2];
    LayoutMailRowIcon(icon, mark, false, 1, true, {0.0f, 0.0f}, 0);
    EXPECT_TRUE(icon.color == GetUIColor(60));
    EXPECT_FLOAT_EQ(icon.rect[0], 8.0f);
    EXPECT_FALSE(mark[0].IsHidden());
    EXPECT_FLOAT_EQ(mark[0].rect[0], 396.0f);
    // Reuses the sprites of the first call, so the mark shown there has to be hidden again
    // explicitly.
    LayoutMailRowIcon(icon, mark, true, 0, false, {0.0f, 0.0f}, 0);
    const SpriteDef& opened = GetMenuPartsSprite(4);
    EXPECT_FLOAT_EQ(icon.uv[0], static_cast<float>(opened.x) / opened.sheetWidth);
    EXPECT_FLOAT_EQ(icon.rect[0], 12.0f);
    EXPECT_FLOAT_EQ(icon.rect[2] - icon.rect[0], 40.0f);
    EXPECT_TRUE(mark[0].IsHidden() && mark[1].IsHidden());

    EXPECT_EQ(GetMenuBadgeSprite(0), 5);
    EXPECT_EQ(GetMenuBadgeSprite(1), 6);
    // 2 and -1 lie just outside the two known kinds on either side; both give -1 and not a
    // neighbouring cell.
    EXPECT_EQ(GetMenuBadgeSprite(2), -1);
    EXPECT_EQ(GetMenuBadgeSprite(-1), -1);
}

} // namespace
