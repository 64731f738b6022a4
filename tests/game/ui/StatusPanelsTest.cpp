/*
 * Fills unit status records by hand, runs the layout functions of the leader, target, member and
 * guest panels and of the guest callout, and reads back the rectangles, UVs, alphas and hidden
 * flags they leave in their primitive blocks. The sheet pointers are globals that the layout code
 * consults, so the fixture sets them before a test and clears them after it, and some tests null
 * one midway to see what disappears. A record starts from its defaults and a test sets just the
 * fields it is about, so many expectations also lean on those defaults. The icon lookup is checked
 * against a second copy of its tables, written here as ranges.
 */
#include "tests/game/ui/HudSheetStandIn.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/hud/StatusPanels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Empty texture lists stand in for the sheets: sprites take their definitions'
// coordinates, which shows the definition a piece chose.
class StatusPanelTest : public ::testing::Test {
protected:
    // Runs before every test, so a sheet that one test nulls is back for the next. All five
    // pointers share one empty list.
    void SetUp() override {
        HudSheet = HudGaugeSheet = FaceIconSheet = MonsterIconSheet = GuestIconSheet = EmptyHudSheet();
    }
    void TearDown() override { HudSheet = HudGaugeSheet = FaceIconSheet = MonsterIconSheet = GuestIconSheet = nullptr; }
};

// Compares the top left UV exactly, so the layout has to form the same quotient, x over sheet
// width, and two definitions with the same origin cannot be told apart. A hidden sprite never
// matches, whatever its UV.
bool ShowsHudDef(const CPrimSprt& s, std::int32_t def) {
    const SpriteDef& d = GetHudSheetSprite(def);
    return !s.IsHidden() && s.uv[0] == static_cast<float>(d.x) / d.sheetWidth &&
           s.uv[1] == static_cast<float>(d.y) / d.sheetHeight;
}

// Counts shown sprites wherever they stand in the run. Callers that need them packed at the front
// also check the entries from index 0.
int ShownCount(const CPrimSprt* s, int n) {
    int shown = 0;
    for (int i = 0; i < n; ++i) shown += !s[i].IsHidden();
    return shown;
}

// The small strip's cell a digit sprite shows, from its U (cells are 24 wide of 512).
int DigitOf(const CPrimSprt& s) { return static_cast<int>(std::lround(s.uv[0] * 512.0f / 24.0f)); }

TEST_F(StatusPanelTest, TheLeadersNumbersShowTheLowestFourDigitsRightAligned) {
    // 12345 keeps its last four digits, 2345, and 0 still shows one digit instead of a blank.
    struct Case {
        std::uint32_t hp;
        std::vector<int> digits;
    } cases[] = {{12345, {2, 3, 4, 5}}, {0, {0}}, {9999, {9, 9, 9, 9}}, {70, {7, 0}}};
    for (const Case& c : cases) {
        LeaderPanelPrims block;
        UnitStatusRecord view;
        view.hp = c.hp;
        view.mp = 5;
        LayoutLeaderPanel(block, view, {100.0f, 50.0f}, false);
        const int n = static_cast<int>(c.digits.size());
        // Must stop the test on a mismatch, since the lines below index digits by n.
        ASSERT_EQ(ShownCount(block.hpDigits, 4), n) << c.hp;
        for (int i = 0; i < n; ++i) EXPECT_EQ(DigitOf(block.hpDigits[i]), c.digits[i]) << c.hp << " digit " << i;
        const float right = block.hp.frame.rect[2], top = block.hp.frame.rect[1];
        // The last digit stays put at the frame's right edge + 28 and the number grows to the
        // left. Digits are 24 wide but step by 18, so neighbours overlap by 6: with four digits
        // the first starts at right + 4 - 54, which is right - 50.
        EXPECT_FLOAT_EQ(block.hpDigits[n - 1].rect[2], right + 28.0f) << c.hp;
        EXPECT_FLOAT_EQ(block.hpDigits[0].rect[0], right + 4.0f - 18.0f * (n - 1)) << c.hp;
        EXPECT_FLOAT_EQ(block.hpDigits[0].rect[1], top + 16.0f);
        EXPECT_FLOAT_EQ(block.hpLabel.rect[0], right - 68.0f);
        EXPECT_FLOAT_EQ(block.hpLabel.rect[2] - block.hpLabel.rect[0], 48.0f);
        // The labels come from the same strip as the digits: cell 12 begins at U 288 / 512 and the
        // MP label's cell 14 at 336 / 512.
        EXPECT_EQ(DigitOf(block.hpLabel), 12);
        ASSERT_EQ(ShownCount(block.mpDigits, 4), 1);
        // The MP number ends 30 past its own frame, not 28 as the HP number does.
        EXPECT_FLOAT_EQ(block.mpDigits[0].rect[2], block.mp.frame.rect[2] + 30.0f);
        EXPECT_EQ(DigitOf(block.mpLabel), 14);
    }
}

TEST_F(StatusPanelTest, TheGaugeLengthGrowsWithTheMaximumUpTo999) {
    struct Case {
        std::uint32_t max;
        // Maxima of 0 and 10 share the shortest frame, and everything from 999 up shares the
        // longest. 4294967295 would be -1 in a signed 32-bit clamp and come out as the shortest.
        float hpLength;
    } cases[] = {{0, 278.0f}, {10, 278.0f}, {999, 688.0f}, {5000000, 688.0f}, {4294967295u, 688.0f}};
    for (const Case& c : cases) {
        LeaderPanelPrims block;
        UnitStatusRecord view;
        view.hpMax = c.max;
        LayoutLeaderPanel(block, view, {0.0f, 0.0f}, false);
        EXPECT_FLOAT_EQ(block.hp.frame.rect[2] - block.hp.frame.rect[0], c.hpLength) << c.max;
    }
}

TEST_F(StatusPanelTest, TheBurstRingEmptiesWithTheBurstAndTheOrbFadesIntoIt) {
    // The segment counts fit one segment per full 0.04 of the ratio, capped at 24: 0.5 gives 12.5
    // and so 12, 0.03 gives 0.75 and so none, 0.99 gives 24.75 and so 24, where ratio x 24 rounded
    // down would give 23. The orb keeps alpha 255 up to flash 8 and loses it evenly until 28: at
    // 18 half is left, 127.
    struct Case {
        float ratio;
        std::uint32_t flash;
        int segments;
        int orbAlpha;
    } cases[] = {{0.5f, 0, 12, 255}, {1.0f, 7, 24, 255}, {0.03f, 18, 0, 127}, {0.99f, 28, 24, 0},
                 {5.0f, 40, 24, 0},  {0.0f, 8, 0, 255}};
    for (const Case& c : cases) {
        LeaderPanelPrims block;
        UnitStatusRecord view;
        // A gauge has to exist for the orb or the ring to be laid out at all; the next test covers
        // a record without one.
        view.gaugeLevel = view.gaugeLevelMax = 3;
        view.burstRatio = c.ratio;
        view.burstFlash = c.flash;
        LayoutLeaderPanel(block, view, {100.0f, 50.0f}, false);
        EXPECT_EQ(ShownCount(block.ring.segments, 24), c.segments) << c.ratio;
        // Segment k has its own definition, 63 to 86, so the lit ones must fill from index 0
        // without gaps.
        for (int k = 0; k < c.segments; ++k) EXPECT_TRUE(ShowsHudDef(block.ring.segments[k], 63 + k)) << k;
        EXPECT_TRUE(ShowsHudDef(block.ring.base, 61));
        // The ring's base fades in by exactly what the orb loses. At flash 0 to 8 it has alpha 0
        // and still does not count as hidden.
        EXPECT_EQ(block.ring.base.color.a, 255 - c.orbAlpha) << c.flash;
        EXPECT_FALSE(block.gauge.orb.empty.IsHidden());
        EXPECT_FALSE(block.gauge.orb.filled.IsHidden());
        EXPECT_EQ(block.gauge.orb.filled.color.a, c.orbAlpha) << c.flash;
        // The level equals its maximum here, yet the full glow gives way to the burst.
        EXPECT_TRUE(block.gauge.fullGlow.IsHidden());
    }
    LeaderPanelPrims block;
    UnitStatusRecord view;
    view.gaugeLevel = view.gaugeLevelMax = 1;
    view.burstRatio = 1.0f;
    LayoutLeaderPanel(block, view, {100.0f, 50.0f}, false);
    // Relative to the panel at (100, 50), the first segment sits at (100, 196) and the last at
    // (96, 8).
    EXPECT_FLOAT_EQ(block.ring.segments[0].rect[0], 200.0f);
    EXPECT_FLOAT_EQ(block.ring.segments[0].rect[1], 246.0f);
    EXPECT_FLOAT_EQ(block.ring.segments[23].rect[0], 196.0f);
    EXPECT_FLOAT_EQ(block.ring.segments[23].rect[1], 58.0f);

    // Every ordered comparison with NaN is false, so a clamp built on them can let it through to
    // the segment count. The block is reused with all 24 segments lit, so the layout must also
    // hide what the previous call showed.
    view.burstRatio = NAN;
    LayoutLeaderPanel(block, view, {100.0f, 50.0f}, false);
    EXPECT_TRUE(block.ring.base.IsHidden()) << "NaN is no burst";
    EXPECT_EQ(ShownCount(block.ring.segments, 24), 0);
}

TEST_F(StatusPanelTest, WithoutAGaugeNeitherOrbNorRingShows) {
    LeaderPanelPrims block;
    UnitStatusRecord view;
    // A full burst is asked for, so the missing gauge alone must keep the ring away.
    view.burstRatio = 1.0f;
    LayoutLeaderPanel(block, view, {0.0f, 0.0f}, true);
    EXPECT_TRUE(block.gauge.orb.empty.IsHidden());
    EXPECT_TRUE(block.gauge.orb.filled.IsHidden());
    for (const CPrimQuad& q : block.gauge.orb.fans.segments) EXPECT_TRUE(q.IsHidden());
    EXPECT_TRUE(block.ring.base.IsHidden());
    EXPECT_EQ(ShownCount(block.ring.segments, 24), 0);
    // Walks five sprites on from badge, so it depends on the order in which the bonus members are
    // declared.
    EXPECT_EQ(ShownCount(&block.bonus.badge, 5), 0);
    EXPECT_FALSE(block.hp.frame.IsHidden()) << "the rest is drawn";
}

TEST_F(StatusPanelTest, EachRingShowsItsFirstIdAndStopsThere) {
    // The search starts at `start`, goes upward and wraps after slot 7, and the first id that is
    // not negative decides. From start 5, {4, ..., 0, -1} meets id 0 in slot 6 before id 4 in slot
    // 0 and shows 17 + 0; without that 0 it wraps round to the 4 and shows 21. Id 7 has no icon
    // and still ends the search, so the 3 behind it is not shown. A negative start hides the icon
    // even in a full ring.
    struct Case {
        std::int8_t ring[8];
        std::int8_t start;
        std::int32_t icon; // HUD definition, -1 hidden
    } cases[] = {{{-1, -1, -1, -1, -1, -1, -1, -1}, 0, -1}, {{-1, 7, 3, -1, -1, -1, -1, -1}, 0, -1},
                 {{-1, 2, 3, -1, -1, -1, -1, -1}, 0, 19},   {{4, -1, -1, -1, -1, -1, 0, -1}, 5, 17},
                 {{4, -1, -1, -1, -1, -1, -1, -1}, 5, 21},  {{4, 4, 4, 4, 4, 4, 4, 4}, -1, -1},
                 {{-1, -1, -1, -1, -1, -1, -1, 6}, 0, 23}};
    for (const Case& c : cases) {
        LeaderPanelPrims block;
        UnitStatusRecord view;
        for (int k = 0; k < 8; ++k) view.statusRing[2][k] = c.ring[k];
        view.ringStart[2] = c.start;
        view.statusRing[0][0] = 1; // ring 0 holds an icon throughout
        LayoutLeaderPanel(block, view, {100.0f, 50.0f}, false);
        // Block slot 1 holds ring 2, at x + 508.
        if (c.icon < 0) {
            EXPECT_TRUE(block.status[1].IsHidden()) << int(c.start);
        } else {
            EXPECT_TRUE(ShowsHudDef(block.status[1], c.icon)) << c.icon;
            EXPECT_FLOAT_EQ(block.status[1].rect[0], 608.0f);
            EXPECT_FLOAT_EQ(block.status[1].rect[3], 186.0f);
        }
        // Ring 0's id 1 gives 17 + 1 and lands in slot 2, at the panel's x + 412. Slot 0 is fed by
        // neither of the filled rings and stays hidden.
        EXPECT_TRUE(ShowsHudDef(block.status[2], 18));
        EXPECT_FLOAT_EQ(block.status[2].rect[0], 512.0f);
        EXPECT_TRUE(block.status[0].IsHidden());
    }
}

TEST_F(StatusPanelTest, FacesComeFromTheTableAndAMissingOneHidesOnlyTheFace) {
    // Ids are not sprite indices: 1, 10 and 14 have no face, and 43 takes small face 12. In each
    // row with a face, the large one is the small one + 13, as both sizes lie in one sheet.
    struct Case {
        std::int32_t id, large, small;
    } cases[] = {{0, 13, 0},   {1, -1, -1},  {2, 14, 1},   {9, 21, 8},  {10, -1, -1}, {11, 22, 9},
                 {13, 24, 11}, {14, -1, -1}, {43, 25, 12}, {44, -1, -1}, {-1, -1, -1}, {100, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetLargeFace(c.id), c.large) << c.id;
        EXPECT_EQ(GetSmallFace(c.id), c.small) << c.id;
        LeaderPanelPrims block;
        UnitStatusRecord view;
        view.characterId = c.id;
        LayoutLeaderPanel(block, view, {100.0f, 50.0f}, false);
        EXPECT_EQ(block.face.IsHidden(), c.large < 0) << c.id;
        EXPECT_FALSE(block.frame.IsHidden());
        if (c.large >= 0) {
            EXPECT_FLOAT_EQ(block.face.rect[0], 148.0f);
            EXPECT_FLOAT_EQ(block.face.rect[1], 78.0f);
            EXPECT_FLOAT_EQ(block.face.rect[2] - block.face.rect[0], 192.0f);
        }
    }
    FaceIconSheet = nullptr;
    LeaderPanelPrims block;
    UnitStatusRecord view;
    // Character 0 has a face, so just the missing sheet can hide it.
    view.characterId = 0;
    LayoutLeaderPanel(block, view, {0.0f, 0.0f}, false);
    EXPECT_TRUE(block.face.IsHidden()) << "no sheet, no face";
}

// The icon tables as ranges of base ids; icons count up through each class's ranges.
struct BaseRange {
    // Both bounds are inclusive.
    int lo, hi;
};
// Icon numbers follow from position, so the ranges must stay ascending and apart, and lengthening
// one shifts the icons of all ranges after it. Some bases, such as 4 to 9, are in the medium
// ranges too.
const std::vector<BaseRange> kSmallRanges = {{0, 9},   {11, 11}, {13, 13}, {18, 18}, {21, 21}, {23, 23}, {28, 28},
                                             {30, 31}, {39, 40}, {42, 42}, {45, 50}, {52, 52}, {54, 54}, {56, 63},
                                             {67, 68}, {71, 71}, {77, 80}, {82, 84}, {86, 88}, {90, 91}, {95, 95},
                                             {97, 97}, {99, 100}, {109, 109}};
const std::vector<BaseRange> kMediumRanges = {
    {2, 2},   {4, 9},   {11, 13}, {16, 16}, {18, 25}, {27, 30},   {32, 33},   {39, 39},   {44, 44},   {46, 46},
    {49, 50}, {52, 52}, {55, 55}, {57, 58}, {60, 60}, {62, 63},   {67, 67},   {72, 72},   {74, 74},   {77, 78},
    {81, 82}, {86, 86}, {89, 91}, {96, 97}, {99, 100}, {102, 102}, {108, 112}, {114, 118}};

// Adds up the lengths of the ranges passed until one holds the base. For base 13 in the small
// table, {0, 9} and {11, 11} account for 11 icons, so the answer is 11. A base that falls in a gap
// gives -1.
int IconInRanges(const std::vector<BaseRange>& ranges, int first, int base) {
    int icon = first;
    for (const BaseRange& r : ranges) {
        if (base >= r.lo && base <= r.hi) return icon + base - r.lo;
        icon += r.hi - r.lo + 1;
    }
    return -1;
}

TEST_F(StatusPanelTest, EveryBaseFindsItsIconLargeFirstThenMediumThenSmall) {
    // Pairs of base id and icon, written out because 41 holds icon 141 and breaks the ascending
    // order.
    const std::vector<std::pair<int, int>> large = {
        {12, 120},  {17, 121},  {26, 122},  {41, 141},  {64, 123},  {69, 124},  {73, 125},  {74, 126},  {75, 127},
        {76, 128},  {78, 129},  {81, 130},  {89, 131},  {103, 132}, {104, 133}, {105, 134}, {107, 135}, {108, 136},
        {109, 137}, {110, 138}, {111, 139}, {112, 140}, {139, 142}, {140, 143}, {141, 144}, {142, 145}};
    // Checks this file's own ranges first: the last base must reach the last icon, or a slip in a
    // range would look like a wrong lookup below.
    EXPECT_EQ(IconInRanges(kSmallRanges, 0, 109), 56) << "the small table holds 57 icons";
    EXPECT_EQ(IconInRanges(kMediumRanges, 57, 118), 119) << "the medium table holds 63";
    int hits[3] = {0, 0, 0};
    for (int base = 0; base <= 142; ++base) {
        int icon = -1, cls = 0;
        for (const auto& [b, i] : large)
            if (b == base) icon = i, cls = 2;
        // The class becomes 1 only if the medium table really holds the base; otherwise the small
        // table is tried and the class set back to 0. Base 4 is in both and must give medium icon
        // 58.
        if (icon < 0 && (icon = IconInRanges(kMediumRanges, 57, base)) >= 0) cls = 1;
        if (icon < 0) icon = IconInRanges(kSmallRanges, 0, base), cls = 0;
        const MonsterIcon found = FindMonsterIcon(base);
        EXPECT_EQ(found.icon, icon) << base;
        if (icon >= 0) {
            EXPECT_EQ(found.sizeClass, static_cast<std::uint32_t>(cls)) << base;
            ++hits[cls];
        }
    }
    // Each large entry must win its base. The other two counts are not compared with their table
    // sizes, since bases shared between tables go to the larger class.
    EXPECT_EQ(hits[2], 26);
    for (std::int32_t none : {143, 199, 200, 100000, -1}) EXPECT_EQ(FindMonsterIcon(none).icon, -1) << none;
    EXPECT_EQ(FindMonsterIcon(41).icon, 141) << "large icons are out of id order";
    EXPECT_EQ(FindMonsterIcon(12).sizeClass, 2u) << "the large table before the medium one";
}

TEST_F(StatusPanelTest, TheTargetFrameFollowsTheIconsClassAndHidesWithoutOne) {
    // The frame definition is 24 + 2 x size class: 24 small, 26 medium, 28 large. Monster 10 lies
    // inside the id range but in none of the tables, so it loses icon and frame alike.
    struct Case {
        std::int32_t monster;
        std::int32_t icon;
        std::uint32_t frameDef; // 0: hidden
    } cases[] = {{12, 120, 28}, {2, 57, 26}, {0, 0, 24}, {10, -1, 0}, {143, -1, 0}, {200, -1, 0}, {-1, -1, 0}};
    for (const Case& c : cases) {
        TargetPanelPrims block;
        UnitStatusRecord view;
        view.monsterId = c.monster;
        LayoutTargetPanel(block, view, {78.0f, 36.0f});
        EXPECT_EQ(block.icon.IsHidden(), c.icon < 0) << c.monster;
        EXPECT_EQ(block.frame.IsHidden(), c.frameDef == 0) << c.monster;
        if (c.icon >= 0) {
            const SpriteDef& icon = MonsterIconSpriteTable()[c.icon];
            EXPECT_FLOAT_EQ(block.icon.uv[0], static_cast<float>(icon.x) / icon.sheetWidth) << c.monster;
            EXPECT_FLOAT_EQ(block.icon.rect[0], 78.0f);
            // The frame is cut from the gauge definitions, so ShowsHudDef, which looks in the HUD
            // ones, does not apply.
            const SpriteDef& frame = HudGaugeSpriteDef(c.frameDef);
            EXPECT_FLOAT_EQ(block.frame.uv[0], static_cast<float>(frame.x) / frame.sheetWidth) << c.monster;
        }
        // The HP gauge is drawn whether or not an icon was found, at the panel's origin + (72,
        // 48).
        EXPECT_FALSE(block.hp.frame.IsHidden());
        EXPECT_FLOAT_EQ(block.hp.frame.rect[0], 150.0f);
        EXPECT_FLOAT_EQ(block.hp.frame.rect[1], 84.0f);
    }
    MonsterIconSheet = nullptr;
    TargetPanelPrims block;
    UnitStatusRecord view;
    // Monster 12 has a large icon, so the missing sheet is what hides it, and the frame goes with
    // it.
    view.monsterId = 12;
    LayoutTargetPanel(block, view, {78.0f, 36.0f});
    EXPECT_TRUE(block.icon.IsHidden());
    EXPECT_TRUE(block.frame.IsHidden());
}

TEST_F(StatusPanelTest, AMemberWhoIsDownShowsTheDownMark) {
    // At 0 HP the down mark, 42, replaces any status icon. Above 0 the ring decides as in the
    // leader's panel: id 3 shows 17 + 3, and id 7 shows nothing.
    struct Case {
        std::uint32_t hp;
        std::int8_t first;
        std::int32_t def; // -1 hidden
    } cases[] = {{0, -1, 42}, {0, 3, 42}, {1, -1, -1}, {1, 3, 20}, {500, 7, -1}};
    for (const Case& c : cases) {
        MemberPanelPrims block;
        UnitStatusRecord view;
        view.characterId = 2;
        view.hp = c.hp;
        view.statusRing[0][0] = c.first;
        LayoutMemberPanel(block, view, {40.0f, 600.0f});
        if (c.def < 0) {
            EXPECT_TRUE(block.status.IsHidden()) << c.hp;
            // A hidden sprite's position is not part of the contract checked here.
            continue;
        }
        EXPECT_TRUE(ShowsHudDef(block.status, c.def)) << c.hp << " " << int(c.first);
        EXPECT_FLOAT_EQ(block.status.rect[0], 288.0f);
        EXPECT_FLOAT_EQ(block.status.rect[1], 636.0f);
        EXPECT_FLOAT_EQ(block.status.rect[2], 324.0f);
    }
    MemberPanelPrims block;
    UnitStatusRecord view;
    view.characterId = 2;
    LayoutMemberPanel(block, view, {40.0f, 600.0f});
    // Character 2 uses small face 1, the first entry after character 0's.
    const SpriteDef& face = FaceIconSpriteTable()[1];
    EXPECT_FLOAT_EQ(block.face.uv[0], static_cast<float>(face.x) / face.sheetWidth);
    EXPECT_FLOAT_EQ(block.face.rect[2] - block.face.rect[0], 128.0f);
    EXPECT_FLOAT_EQ(block.face.rect[3] - block.face.rect[1], 112.0f);
    EXPECT_FLOAT_EQ(block.hp.frame.rect[0], 112.0f);
    EXPECT_FLOAT_EQ(block.hp.frame.rect[2] - block.hp.frame.rect[0], 224.0f) << "length 208 and its ends";
    // Character 10 has no face, and the block still holds the one just laid out, so the layout
    // must hide it again.
    view.characterId = 10;
    LayoutMemberPanel(block, view, {40.0f, 600.0f});
    EXPECT_TRUE(block.face.IsHidden());
}

TEST_F(StatusPanelTest, TheGuestPanelShowsItsIconOnlyForACharacter) {
    GuestPanelPrims block;
    UnitStatusRecord view;
    view.characterId = 5; // no family table: kind 0
    LayoutGuestPanel(block, view, {1450.0f, 452.0f});
    EXPECT_FALSE(block.icon.IsHidden());
    EXPECT_FLOAT_EQ(block.icon.rect[0], 1466.0f);
    EXPECT_FLOAT_EQ(block.icon.rect[2] - block.icon.rect[0], 72.0f);
    EXPECT_TRUE(ShowsHudDef(block.base, 106));
    EXPECT_TRUE(ShowsHudDef(block.mark, 132));
    EXPECT_FLOAT_EQ(block.hp.frame.rect[0], 1518.0f);
    // One id above the characters and one below; both reuse the block whose icon was showing.
    for (std::int32_t none : {100, -1}) {
        view.characterId = none;
        LayoutGuestPanel(block, view, {1450.0f, 452.0f});
        EXPECT_TRUE(block.icon.IsHidden()) << none;
    }
    // Back to a character with an icon, so that the null sheet is the reason for hiding it.
    view.characterId = 5;
    GuestIconSheet = nullptr;
    LayoutGuestPanel(block, view, {1450.0f, 452.0f});
    EXPECT_TRUE(block.icon.IsHidden());
}

TEST_F(StatusPanelTest, TheCalloutSlidesInWidensAndFades) {
    // The plate widens evenly from 50 to 588 in 20 frames, 319 at frame 10, while its alpha climbs
    // to 255, and by frame 25 it has settled back to 458. The fade fits 30 frames from 193: at
    // 207, 16 of them are left, and 255 x 16 / 30 is 136. From 223 on the alpha stays 0, however
    // large the frame number.
    struct Case {
        std::uint32_t frame;
        float width;
        int alpha;
        bool firstFlash, secondFlash;
    } cases[] = {{0, 50.0f, 0, false, false},   {10, 319.0f, 127, false, false}, {20, 588.0f, 255, false, false},
                 {25, 458.0f, 255, false, false}, {26, 458.0f, 255, true, false},   {60, 458.0f, 255, true, true},
                 {193, 458.0f, 255, false, false}, {207, 458.0f, 136, false, false}, {223, 458.0f, 0, false, false},
                 {224, 458.0f, 0, false, false},   {100000, 458.0f, 0, false, false}};
    for (const Case& c : cases) {
        GuestCalloutPrims block;
        LayoutGuestCallout(block, {1032.0f, 418.0f}, 3, c.frame, false);
        // 1032 + 458: the plate grows to the left, so its left edge overshoots the given x at
        // frame 20 and then returns to it.
        EXPECT_FLOAT_EQ(block.plate.rect[2], 1490.0f) << "the right edge stays";
        EXPECT_FLOAT_EQ(block.plate.rect[2] - block.plate.rect[0], c.width) << c.frame;
        EXPECT_FLOAT_EQ(block.plate.rect[3] - block.plate.rect[1], 120.0f);
        EXPECT_EQ(block.plate.color.a, c.alpha) << c.frame;
        // A flash that is off is told by its alpha of 0, not by the hidden flag.
        EXPECT_EQ(block.flashes[0].color.a != 0, c.firstFlash) << c.frame;
        EXPECT_EQ(block.flashes[1].color.a != 0, c.secondFlash) << c.frame;
    }
}

} // namespace
