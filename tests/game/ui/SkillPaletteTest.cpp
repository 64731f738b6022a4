#include "tests/game/ui/HudSheetStandIn.h"
#include "game/data/SkillFixData.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/SkillPalette.h"
#include "game/ui/prim/PrimDrawList.h"
#include "tests/game/ui/PrimFixture.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tables live on the system heap the archive fixture starts.
class SkillPaletteTest : public ArchiveFixture {
protected:
    // The base comes first because it starts the heap for the tables; TearDown goes the other way
    // and destroys the skill table before that heap ends.
    void SetUp() override {
        ArchiveFixture::SetUp();
        HudSheet = HudGaugeSheet = EmptyHudSheet();
    }
    void TearDown() override {
        HudSheet = HudGaugeSheet = nullptr;
        CAllSkillFixData::Destroy();
        ArchiveFixture::TearDown();
    }
    // Adds one record to the table through its stored form, the way the table reads its data. It
    // can be called several times in a test, and earlier skills stay. The assertion needs a void
    // function and leaves just this helper, not the calling test.
    static void AddSkill(std::int16_t id, std::uint8_t kind, std::uint16_t cost) {
        CSkillFixData skill;
        skill.Reset();
        skill.id = id;
        skill.kind = kind;
        skill.mpCostOrAmount = cost;
        CAllSkillFixData::Create();
        ASSERT_TRUE(fixtures::ReadInto(*CAllSkillFixData::GetInstance(), fixtures::WriteRecord(skill), true));
    }
};

float SlotWidth(const CPrimSprt& s) { return s.rect[2] - s.rect[0]; }

TEST_F(SkillPaletteTest, TheCentreGrowsThenSettlesWhileTheSlotsFadeIn) {
    // The centre grows from a tenth of its size, 14.4, to one and a half times, 216, at frame 8,
    // then loses 12 a frame until it rests at 144 on frame 14. The slots fade in over those same
    // six frames: one sixth of 255 is 42.5, cut to 42 at frame 9. Later frames keep the final
    // values.
    struct Case {
        std::uint32_t frame;
        float centreSide;
        int alpha;
    } cases[] = {{0, 14.4f, 0}, {8, 216.0f, 0}, {9, 204.0f, 42}, {14, 144.0f, 255}, {15, 144.0f, 255}, {900, 144.0f, 255}};
    for (const Case& c : cases) {
        SkillPalettePrims block;
        SkillPaletteView view;
        view.skillId[1] = 3;
        LayoutSkillPalette(block, view, {960.0f, 628.0f}, c.frame);
        EXPECT_NEAR(SlotWidth(block.centre), c.centreSide, 1e-3f) << c.frame;
        // The centre piece must stay centred on the given point while its size changes.
        EXPECT_FLOAT_EQ((block.centre.rect[0] + block.centre.rect[2]) / 2.0f, 960.0f);
        EXPECT_EQ(block.slots[1].plate.color.a, c.alpha) << c.frame;
        EXPECT_EQ(block.slots[1].iconFrame.color.a, c.alpha) << c.frame;
    }
}

TEST_F(SkillPaletteTest, QuartersVanishOneByOneAsTheSkillRecharges) {
    // The fans cover what is left of a full turn, filled from the first quarter on. At 0.2 that is
    // 288 degrees: three whole quarters and 18 degrees of the fourth. At 0.8 it is 72 degrees, all
    // within the first.
    struct Case {
        float ratio;
        bool shown[4];
        float lastSpanDegrees[4]; // the end angle's distance from the start
    } cases[] = {{0.0f, {true, true, true, true}, {90, 90, 90, 90}},
                 {0.2f, {true, true, true, true}, {90, 90, 90, 18}},
                 {0.5f, {true, true, false, false}, {90, 90, 0, 0}},
                 {0.8f, {true, false, false, false}, {72, 0, 0, 0}},
                 {1.0f, {false, false, false, false}, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        CPrimQuad quads[4];
        LayoutQuarterFans(quads, {500.0f, 400.0f}, 100.0f, c.ratio, 0.25f);
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(!quads[i].IsHidden(), c.shown[i]) << c.ratio << " quarter " << i;
            // A hidden fan has no corners worth comparing.
            if (!c.shown[i]) continue;
            EXPECT_EQ(quads[i].corners[0], 500.0f);
            EXPECT_EQ(quads[i].corners[1], 400.0f);
            EXPECT_EQ(quads[i].BlendMode(), 11u);
            EXPECT_EQ(quads[i].PixelShader(), 12u);
            EXPECT_FLOAT_EQ(quads[i].depth, 0.25f);
            // x from the sine, y from the cosine, from 180 + 90 i degrees.
            const double start = (180.0 + 90.0 * i) * M_PI / 180.0;
            const double end = start + c.lastSpanDegrees[i] * M_PI / 180.0;
            EXPECT_NEAR(quads[i].corners[2], 500.0 + 100.0 * std::sin(start), 1e-3) << i;
            EXPECT_NEAR(quads[i].corners[3], 400.0 + 100.0 * std::cos(start), 1e-3) << i;
            EXPECT_NEAR(quads[i].corners[6], 500.0 + 100.0 * std::sin(end), 1e-3) << c.ratio << " " << i;
            EXPECT_NEAR(quads[i].corners[7], 400.0 + 100.0 * std::cos(end), 1e-3) << c.ratio << " " << i;
        }
    }
    CPrimQuad quads[4];
    // A ratio that is not a number hides all four fans, while one below zero counts as zero and
    // shows them all.
    LayoutQuarterFans(quads, {0.0f, 0.0f}, 10.0f, NAN, 0.0f);
    for (const CPrimQuad& q : quads) EXPECT_TRUE(q.IsHidden()) << "not a number: no fan";
    LayoutQuarterFans(quads, {0.0f, 0.0f}, 10.0f, -3.0f, 0.0f);
    for (const CPrimQuad& q : quads) EXPECT_FALSE(q.IsHidden());
}

TEST_F(SkillPaletteTest, ACostIsReducedWithoutWrappingAndGreyedWhenTooDear) {
    AddSkill(5, 0, 30);
    AddSkill(6, 1, 30); // a passive skill costs nothing
    AddSkill(7, 0, 2000);
    // The reduction is taken off first and stops at 0, so 30 less 40 gives 0 and not a huge
    // unsigned number. The reduced cost is then compared with the MP: 30 against 30 is affordable,
    // colour 1, and 30 against 29 is not, colour 9. Hidden costs are not greyed, the number shown
    // is limited to 999, and an id without a record gives -1.
    struct Case {
        std::uint32_t skill, reduction, mp;
        bool hidden;
        std::int32_t cost, colour;
    } cases[] = {{5, 0, 100, false, 30, 1},  {5, 10, 100, false, 20, 1}, {5, 40, 100, false, 0, 1},
                 {5, 0xFFFFFFFFu, 0, false, 0, 1}, {5, 0, 29, false, 30, 9}, {5, 0, 29, true, 30, 1},
                 {5, 0, 30, false, 30, 1}, {6, 0, 0, false, 0, 1},     {7, 0, 5000, false, 999, 1},
                 {8, 0, 100, false, -1, 9}, {300, 0, 100, false, -1, 9}};
    for (const Case& c : cases) {
        SkillPaletteView view;
        view.costReduction = c.reduction;
        view.availableMp = c.mp;
        view.costsHidden = c.hidden;
        const SlotCost got = GetSlotCost(view, c.skill);
        EXPECT_EQ(got.cost, c.cost) << c.skill << " " << c.reduction;
        EXPECT_EQ(got.colour, c.colour) << c.skill << " " << c.mp;
    }
}

TEST_F(SkillPaletteTest, AnEmptySlotShowsASmallMarkerOnANarrowPlate) {
    SkillPaletteView view;
    // A recharge and a recent press are set on purpose, to show that a slot without a skill
    // ignores both.
    view.sweep[0] = 0.3f;
    view.sincePressed[0] = 3;
    SkillSlotPrims slot;
    LayoutSkillSlot(slot, 0, view, {960.0f, 628.0f}, 255);
    EXPECT_FLOAT_EQ(SlotWidth(slot.iconFrame), GetHudSheetSprite(12).w * 0.65625f);
    // The marker's centre lies 40 to the left of the palette's centre.
    EXPECT_FLOAT_EQ((slot.iconFrame.rect[0] + slot.iconFrame.rect[2]) / 2.0f, 920.0f);
    EXPECT_FLOAT_EQ(slot.plate.rect[2] - slot.plate.rect[0], 120.0f);
    EXPECT_FLOAT_EQ(slot.plate.rect[0], 960.0f - 344.0f + 216.0f);
    EXPECT_TRUE(slot.flash.icon.IsHidden());
    for (const CPrimQuad& q : slot.sweep) EXPECT_TRUE(q.IsHidden());
    EXPECT_TRUE(slot.overlay.IsHidden());
    for (const CPrimSprt& g : slot.name) EXPECT_TRUE(g.IsHidden());
}

TEST_F(SkillPaletteTest, NoSweepOrFlashWhileFadingIn) {
    SkillPaletteView view;
    view.skillId[2] = 4;
    view.sweep[2] = 0.3f;
    view.sincePressed[2] = 0;
    SkillSlotPrims slot;
    // Alpha 254 is the last value before full opacity. The view asks for a sweep and a flash, and
    // both wait until the fade is complete.
    LayoutSkillSlot(slot, 2, view, {960.0f, 628.0f}, 254);
    for (const CPrimQuad& q : slot.sweep) EXPECT_TRUE(q.IsHidden());
    EXPECT_TRUE(slot.underlay.IsHidden());
    EXPECT_TRUE(slot.flash.icon.IsHidden());
    EXPECT_TRUE(slot.readyRing.IsHidden());

    // The same primitives are laid out again, so parts hidden by the first call have to be shown
    // again by the second. At 0.3 there are 252 degrees left: two whole quarters and 72 degrees of
    // a third.
    LayoutSkillSlot(slot, 2, view, {960.0f, 628.0f}, 255);
    const int shown = !slot.sweep[0].IsHidden() + !slot.sweep[1].IsHidden() + !slot.sweep[2].IsHidden() +
                      !slot.sweep[3].IsHidden();
    EXPECT_EQ(shown, 3) << "0.3 of the way: the last quarter is gone";
}

TEST_F(SkillPaletteTest, TheFrameShrinksAfterUseUnlessRechargingOrKeptLarge) {
    // The frame keeps its full size until 40 frames after the press, then shrinks for five frames
    // by 0.06875 each: at 42 the factor is 1 - 2 * 0.06875 = 0.8625, and from 45 on it is 0.65625.
    // A press of -1 means none. A sweep of 0 already counts as recharging; a negative one does
    // not.
    struct Case {
        std::int32_t pressed;
        float sweep;
        bool keep;
        float factor;
    } cases[] = {{-1, -1.0f, false, 1.0f},     {39, -1.0f, false, 1.0f}, {40, -1.0f, false, 1.0f},
                 {42, -1.0f, false, 0.8625f},  {45, -1.0f, false, 0.65625f}, {500, -1.0f, false, 0.65625f},
                 {500, 0.0f, false, 1.0f},     {500, -1.0f, true, 1.0f}};
    for (const Case& c : cases) {
        SkillPaletteView view;
        view.skillId[3] = 9;
        view.sincePressed[3] = c.pressed;
        view.sweep[3] = c.sweep;
        view.keepLarge[3] = c.keep;
        SkillSlotPrims slot;
        LayoutSkillSlot(slot, 3, view, {960.0f, 628.0f}, 255);
        EXPECT_NEAR(SlotWidth(slot.iconFrame), GetHudSheetSprite(11).w * c.factor, 1e-3f) << c.pressed;
        // Centred on the same height in all cases, so the frame shrinks around its middle and not
        // towards a corner.
        EXPECT_FLOAT_EQ((slot.iconFrame.rect[1] + slot.iconFrame.rect[3]) / 2.0f, 668.0f);
    }
}

TEST_F(SkillPaletteTest, TheRecastIndicatorShowsAFullFrameWithoutRingOrTexts) {
    SkillSlotPrims slot;
    // Uses the primitives of a slot without the palette around them, so the parts that belong to
    // the palette must be hidden explicitly.
    LayoutRecastIndicator(slot, {300.0f, 200.0f}, 0.0f);
    EXPECT_TRUE(slot.plate.IsHidden());
    EXPECT_FLOAT_EQ(SlotWidth(slot.iconFrame), GetHudSheetSprite(11).w);
    EXPECT_TRUE(slot.readyRing.IsHidden());
    EXPECT_FALSE(slot.backdrop.IsHidden());
    EXPECT_EQ(slot.backdrop.DepthFunc(), 0u);
    // The backdrop reaches 96 to the left of the given point at 300.
    EXPECT_FLOAT_EQ(slot.backdrop.rect[0], 204.0f);
    EXPECT_FLOAT_EQ(slot.overlay.depth, 0.01f);
    for (const CPrimQuad& q : slot.sweep) EXPECT_FALSE(q.IsHidden());
    EXPECT_TRUE(slot.flash.icon.IsHidden());
    for (const CPrimSprt& g : slot.cost) EXPECT_TRUE(g.IsHidden());
}

// A separate fixture, because queueing needs the draw list of the primitive base; the layout tests
// above do without one.
class SkillPaletteQueueTest : public PrimFixture {
protected:
    void SetUp() override {
        PrimFixture::SetUp();
        HudSheet = HudGaugeSheet = EmptyHudSheet();
    }
    void TearDown() override {
        HudSheet = HudGaugeSheet = nullptr;
        PrimFixture::TearDown();
    }
};

TEST_F(SkillPaletteQueueTest, SlotsWithoutASweepQueueBeforeTheMaskedOnes) {
    SkillPalettePrims block;
    SkillPaletteView view;
    view.skillId[0] = view.skillId[1] = view.skillId[2] = view.skillId[3] = 1;
    // Slots 0 and 2 have a sweep, since 0 counts as one; slots 1 and 3 keep the default. The queue
    // therefore takes 1 and 3 first, then 0 and 2, between the centre and the highlight.
    view.sweep[0] = 0.5f;
    view.sweep[2] = 0.0f;
    // Frame 20 is past the fade, which ends at frame 14, so the slots are fully opaque and their
    // sweeps are laid out.
    LayoutSkillPalette(block, view, {960.0f, 628.0f}, 20);
    QueueSkillPalette(block, view);
    const CPrim* expected[] = {&block.centre,          &block.slots[1].plate, &block.slots[3].plate,
                               &block.slots[0].plate,  &block.slots[2].plate, &block.highlight};
    const CPrimDrawList::Entry* entries = list->Entries();
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(entries[i].first, expected[i]) << i;
    // A null entry after the sixth shows that nothing else was queued.
    EXPECT_EQ(entries[std::size(expected)].first, nullptr);
}

} // namespace
