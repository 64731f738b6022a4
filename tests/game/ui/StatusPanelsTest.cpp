#include "engine/graphics/TextureContext.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/hud/StatusPanels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <new>

namespace {

// Empty texture lists stand in for the sheets: sprites take their definitions'
// coordinates, which shows the definition a piece chose.
class StatusPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        alignas(TextureList) static unsigned char storage[sizeof(TextureList)];
        static TextureList* empty = new (storage) TextureList();
        HudSheet = HudGaugeSheet = FaceIconSheet = empty;
    }
    void TearDown() override { HudSheet = HudGaugeSheet = FaceIconSheet = nullptr; }
};

bool ShowsHudDef(const CPrimSprt& s, std::int32_t def) {
    const SpriteDef& d = GetHudSheetSprite(def);
    return !s.IsHidden() && s.uv[0] == static_cast<float>(d.x) / d.sheetWidth &&
           s.uv[1] == static_cast<float>(d.y) / d.sheetHeight;
}

int ShownCount(const CPrimSprt* s, int n) {
    int shown = 0;
    for (int i = 0; i < n; ++i) shown += !s[i].IsHidden();
    return shown;
}

// The small strip's cell a digit sprite shows, from its U (cells are 24 wide of 512).
int DigitOf(const CPrimSprt& s) { return static_cast<int>(std::lround(s.uv[0] * 512.0f / 24.0f)); }

TEST_F(StatusPanelTest, TheLeadersNumbersShowTheLowestFourDigitsRightAligned) {
    struct Case {
        std::uint32_t hp;
        std::vector<int> digits;
    } cases[] = {{12345, {2, 3, 4, 5}}, {0, {0}}, {9999, {9, 9, 9, 9}}, {70, {7, 0}}};
    for (const Case& c : cases) {
        LeaderPanelPrims block;
        UnitStatusView view;
        view.hp = c.hp;
        view.mp = 5;
        LayoutLeaderPanel(block, view, {100.0f, 50.0f}, false);
        const int n = static_cast<int>(c.digits.size());
        ASSERT_EQ(ShownCount(block.hpDigits, 4), n) << c.hp;
        for (int i = 0; i < n; ++i) EXPECT_EQ(DigitOf(block.hpDigits[i]), c.digits[i]) << c.hp << " digit " << i;
        const float right = block.hp.frame.rect[2], top = block.hp.frame.rect[1];
        EXPECT_FLOAT_EQ(block.hpDigits[n - 1].rect[2], right + 28.0f) << c.hp;
        EXPECT_FLOAT_EQ(block.hpDigits[0].rect[0], right + 4.0f - 18.0f * (n - 1)) << c.hp;
        EXPECT_FLOAT_EQ(block.hpDigits[0].rect[1], top + 16.0f);
        EXPECT_FLOAT_EQ(block.hpLabel.rect[0], right - 68.0f);
        EXPECT_FLOAT_EQ(block.hpLabel.rect[2] - block.hpLabel.rect[0], 48.0f);
        EXPECT_EQ(DigitOf(block.hpLabel), 12);
        ASSERT_EQ(ShownCount(block.mpDigits, 4), 1);
        EXPECT_FLOAT_EQ(block.mpDigits[0].rect[2], block.mp.frame.rect[2] + 30.0f);
        EXPECT_EQ(DigitOf(block.mpLabel), 14);
    }
}

TEST_F(StatusPanelTest, TheGaugeLengthGrowsWithTheMaximumUpTo999) {
    struct Case {
        std::uint32_t max;
        float hpLength;
    } cases[] = {{0, 278.0f}, {10, 278.0f}, {999, 688.0f}, {5000000, 688.0f}, {4294967295u, 688.0f}};
    for (const Case& c : cases) {
        LeaderPanelPrims block;
        UnitStatusView view;
        view.hpMax = c.max;
        LayoutLeaderPanel(block, view, {0.0f, 0.0f}, false);
        EXPECT_FLOAT_EQ(block.hp.frame.rect[2] - block.hp.frame.rect[0], c.hpLength) << c.max;
    }
}

TEST_F(StatusPanelTest, TheBurstRingEmptiesWithTheBurstAndTheOrbFadesIntoIt) {
    struct Case {
        float ratio;
        std::uint32_t flash;
        int segments;
        int orbAlpha;
    } cases[] = {{0.5f, 0, 12, 255}, {1.0f, 7, 24, 255}, {0.03f, 18, 0, 127}, {0.99f, 28, 24, 0},
                 {5.0f, 40, 24, 0},  {0.0f, 8, 0, 255}};
    for (const Case& c : cases) {
        LeaderPanelPrims block;
        UnitStatusView view;
        view.gaugeLevel = view.gaugeLevelMax = 3;
        view.burstRatio = c.ratio;
        view.burstFlash = c.flash;
        LayoutLeaderPanel(block, view, {100.0f, 50.0f}, false);
        EXPECT_EQ(ShownCount(block.ring.segments, 24), c.segments) << c.ratio;
        for (int k = 0; k < c.segments; ++k) EXPECT_TRUE(ShowsHudDef(block.ring.segments[k], 63 + k)) << k;
        EXPECT_TRUE(ShowsHudDef(block.ring.base, 61));
        EXPECT_EQ(block.ring.base.color.a, 255 - c.orbAlpha) << c.flash;
        EXPECT_FALSE(block.gauge.orb.empty.IsHidden());
        EXPECT_FALSE(block.gauge.orb.filled.IsHidden());
        EXPECT_EQ(block.gauge.orb.filled.color.a, c.orbAlpha) << c.flash;
        EXPECT_TRUE(block.gauge.fullGlow.IsHidden());
    }
    LeaderPanelPrims block;
    UnitStatusView view;
    view.gaugeLevel = view.gaugeLevelMax = 1;
    view.burstRatio = 1.0f;
    LayoutLeaderPanel(block, view, {100.0f, 50.0f}, false);
    EXPECT_FLOAT_EQ(block.ring.segments[0].rect[0], 200.0f);
    EXPECT_FLOAT_EQ(block.ring.segments[0].rect[1], 246.0f);
    EXPECT_FLOAT_EQ(block.ring.segments[23].rect[0], 196.0f);
    EXPECT_FLOAT_EQ(block.ring.segments[23].rect[1], 58.0f);

    view.burstRatio = NAN;
    LayoutLeaderPanel(block, view, {100.0f, 50.0f}, false);
    EXPECT_TRUE(block.ring.base.IsHidden()) << "NaN is no burst";
    EXPECT_EQ(ShownCount(block.ring.segments, 24), 0);
}

TEST_F(StatusPanelTest, WithoutAGaugeNeitherOrbNorRingShows) {
    LeaderPanelPrims block;
    UnitStatusView view;
    view.burstRatio = 1.0f;
    LayoutLeaderPanel(block, view, {0.0f, 0.0f}, true);
    EXPECT_TRUE(block.gauge.orb.empty.IsHidden());
    EXPECT_TRUE(block.gauge.orb.filled.IsHidden());
    for (const CPrimQuad& q : block.gauge.orb.fans.segments) EXPECT_TRUE(q.IsHidden());
    EXPECT_TRUE(block.ring.base.IsHidden());
    EXPECT_EQ(ShownCount(block.ring.segments, 24), 0);
    EXPECT_EQ(ShownCount(&block.bonus.badge, 5), 0);
    EXPECT_FALSE(block.hp.frame.IsHidden()) << "the rest is drawn";
}

TEST_F(StatusPanelTest, EachRingShowsItsFirstIdAndStopsThere) {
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
        UnitStatusView view;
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
        EXPECT_TRUE(ShowsHudDef(block.status[2], 18));
        EXPECT_FLOAT_EQ(block.status[2].rect[0], 512.0f);
        EXPECT_TRUE(block.status[0].IsHidden());
    }
}

TEST_F(StatusPanelTest, FacesComeFromTheTableAndAMissingOneHidesOnlyTheFace) {
    struct Case {
        std::int32_t id, large, small;
    } cases[] = {{0, 13, 0},   {1, -1, -1},  {2, 14, 1},   {9, 21, 8},  {10, -1, -1}, {11, 22, 9},
                 {13, 24, 11}, {14, -1, -1}, {43, 25, 12}, {44, -1, -1}, {-1, -1, -1}, {100, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetLargeFace(c.id), c.large) << c.id;
        EXPECT_EQ(GetSmallFace(c.id), c.small) << c.id;
        LeaderPanelPrims block;
        UnitStatusView view;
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
    UnitStatusView view;
    view.characterId = 0;
    LayoutLeaderPanel(block, view, {0.0f, 0.0f}, false);
    EXPECT_TRUE(block.face.IsHidden()) << "no sheet, no face";
}

} // namespace
