/*
 * Checks the geometry, colours and visibility that the HUD layout functions write into primitives,
 * without drawing anything. The tests follow one pattern: call a Layout function on a primitive
 * block, then compare its rectangles, corners, UVs, alpha and hidden flags with numbers worked out
 * by hand. The fixture-based suites share one empty texture list through the global sheet
 * pointers, which must be set before a layout call and are cleared afterwards. The curve tests
 * need no sheets and call the pure functions directly. Blocks are often laid out several times in
 * one test, so the checks also show that a later call replaces what an earlier one left, including
 * hidden flags.
 */
#include "engine/graphics/TextureContext.h"
#include "game/ui/Curves2D.h"
#include "game/ui/hud/CommandBarSlots.h"
#include "game/ui/hud/GuidePlates.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/MessagePanelParts.h"
#include "game/ui/hud/PointerEffects.h"
#include "game/ui/hud/OrbGauge.h"
#include "game/ui/prim/UIColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>

namespace {

// An empty texture list in place of both sheets: sprites then take their definitions'
// coordinates (with no texture), which shows which definition a piece chose.
class HudSheetStandIn : public ::testing::Test {
protected:
    // Both sheet globals point at the same object. The function-local static is built once, on the
    // first SetUp, in static storage through placement new, so later tests reuse it and its
    // destructor does not run at exit.
    void SetUp() override {
        alignas(TextureList) static unsigned char storage[sizeof(TextureList)];
        static TextureList* empty = new (storage) TextureList();
        HudSheet = HudGaugeSheet = empty;
    }
    // Clearing the pointers keeps a test outside this fixture from depending on whether a fixture
    // test ran before it.
    void TearDown() override { HudSheet = HudGaugeSheet = nullptr; }
};
// The four derived fixtures add nothing of their own; they only give each group of tests its own
// suite name for reports and filters.
class PointerEffectsTest : public HudSheetStandIn {};
class SpecialGaugeTest : public HudSheetStandIn {};
class CommandBarSlotTest : public HudSheetStandIn {};
class PanelPiecesTest : public HudSheetStandIn {};

// Length of the edge from corner 0 to corner 1, with corners stored as x, y pairs. Measuring the
// edge rather than an x difference keeps the result valid when the quad is rotated.
float Side(const CPrimQuad& q) { return std::hypot(q.corners[2] - q.corners[0], q.corners[3] - q.corners[1]); }

// Frames 19, 20 and 40 pin both flips: the head changes at 20 and is back at 40, so the full cycle
// is 40 frames. The alternate pair starts at x 488 instead of 680, and in both pairs the second
// head lies 96 further right.
TEST_F(PointerEffectsTest, ThePointersHeadFlipsEvery20FramesAndKeepsItsDepth) {
    TargetPointerPrims p;
    struct Case {
        std::uint32_t frame;
        bool alternate;
        std::uint16_t headX; // the gauge sheet's x of the head shown
    } cases[] = {{19, false, 680}, {20, false, 776}, {40, false, 680}, {0, true, 488}, {20, true, 584}};
    for (const Case& c : cases) {
        LayoutTargetPointer(p, {500.0f, 400.0f}, 0.37f, c.frame, c.alternate);
        EXPECT_FLOAT_EQ(p.head.uv[0], c.headX / 1024.0f) << c.frame;
        EXPECT_FLOAT_EQ(p.head.depth, 0.37f);
        EXPECT_FLOAT_EQ(p.base.depth, 0.37f);
    }
    // These read the result of the loop's last case, since position does not depend on the frame.
    // The head's left edge is 500 - 48 and its top 400 - 70 - 48 = 282; the base's top is 400 - 48
    // = 352.
    EXPECT_EQ(p.head.rect[0], 452.0f);
    EXPECT_EQ(p.head.rect[1], 282.0f) << "centred 70 above";
    EXPECT_EQ(p.base.rect[1], 352.0f);
    EXPECT_EQ(p.base.PixelShader(), 7u);
}

// The first half of the period grows the outer ring from 72 to 90 while its alpha falls from 255
// to 76 and the inner alpha rises from 64 to 255; the second half runs back. Frame 180 of 180 must
// therefore equal frame 0.
TEST_F(PointerEffectsTest, ThePulseRingBreathesOverItsPeriod) {
    PulseRingPrims ring;
    struct Case {
        std::uint32_t frame, period;
        float outerSide;
        int outerAlpha, innerAlpha;
    } cases[] = {{0, 180, 72.0f, 255, 64}, {90, 180, 90.0f, 76, 255}, {180, 180, 72.0f, 255, 64},
                 {45, 180, 81.0f, 165, 159} /* (255 x 90 - 179 x 45) / 90 = 165 (integer), (191 x 45 + 64 x 90) / 90 = 159 */,
                 {7, 0, 90.0f, 76, 255} /* a period of 0 counts as 1: t = 0 = h, the second half */};
    for (const Case& c : cases) {
        // The scale of 2 doubles the expected outer side, so frame 45 gives 81 x 2 = 162. The
        // inner ring changes only in alpha: its side is 86.4 in all the cases.
        LayoutPulseRing(ring, {300.0f, 300.0f}, c.frame, c.period, 1.0f, 2.0f);
        EXPECT_NEAR(Side(ring.outer), c.outerSide * 2.0f, 1e-3f) << c.frame;
        EXPECT_EQ(ring.outer.colors[0].a, c.outerAlpha) << c.frame;
        EXPECT_EQ(ring.inner.colors[3].a, c.innerAlpha) << c.frame;
        EXPECT_NEAR(Side(ring.inner), 86.4f, 1e-3f);
        EXPECT_EQ(ring.outer.BlendMode(), 1u);
    }
    // The fifth argument scales alpha: 255 x 0.5 = 127.5, truncated to 127. At scale 1 and angle 0
    // the first corner is simply the centre less half the side, 300 - 36 = 264.
    LayoutPulseRing(ring, {300.0f, 300.0f}, 0, 180, 0.5f, 1.0f);
    EXPECT_EQ(ring.outer.colors[0].a, 127);
    EXPECT_NEAR(ring.outer.corners[0], 264.0f, 1e-3f) << "angle 0 at frame 0";
}

TEST_F(PointerEffectsTest, GlowSparkleStarAndFlash) {
    GlowIconPrims glow;
    // Frame 5 and frame 50 select different icon definitions, so the size as well as the alpha
    // tells the two phases apart: 72 at full size against 80 x 0.5 = 40.
    LayoutGlowIcon(glow, {100.0f, 100.0f}, 5, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(glow.icon.colors[0].a, 127);
    EXPECT_NEAR(Side(glow.icon), 72.0f, 1e-3f) << "definition 28";
    EXPECT_EQ(glow.glow.BlendMode(), 1u);
    LayoutGlowIcon(glow, {100.0f, 100.0f}, 50, 1.0f, 0.5f, 0.5f);
    EXPECT_NEAR(Side(glow.icon), 40.0f, 1e-3f) << "definition 27 at half size";
    EXPECT_EQ(glow.icon.colors[2].a, 255);

    CPrimSprt sparkle;
    // The definition advances by one every four frames: frame 29 gives 52 + 29 / 4 = 59. Frame 34
    // shows the wrap, because it matches frame 34 - 30 = 4 and not an eighth step.
    for (const auto& [frame, def] : {std::pair{0u, 52}, {4u, 53}, {29u, 59}, {34u, 53}}) {
        LayoutSparkle(sparkle, {0.0f, 0.0f}, frame);
        EXPECT_FLOAT_EQ(sparkle.uv[0], GetHudSheetSprite(def).x / 1024.0f) << frame;
    }

    CPrimQuad star;
    // Frame 20 is the end of the effect: fully transparent and unrotated, so the first corner sits
    // on the given position.
    LayoutSpinningStar(star, 20, {10.0f, 10.0f});
    EXPECT_EQ(star.colors[0].a, 0);
    EXPECT_EQ(star.corners[0], 10.0f) << "no rotation from frame 20";
    LayoutSpinningStar(star, 10, {10.0f, 10.0f});
    EXPECT_EQ(star.colors[0].a, 255);
    // Half a turn carries the top-left corner to where the bottom-right one was. With a 256 wide
    // star that is 10 + 256 = 266.
    EXPECT_NEAR(star.corners[0], 266.0f, 1e-3f) << "half a turn";

    CPrimStretch3 flash;
    const SliceStyle3 style{256.0f, 256.0f, 40.0f, 8.0f, 40.0f, 1.0f, 1};
    // The rectangle grows about its own centre: 100 + 200 / 2 = 200 stays fixed while the width
    // goes from 200 to 506, which is 153 on each side. Alpha is 0 at progress 1 and 80 at the
    // half.
    LayoutExpandingFlash(flash, 1.0f, {100.0f, 100.0f}, {200.0f, 50.0f}, style, 100);
    EXPECT_EQ(flash.color.a, 0);
    EXPECT_FLOAT_EQ(flash.rect[2] - flash.rect[0], 506.0f);
    EXPECT_FLOAT_EQ((flash.rect[0] + flash.rect[2]) / 2.0f, 200.0f);
    EXPECT_EQ(flash.capA, 40.0f);
    LayoutExpandingFlash(flash, 0.5f, {100.0f, 100.0f}, {200.0f, 50.0f}, style, 100);
    EXPECT_EQ(flash.color.a, 80);
    // A negative progress behaves as the start: the left edge is back at the unexpanded 100 and
    // the flash is transparent.
    LayoutExpandingFlash(flash, -1.0f, {100.0f, 100.0f}, {200.0f, 50.0f}, style, 100);
    EXPECT_EQ(flash.rect[0], 100.0f);
    EXPECT_EQ(flash.color.a, 0);
}

// --- special gauge ------------------------------------------------------------------

TEST_F(SpecialGaugeTest, ArcFansCoverTheUnfilledLeftHalf) {
    // The unfilled share is spread over four segments: (1 - 0.3) x 4 = 2.8, so segments 0 and 1
    // are whole, segment 2 covers 0.8 of its arc and segment 3 is hidden.
    ArcFans fans;
    LayoutArcSegments(fans, {0.0f, 0.0f}, 0.3f, 0.0f, 135.0f);
    EXPECT_FALSE(fans.segments[0].IsHidden());
    EXPECT_FALSE(fans.segments[2].IsHidden());
    EXPECT_TRUE(fans.segments[3].IsHidden());
    // Segment 2 from 269 degrees with step 0.8 x 23.25 = 18.6: its far corner at 306.2.
    const CPrimQuad& s = fans.segments[2];
    // The fan's apex lies at (120, 124) from the gauge position. Angles take sine for x and cosine
    // for y, with y growing downward, so 180 degrees points up. The far corner follows from two
    // steps: 269 + 2 x 18.6 = 306.2.
    EXPECT_EQ(s.corners[0], 120.0f);
    EXPECT_EQ(s.corners[1], 124.0f);
    EXPECT_NEAR(s.corners[6], 120.0f + 135.0f * std::sin(306.2f * 3.14159265f / 180.0f), 1e-2f);
    EXPECT_NEAR(s.corners[7], 124.0f + 135.0f * std::cos(306.2f * 3.14159265f / 180.0f), 1e-2f);
    EXPECT_EQ(s.BlendMode(), 11u);
    EXPECT_TRUE(s.DepthWrite());
    // Segment 0 whole: from 176 (straight up is 180) over 46.5 degrees.
    EXPECT_NEAR(fans.segments[0].corners[2], 120.0f + 135.0f * std::sin(176.0f * 3.14159265f / 180.0f), 1e-2f);
    // A full gauge has nothing left to cover. Reusing the same fans shows that segments made
    // visible by the earlier call are hidden again.
    LayoutArcSegments(fans, {0.0f, 0.0f}, 1.0f, 0.0f, 135.0f);
    for (const CPrimQuad& q : fans.segments) EXPECT_TRUE(q.IsHidden());
}

// The blink and the full glow are controlled separately. A blink counter of -1 means no blink,
// while 0 is a valid first step; the glow depends on the ratio reaching 1.
TEST_F(SpecialGaugeTest, OrbBlinkAndFullGlow) {
    SpecialGaugePrims gauge;
    LayoutSpecialGauge(gauge, {50.0f, 60.0f}, 0.5f, 0, -1, 135.0f);
    EXPECT_TRUE(gauge.orb.blink.IsHidden());
    EXPECT_TRUE(gauge.fullGlow.IsHidden());
    EXPECT_EQ(gauge.orb.empty.DepthFunc(), 0u);
    EXPECT_EQ(gauge.orb.empty.depth, 1.0f);
    EXPECT_FLOAT_EQ(gauge.orb.filled.depth, 0.01f);
    EXPECT_EQ(gauge.orb.filled.rect[2], 210.0f);
    // At the middle of its cycle the blink is at full strength: c stored gamma-expanded.
    LayoutSpecialGauge(gauge, {50.0f, 60.0f}, 1.0f, 0, 15, 135.0f);
    EXPECT_FALSE(gauge.orb.blink.IsHidden());
    EXPECT_EQ(gauge.orb.blink.color, GammaColor(255, 248, 192, 255));
    EXPECT_FALSE(gauge.fullGlow.IsHidden());
    EXPECT_EQ(gauge.fullGlow.color.a, 255) << "cos 0";
    // Counter 0 is black but still opaque, so a dark blink has to be told apart from a hidden one
    // by its colour, not its alpha.
    LayoutSpecialGauge(gauge, {50.0f, 60.0f}, 1.0f, 0, 0, 135.0f);
    EXPECT_EQ(gauge.orb.blink.color, (Rgba8{0, 0, 0, 255})) << "a cycle starts dark";
}

// The ring grows from 0.2 of its size, 224 x 0.2 = 44.8, to 224 while alpha falls from 255 x 0.7 =
// 178 (truncated) to 0. The last frame, 25 of 25, still counts as shown; 26 is the first hidden
// one.
TEST_F(SpecialGaugeTest, FlashRingAndBonusPop) {
    CPrimSprt ring;
    LayoutFlashRing(ring, {500.0f, 500.0f}, 25, 25, false, 1.0f);
    EXPECT_FALSE(ring.IsHidden());
    EXPECT_FLOAT_EQ(ring.rect[2] - ring.rect[0], 224.0f);
    EXPECT_EQ(ring.color.a, 0);
    LayoutFlashRing(ring, {500.0f, 500.0f}, 0, 25, false, 1.0f);
    EXPECT_NEAR(ring.rect[2] - ring.rect[0], 44.8f, 1e-3f);
    EXPECT_EQ(ring.color.a, 178);
    LayoutFlashRing(ring, {500.0f, 500.0f}, 26, 25, false, 1.0f);
    EXPECT_TRUE(ring.IsHidden());
    LayoutFlashRing(ring, {500.0f, 500.0f}, 0, 0, false, 1.0f);
    EXPECT_FALSE(ring.IsHidden()) << "a zero length shows the end";

    BonusPopPrims pop;
    // Digit cells are 24 wide but advance by 16, so three digits span 24 + 2 x 16 = 56 and start
    // at 960 - 28 = 932, with the last at 932 + 32 = 964.
    LayoutBonusPop(pop, {960.0f, 540.0f}, 4, 40);
    EXPECT_EQ(pop.badge.color.a, 255);
    EXPECT_FLOAT_EQ(pop.badge.rect[2] - pop.badge.rect[0], 96.0f);
    EXPECT_EQ(pop.ring.color.a, 204);
    for (const CPrimSprt& d : pop.digits) EXPECT_FALSE(d.IsHidden());
    // 100: 1, 0, 0 from x - (24 + 32) / 2, top y - 15.
    EXPECT_EQ(pop.digits[0].rect[0], 932.0f);
    EXPECT_EQ(pop.digits[2].rect[0], 964.0f);
    EXPECT_EQ(pop.digits[0].rect[1], 525.0f);
    EXPECT_FLOAT_EQ(pop.digits[0].uv[0], 24.0f / 512.0f);
    EXPECT_FLOAT_EQ(pop.digits[1].uv[0], 0.0f);
    LayoutBonusPop(pop, {960.0f, 540.0f}, 1, 28);
    EXPECT_FLOAT_EQ(pop.badge.rect[2] - pop.badge.rect[0], 96.0f * 1.75f);
    EXPECT_FALSE(pop.digits[0].IsHidden());
    EXPECT_TRUE(pop.digits[1].IsHidden()) << "5 is one digit";
    // A third argument of 0 hides the badge and the digits, although the fourth argument is the
    // same as in the first call.
    LayoutBonusPop(pop, {960.0f, 540.0f}, 0, 40);
    EXPECT_TRUE(pop.badge.IsHidden());
    EXPECT_TRUE(pop.digits[0].IsHidden());
}

// --- command bar -------------------------------------------------------------------

TEST_F(CommandBarSlotTest, RowFrameSocketsAndBackgroundPieces) {
    // Cells are 64 apart after a margin of 32, so socket 2 starts at 100 + 32 + 2 x 64 = 260. The
    // frame is 3 x 64 + 72 = 264 wide. A count of 0 hides the frame, and a count of 30 stops at
    // the last socket, index 23.
    SlotRowFrame row;
    LayoutSlotRowFrame(row, 3, {100.0f, 900.0f});
    EXPECT_EQ(row.frame.rect[2] - row.frame.rect[0], 264.0f);
    EXPECT_FALSE(row.sockets[2].IsHidden());
    EXPECT_TRUE(row.sockets[3].IsHidden());
    EXPECT_EQ(row.sockets[2].rect[0], 260.0f);
    LayoutSlotRowFrame(row, 0, {100.0f, 900.0f});
    EXPECT_TRUE(row.frame.IsHidden());
    LayoutSlotRowFrame(row, 30, {0.0f, 0.0f});
    EXPECT_FALSE(row.sockets[23].IsHidden()) << "entries beyond 24 get no socket";

    SlotBackground back;
    SlotState still;
    // The return value is the number of pieces in use. One cell needs a single 72 wide piece;
    // three cells need four pieces, 48 + 64 + 64 + 24 = 200 wide, and the unused pieces are
    // hidden.
    EXPECT_EQ(LayoutSlotBackground(back, 1, 2, {100.0f, 900.0f}, still), 1u);
    EXPECT_EQ(back.pieces[0].corners[0], 260.0f);
    EXPECT_EQ(back.pieces[0].corners[2], 332.0f);
    EXPECT_TRUE(back.pieces[1].IsHidden());
    EXPECT_EQ(LayoutSlotBackground(back, 3, 0, {100.0f, 900.0f}, still), 4u);
    EXPECT_EQ(back.pieces[3].corners[2], 132.0f + 200.0f) << "48 + 2 x 64 + 24 right of the cell";
    EXPECT_EQ(back.pieces[0].colors[0], (Rgba8{255, 255, 255, 255})) << "healthy: white";
    SlotState raised;
    raised.raised = true;
    LayoutSlotBackground(back, 1, 0, {100.0f, 900.0f}, raised);
    EXPECT_EQ(back.pieces[0].corners[1], 892.0f) << "raised 24";
}

TEST_F(CommandBarSlotTest, IconsPlateCursorAndTheUseAnimation) {
    MonsterSlotIcon icon;
    SlotState state;
    state.raised = true;
    // Monster 3 (no record above 199 here, so its own base) has entry 3, 128 wide.
    LayoutMonsterSlotIcon(icon, 3, 1, {0.0f, 0.0f}, state);
    // The size checks mean something only for an icon that was laid out, so a hidden one ends the
    // test here. Corners 0 and 1 give the width, and corner 2 against corner 0 the height.
    ASSERT_FALSE(icon.icon.IsHidden());
    EXPECT_EQ(icon.icon.corners[2] - icon.icon.corners[0], 128.0f);
    EXPECT_EQ(icon.icon.corners[5] - icon.icon.corners[1], 64.0f);
    EXPECT_FALSE(icon.selection.IsHidden());
    EXPECT_EQ(icon.selection.rect[2], 96.0f + 136.0f);
    // The icon object still holds monster 3, so this also shows that a base without an icon hides
    // what was there. The index lookup reports such a base as -1.
    LayoutMonsterSlotIcon(icon, 10, 1, {0.0f, 0.0f}, state);
    EXPECT_TRUE(icon.icon.IsHidden()) << "base 10 has no icon";
    EXPECT_EQ(AllyIconIndexOfBase(112), 69);
    EXPECT_EQ(AllyIconIndexOfBase(113), -1);

    CPrimStretch9 cursor;
    // A negative time means that no use animation is running, and the cursor shows; a running one,
    // here 0.3, hides it. The third call checks that the flag is cleared again. The left edge is
    // the cell's 260 less 16.
    LayoutSlotCursor(cursor, 2, {100.0f, 900.0f}, -1.0f);
    EXPECT_FALSE(cursor.IsHidden());
    EXPECT_EQ(cursor.rect[0], 244.0f);
    EXPECT_EQ(cursor.rect[3], 1004.0f);
    LayoutSlotCursor(cursor, 2, {100.0f, 900.0f}, 0.3f);
    EXPECT_TRUE(cursor.IsHidden());
    LayoutSlotCursor(cursor, 2, {100.0f, 900.0f}, -1.0f);
    EXPECT_FALSE(cursor.IsHidden());

    CPrimStretch9 plate;
    SlotState leaving;
    // Leaving halfway halves the alpha, 255 x 0.5 truncated to 127, and moves the plate down by
    // half of 100.
    leaving.leaveProgress = 0.5f;
    LayoutSlotInfoPlate(plate, 1, 2, {0.0f, 0.0f}, leaving, false);
    EXPECT_EQ(plate.color.a, 127);
    EXPECT_EQ(plate.rect[2] - plate.rect[0], 160.0f);
    EXPECT_EQ(plate.rect[1], 74.0f) << "24 + 100 x 0.5 lower";

    // The scale has a jump just after 0.4: it reaches 1.5 there, continues from 1.2 at 0.41 and
    // ends at 0.6. The value at exactly 0.4 belongs to the first part.
    EXPECT_FLOAT_EQ(SlotPopScale(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(SlotPopScale(0.4f), 1.5f);
    EXPECT_FLOAT_EQ(SlotPopScale(0.41f), 1.2f);
    EXPECT_FLOAT_EQ(SlotPopScale(1.0f), 0.6f);
    SlotBackground back;
    SlotState used;
    // The fade starts at 0.8 and ends at 1, so 0.9 gives 255 x 0.1 / 0.2 = 127.5, truncated to
    // 127. The slot's background must take the same alpha as the curve itself.
    used.useTimer = 0.9f;
    LayoutSlotBackground(back, 1, 0, {0.0f, 0.0f}, used);
    EXPECT_EQ(back.pieces[0].colors[0].a, PopupFadeAlpha(0.9f));
    EXPECT_EQ(PopupFadeAlpha(0.9f), 127);
}

// Offsets are in pixels, with positive values moving down. The two angle functions differ in unit:
// the tilt is in radians, so 0.698 is 40 degrees, while the spin is in degrees. Negative times
// stand for animations that are not running.
TEST(Curves2DTest, LiftTiltHopAndPulse) {
    EXPECT_EQ(PopupRiseOffset(true, false, -1.0f, false, -1.0f), -24.0f);
    EXPECT_EQ(PopupRiseOffset(false, true, -1.0f, true, 0.035f), 15.0f) << "j = 3: 35 x 3 / 7";
    EXPECT_EQ(PopupRiseOffset(false, true, -1.0f, true, 0.5f), 24.0f);
    // With neither animation running the tilt passes on -1 rather than 0, so a caller has to tell
    // this value from a real angle.
    EXPECT_EQ(PopupTiltAngle(false, -1.0f, -1.0f), -1.0f);
    EXPECT_NEAR(PopupTiltAngle(false, 2.0f, -1.0f), 0.6981317f, 1e-6f);
    EXPECT_NEAR(PopupTiltAngle(true, -1.0f, 0.2f), 10.0f * 3.14159265f / 180.0f, 1e-6f);
    EXPECT_EQ(PopupSpinAngle(-1.0f), 0.0f);
    EXPECT_NEAR(PopupSpinAngle(0.2f), -45.0f, 1e-4f);
    EXPECT_NEAR(PopupSpinAngle(1.0f), 0.0f, 1e-4f);
    EXPECT_EQ(PulseTextColour(1.0f, 999999, 15), (Rgba8{255, 255, 255, 255}));
}

TEST(Curves2DTest, TheCurvesAtTheirTurningPoints) {
    // The bounce climbs in sevenths of 35 (30 is the last step), jumps to 35, settles.
    EXPECT_EQ(PopupRiseOffset(false, true, 0.0f, true, 0.0699f), 30.0f);
    // The pair 0.0699 and 0.07 pins the jump: steps last 0.01, so 0.0699 is still step 6, 35 x 6 /
    // 7 = 30, and 0.07 is the first value at the full 35.
    EXPECT_EQ(PopupRiseOffset(false, true, 0.0f, true, 0.07f), 35.0f);
    EXPECT_EQ(PopupRiseOffset(false, true, 0.0f, true, 0.11f), 24.0f);
    EXPECT_EQ(PopupRiseOffset(false, true, 0.0f, false, 0.05f), 24.0f) << "no bounce";
    // Without a bounce, leaving progress adds to the resting offset: 24 + 100 x 0.5 = 74.
    EXPECT_EQ(PopupRiseOffset(false, false, 0.5f, false, 0.0f), 74.0f);
    EXPECT_FLOAT_EQ(PopupTiltAngle(true, 0.0f, 0.7f), 0.17453292f) << "exactly ten degrees";
    // w = 0.1 on the first swing (4w), w = 0.25 on the way back ((1/3 - w) x 6).
    EXPECT_NEAR(PopupTiltAngle(true, 0.0f, 0.725f), 0.17453292f + 0.2617994f * 0.4f, 1e-5f);
    // Here w = (t - 0.7) / 0.25, so 0.7625 gives 0.25. The swing adds up to 15 degrees to the
    // standing ten: (1/3 - 0.25) x 6 = 0.5 of it, or 17.5 degrees in total.
    EXPECT_NEAR(PopupTiltAngle(true, 0.0f, 0.7625f), 0.17453292f + 0.2617994f * 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(PopupTiltAngle(true, 0.0f, 0.96f), 0.17453292f) << "past the swings";
    EXPECT_NEAR(PopupTiltAngle(true, 0.0f, -1.0f), 0.17453292f, 1e-6f) << "a negative angle clamps to ten degrees";
    EXPECT_EQ(PopupFadeAlpha(0.8f), 255);
    EXPECT_EQ(PopupFadeAlpha(-1.0f), 255);
    EXPECT_EQ(PopupFadeAlpha(1.0f), 0);
    // The spin follows a quarter sine up to its extreme at 0.2, so halfway there it is already at
    // sin 45 degrees, about -31.8, and not at half of -45.
    EXPECT_NEAR(PopupSpinAngle(0.1f), -45.0f * std::sin(3.14159265f / 4.0f), 1e-3f);
}

TEST(Curves2DTest, ThePulseIsWhiteOnTheMinuteAndNearestTheColourAtHalf) {
    // Ratio 0 picks the danger colour (UI colour 22).
    const Rgba8 danger = GetUIColor(22);
    // Multiples of 60 are the white ends of the pulse, whatever colour the ratio selects.
    for (std::uint32_t frame : {0u, 60u, 120u}) EXPECT_EQ(PulseTextColour(0.0f, 0, frame), (Rgba8{255, 255, 255, 255}));
    const Rgba8 half = PulseTextColour(0.0f, 0, 30);
    // 99 % of the colour plus 1 % of white.
    EXPECT_NEAR(half.r, danger.r * 0.99 + 2.55, 1.0);
    EXPECT_NEAR(half.g, danger.g * 0.99 + 2.55, 1.0);
    EXPECT_NEAR(half.b, danger.b * 0.99 + 2.55, 1.0);
    EXPECT_EQ(half.a, 255);
    EXPECT_EQ(PulseTextColour(0.0f, 0, 90), half) << "frame 90 is half a period past 60";
}

// --- message panel pieces and guide plates ------------------------------------------

TEST_F(PanelPiecesTest, LogLinesStackUpwardAndNoticePlatesClampTheirSlide) {
    static LogLinePrims line;
    // The fourth argument slides the line sideways: 0 leaves the bar at 1416 to 1876, and 1 moves
    // it right by 632. The fifth raises it above the anchor, 840 - 64 = 776 for a value of 2.
    LayoutLogLine(line, "", {1244.0f, 840.0f}, 0.0f, 2.0f, 33);
    EXPECT_EQ(line.bar.rect[1], 776.0f) << "64 above the anchor row";
    EXPECT_EQ(line.bar.rect[0], 1416.0f);
    EXPECT_EQ(line.bar.rect[2], 1876.0f);
    LayoutLogLine(line, "", {1244.0f, 840.0f}, 1.0f, 0.0f, 33);
    EXPECT_EQ(line.bar.rect[0], 1416.0f + 632.0f);

    static NoticePlatePrims plate;
    struct Case {
        float slide;
        bool lower;
        float x, y;
    } cases[] = {{-2.0f, false, 1272.0f, 516.0f}, {0.5f, true, 1578.0f, 708.0f}, {7.0f, false, 1884.0f, 516.0f}};
    for (const Case& c : cases) {
        // The slide is clamped to 0 to 1 and spans 612: 1272 + 0.5 x 612 = 1578, while -2 and 7
        // land on the two ends. The lower plate sits 192 further down.
        LayoutNoticePlate(plate, "", c.slide, c.lower);
        EXPECT_EQ(plate.icon.rect[0], c.x) << c.slide;
        EXPECT_EQ(plate.icon.rect[1], c.y) << c.slide;
        EXPECT_EQ(plate.bar.rect[2], c.x + 648.0f) << c.slide;
        EXPECT_EQ(plate.bar.rect[3] - plate.bar.rect[1], 160.0f);
    }
    CPrimStretch9 frame;
    LayoutLogFrame(frame, {10.0f, 20.0f}, {300.0f, 200.0f});
    EXPECT_EQ(frame.rect[3], 220.0f);
    EXPECT_EQ(frame.left, 32.0f);
}

TEST_F(PanelPiecesTest, SpeechBubbleArrowBobsAndAnEmptyNameKeepsATab) {
    static SpeechBubblePrims bubble;
    LayoutSpeechBubble(bubble, {100.0f, 600.0f}, {500.0f, 200.0f}, "", false, 0, true);
    // Kept in a local because the next layout overwrites the arrow, and the bob is checked
    // relative to this value.
    const float atZero = bubble.arrow.rect[1];
    // An empty name still leaves a middle piece 4 wide between the tab's ends. The fade runs
    // sideways, from alpha 127 at corner 0 to 0 at corner 1.
    EXPECT_EQ(bubble.tabMiddle.corners[2] - bubble.tabMiddle.corners[0], 4.0f);
    EXPECT_EQ(bubble.tabFade.colors[0].a, 127);
    EXPECT_EQ(bubble.tabFade.colors[1].a, 0);
    EXPECT_EQ(bubble.body.color.a, 127);
    EXPECT_EQ(bubble.tabLeft.corners[1], 552.0f);
    // The bob repeats every 45 frames, so frame 45 has to match frame 0, at 600 + 200 - 30 = 770.
    // Frame 22 is next to the middle, where the arrow is lowest.
    LayoutSpeechBubble(bubble, {100.0f, 600.0f}, {500.0f, 200.0f}, "", true, 45, true);
    EXPECT_FLOAT_EQ(bubble.arrow.rect[1], atZero);
    EXPECT_FLOAT_EQ(atZero, 770.0f);
    LayoutSpeechBubble(bubble, {100.0f, 600.0f}, {500.0f, 200.0f}, "", true, 22, true);
    EXPECT_GT(bubble.arrow.rect[1], atZero + 8.0f) << "down by up to 9 half-way";
    LayoutSpeechBubble(bubble, {100.0f, 600.0f}, {500.0f, 200.0f}, "", true, 0, false);
    EXPECT_TRUE(bubble.arrow.IsHidden());
}

TEST_F(PanelPiecesTest, GuidePlates) {
    ActionGuidePlate action;
    LayoutActionGuide(action, {100.0f, 900.0f}, false, false);
    EXPECT_EQ(action.bar.rect[2] - action.bar.rect[0], 800.0f);
    EXPECT_TRUE(action.labels[2].IsHidden());
    EXPECT_EQ(action.labels[1].rect[0], 316.0f);
    // The last flag adds a third label and widens the bar by 172 to 972. The flag before it
    // chooses that label's sprite, 160 when set and 161 when not.
    LayoutActionGuide(action, {100.0f, 900.0f}, true, true);
    EXPECT_EQ(action.bar.rect[2] - action.bar.rect[0], 972.0f);
    ASSERT_FALSE(action.labels[2].IsHidden());
    EXPECT_FLOAT_EQ(action.labels[2].uv[0], GetHudSheetSprite(160).x / 2048.0f);
    EXPECT_EQ(action.labels[2].rect[0], 824.0f);
    LayoutActionGuide(action, {100.0f, 900.0f}, false, true);
    EXPECT_FLOAT_EQ(action.labels[2].uv[0], GetHudSheetSprite(161).x / 2048.0f);
    GuidePlate ally, item;
    LayoutAllyBarGuide(ally, {0.0f, 0.0f});
    LayoutItemBarGuide(item, {0.0f, 0.0f});
    EXPECT_EQ(ally.bar.rect[2], 846.0f);
    EXPECT_EQ(ally.bar.capA, 112.0f);
    EXPECT_EQ(item.bar.rect[2], 532.0f);
    EXPECT_EQ(item.labels[1].rect[0], 204.0f);
    EXPECT_EQ(item.labels[1].rect[2], 492.0f) << "288 wide";
}

} // namespace
