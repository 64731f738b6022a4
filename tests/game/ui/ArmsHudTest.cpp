/*
 * Checks the layout functions of the arms HUD by their resulting primitives, without drawing
 * anything. Each test lays out a block from plain inputs such as a count, a charge, a monster or a
 * frame number, then reads back rects, texture coordinates, depths, colours and hidden flags. The
 * fixture points the sheet globals at one empty sheet for the length of a test. Several tests also
 * feed values outside the normal range, including negative ones and NaN, to pin down what is
 * clamped and what is hidden.
 */
#include "tests/game/ui/HudSheetStandIn.h"
#include "game/ui/hud/ArmsHud.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/prim/UIColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class ArmsHudTest : public ::testing::Test {
protected:
    void SetUp() override {
        HudSheet = HudGaugeSheet = MonsterIconSheet = EmptyHudSheet();
    }
    void TearDown() override { HudSheet = HudGaugeSheet = MonsterIconSheet = nullptr; }
};

// Recovers the digit from its left texture coordinate, for digit cells 24 pixels wide on a sheet
// 512 wide. Digit 7 starts at pixel 168, so u is 0.328125 and the result is 7. Rounding absorbs
// the float error that a plain cast would cut down to the digit below.
int DialDigit(const CPrimSprt& s) { return static_cast<int>(std::lround(s.uv[0] * 512.0f / 24.0f)); }

TEST_F(ArmsHudTest, TheDialCentresItsCountUnderTheGlyph) {
    // Digits stand 18 apart, and each further digit moves the group left by half of that: the
    // glyph goes from 1077 to 1068 to 1059. The first digit is 25 to the right of the glyph in
    // every case, so 45 has its digits at 1093 and 1111. Counts above three digits show as 999,
    // and a count of 0 takes colour 3 instead of 82.
    struct Case {
        std::uint32_t count;
        float timesX;
        std::vector<int> digits;
        std::vector<float> digitX;
        std::uint32_t colour;
    } cases[] = {{0, 1077.0f, {0}, {1102.0f}, 3},
                 {7, 1077.0f, {7}, {1102.0f}, 82},
                 {123, 1059.0f, {1, 2, 3}, {1084.0f, 1102.0f, 1120.0f}, 82},
                 {1000, 1059.0f, {9, 9, 9}, {1084.0f, 1102.0f, 1120.0f}, 82},
                 {45, 1068.0f, {4, 5}, {1093.0f, 1111.0f}, 82}};
    for (const Case& c : cases) {
        ArmsChargeDialPrims block;
        LayoutArmsChargeDial(block, c.count, 0);
        EXPECT_FLOAT_EQ(block.times.rect[0], c.timesX) << c.count;
        EXPECT_EQ(block.times.color, GetUIColor(c.colour)) << c.count;
        // Digits fill the block from the front, and the ones a short count doesn't need must be
        // hidden.
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(block.digits[i].IsHidden(), i >= c.digits.size()) << c.count;
        for (std::size_t i = 0; i < c.digits.size(); ++i) {
            EXPECT_EQ(DialDigit(block.digits[i]), c.digits[i]) << c.count;
            EXPECT_FLOAT_EQ(block.digits[i].rect[0], c.digitX[i]) << c.count;
            EXPECT_EQ(block.digits[i].color, GetUIColor(c.colour));
        }
    }
    // The dial turns about its centre: after 18 frames (90 degrees) a corner has moved
    // a quarter turn, and it stays at the same distance.
    ArmsChargeDialPrims a, b;
    LayoutArmsChargeDial(a, 1, 0);
    LayoutArmsChargeDial(b, 1, 18);
    // Distance of one corner from the dial's centre at (1102, 600); equal distances before and
    // after mean a pure turn without scaling or drift.
    const float da = std::hypot(a.dial.corners[0] - 1102.0f, a.dial.corners[1] - 600.0f);
    const float db = std::hypot(b.dial.corners[0] - 1102.0f, b.dial.corners[1] - 600.0f);
    EXPECT_NEAR(da, db, 1e-3f);
    const float dot = (a.dial.corners[0] - 1102.0f) * (b.dial.corners[0] - 1102.0f) +
                      (a.dial.corners[1] - 600.0f) * (b.dial.corners[1] - 600.0f);
    // The dot product over both lengths is the cosine of the angle between the two corner
    // positions, which is 0 for a quarter turn in either direction.
    EXPECT_NEAR(dot / (da * db), 0.0f, 1e-3f);
}

TEST_F(ArmsHudTest, TheArrowMirrorsToTheLeftAndHidesForNoMonster) {
    ArmsTargetArrowPrims block;
    LayoutArmsTargetArrow(block, false, 12, 0);
    EXPECT_FLOAT_EQ((block.arrow.rect[0] + block.arrow.rect[2]) / 2.0f, 1800.0f);
    EXPECT_EQ(block.arrow.BlendMode(), 1u);
    EXPECT_LT(block.arrow.uv[0], block.arrow.uv[2]);
    // The icon sits 64 inward from the arrow on both sides: 1800 - 64 = 1736 here, and 120 + 64 =
    // 184 in the mirrored layout below.
    EXPECT_FLOAT_EQ((block.icon.rect[0] + block.icon.rect[2]) / 2.0f, 1736.0f);
    EXPECT_FLOAT_EQ(block.icon.rect[2] - block.icon.rect[0], 48.0f) << "a large icon at half size";
    const SpriteDef& frame = HudGaugeSpriteDef(28);
    EXPECT_FLOAT_EQ(block.rankFrame.uv[0], static_cast<float>(frame.x) / frame.sheetWidth);

    LayoutArmsTargetArrow(block, true, 12, 15);
    // At frame 15 the sine's phase is a quarter of pi, so the arrow is pushed about 25.46 outward,
    // from 120 to about 94.54. The icon stays at 184 and doesn't take part in the movement.
    const float bob = 36.0f * std::sin(0.25f * 3.14159265f);
    EXPECT_NEAR((block.arrow.rect[0] + block.arrow.rect[2]) / 2.0f, 120.0f - bob, 1e-3f);
    // The mirroring is done by swapping the left and right texture coordinates, not by turning the
    // rect round.
    EXPECT_GT(block.arrow.uv[0], block.arrow.uv[2]) << "mirrored";
    EXPECT_FLOAT_EQ((block.icon.rect[0] + block.icon.rect[2]) / 2.0f, 184.0f);

    // Ids below and above the accepted range count as no monster and hide the whole block, not
    // just the icon.
    for (std::int32_t none : {200, 5000, -1}) {
        ArmsTargetArrowPrims hidden;
        LayoutArmsTargetArrow(hidden, true, none, 0);
        EXPECT_TRUE(hidden.arrow.IsHidden()) << none;
        EXPECT_TRUE(hidden.rankFrame.IsHidden());
        EXPECT_TRUE(hidden.icon.IsHidden());
    }
    // The block is reused on purpose: its icon was visible for monster 12, so the layout has to
    // hide it actively and not merely leave it alone.
    LayoutArmsTargetArrow(block, false, 10, 0); // a base without an icon
    EXPECT_TRUE(block.icon.IsHidden());
    EXPECT_FALSE(block.arrow.IsHidden());
}

TEST_F(ArmsHudTest, TheReticleMasksItsOverlayOnlyWhileCharging) {
    // The sweep covers the part not yet charged, in quarters rounded up: a charge of 0 shows 4,
    // 0.6 leaves 0.4 x 4 = 1.6 and shows 2, and 1 shows none. A negative or NaN charge drops the
    // ring and the sweep but keeps the glow. When not ready, the glow goes too and the reticle
    // takes sprite 142, whatever the charge.
    struct Case {
        bool notReady;
        float charge;
        int fans;
        bool ring, glow;
        std::int32_t reticleDef;
    } cases[] = {{false, 0.0f, 4, true, true, 143}, {false, 1.0f, 0, true, true, 143},
                 {false, 0.6f, 2, true, true, 143}, {false, -1.0f, 0, false, true, 143},
                 {false, NAN, 0, false, true, 143}, {true, 0.5f, 0, false, false, 142}};
    for (const Case& c : cases) {
        ArmsReticlePrims block;
        LayoutArmsReticle(block, {960.0f, 540.0f}, c.notReady, c.charge);
        int fans = 0;
        for (const CPrimQuad& q : block.sweep) fans += !q.IsHidden();
        EXPECT_EQ(fans, c.fans) << c.charge;
        EXPECT_EQ(!block.ring.IsHidden(), c.ring) << c.charge;
        EXPECT_EQ(!block.ringOverlay.IsHidden(), c.ring) << c.charge;
        EXPECT_EQ(!block.centreGlow.IsHidden(), c.glow) << c.charge;
        const SpriteDef& def = GetHudSheetSprite(c.reticleDef);
        EXPECT_FLOAT_EQ(block.reticle.uv[0], static_cast<float>(def.x) / def.sheetWidth);
        if (c.ring) {
            // A smaller depth is nearer. The ring lies at 0.01, its overlay at 0.0095 and the
            // sweep at 0.009, so the sweep is in front of the overlay it masks; changing one of
            // these depths alone can break that order.
            EXPECT_FLOAT_EQ(block.ring.depth, 0.01f);
            EXPECT_EQ(block.ring.DepthFunc(), 0u);
            EXPECT_FLOAT_EQ(block.ringOverlay.depth, 0.0095f);
            for (const CPrimQuad& q : block.sweep)
                if (!q.IsHidden()) {
                    EXPECT_FLOAT_EQ(q.depth, 0.009f);
                }
        }
    }
}

TEST_F(ArmsHudTest, AMarkerNeverComesNearerThanTheReticlesDepth) {
    // Depths below 0.01 are raised to it, and 0.5 passes unchanged. NaN must give 0.01 as well,
    // which a plain "less than the minimum" test would miss, since every ordered comparison with
    // NaN is false.
    struct Case {
        float depth, frameDepth;
    } cases[] = {{0.0f, 0.01f}, {-5.0f, 0.01f}, {NAN, 0.01f}, {0.5f, 0.5f}};
    for (const Case& c : cases) {
        ArmsChargeMarkerPrims block;
        LayoutArmsChargeMarker(block, {400.0f, 300.0f}, c.depth, 0.5f);
        EXPECT_FLOAT_EQ(block.frame.depth, c.frameDepth) << c.depth;
        // The other parts are placed relative to the clamped frame depth. For 0.5 the overlay is
        // at 0.4995, the sweep at 0.499 and the centre at 0.4989; for 0.01 the overlay and sweep
        // land on the same depths as the reticle's.
        const float d1 = c.frameDepth - 0.001f;
        EXPECT_FLOAT_EQ(block.sweep[0].depth, d1);
        EXPECT_FLOAT_EQ(block.overlay.depth, d1 + 0.0005f);
        EXPECT_FLOAT_EQ(block.centre.depth, d1 - 0.0001f);
        EXPECT_TRUE(block.spare.IsHidden());
        // Half charged leaves two quarters to cover, so index 2 is the first one hidden.
        EXPECT_TRUE(block.sweep[2].IsHidden());
    }
    ArmsChargeMarkerPrims block;
    // A negative charge hides the marker completely, unlike the reticle, which keeps its centre
    // glow.
    LayoutArmsChargeMarker(block, {400.0f, 300.0f}, 0.5f, -0.1f);
    EXPECT_TRUE(block.frame.IsHidden());
    EXPECT_TRUE(block.overlay.IsHidden());
    EXPECT_TRUE(block.centre.IsHidden());
    for (const CPrimQuad& q : block.sweep) EXPECT_TRUE(q.IsHidden());
}

TEST_F(ArmsHudTest, FrameAndGuideBarCoverTheirBoxes) {
    CPrimStretch9 frame;
    LayoutArmsScreenFrame(frame);
    // Rect entries 2 and 3 are the right and bottom edges, not a width and height, so these values
    // are the far corner of a 1920 x 1080 screen.
    EXPECT_FLOAT_EQ(frame.rect[2], 1920.0f);
    EXPECT_FLOAT_EQ(frame.rect[3], 1080.0f);
    ArmsGuideBarPrims bar;
    LayoutArmsGuideBar(bar);
    EXPECT_FLOAT_EQ(bar.bar.rect[0], 164.0f);
    // The bar's bottom edge, 36 above the bottom of the screen.
    EXPECT_FLOAT_EQ(bar.bar.rect[3], 1044.0f);
    EXPECT_FLOAT_EQ(bar.label.rect[0], 276.0f);
}

} // namespace
