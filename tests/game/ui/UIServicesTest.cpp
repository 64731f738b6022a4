/*
 * Checks the UI's colour lookups, gauge thresholds, motion and projection helpers, sampler bits
 * and common sprite sheet, mostly against values worked out by hand. The gauge tests need the
 * parameter blocks, so their fixture creates them on top of the archives and writes thresholds
 * straight into block 3, where the colour functions find them. The view test installs a view
 * function that the UI services keep until it is replaced, and takes it out again at its end. The
 * sheet tests compare the two sprite tables with each other and then with the layout the sheet
 * generator reads.
 */
#include "game/data/GameParameterBlocks.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/text/CommonSheet.h"
#include "source/system/Settings.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tests/game/ui/SheetLayoutCheck.h"
#include "tools/datagen/CommonSheetWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Stored channels are truncated, not rounded: 149.7 is kept as 149 and 55.98 as 55. Entry 0,
// designed as 8, comes to 0.13 and so is stored as plain black.
TEST(UIColorTest, PalettesAreStoredGammaExpandedAndOutsideIndicesAreBlack) {
    // Worked out by hand: (88 / 255)^2.2 x 255 = 24.4, (128 / 255)^2.2 x 255 = 55.98,
    // (200 / 255)^2.2 x 255 = 149.7, (8 / 255)^2.2 x 255 = 0.13.
    EXPECT_EQ(GetUIColor(9), (Rgba8{24, 24, 24, 255}));
    EXPECT_EQ(GetUIColor(1), (Rgba8{149, 149, 149, 255}));
    EXPECT_EQ(GetUIColor(11), (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(GetTextColor(0), (Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(GetUIColor(66).r, 24) << "88, 128, 224";
    EXPECT_EQ(GetUIColor(66).g, 55);
    // 88 is the first index past the 88 entries and 0xFFFFFFFF the largest possible one; both must
    // give opaque black.
    for (std::uint32_t bad : {88u, 0xFFFFFFFFu}) EXPECT_EQ(GetUIColor(bad), (Rgba8{0, 0, 0, 255})) << bad;
    EXPECT_EQ(GetTextColor(57), (Rgba8{0, 0, 0, 255}));
    // Every entry against the curve in double precision from the design values as
    // listed; a value within a hair of a whole number could fall either side in single
    // precision and is left out.
    struct Design {
        int r, g, b;
    };
    // The bound is the palette's own size: extra rows would not compile, while missing rows would
    // be filled with zeros and expect black.
    static constexpr Design kUIDesignValues[kUIPaletteSize] = {{8, 8, 8}, {200, 200, 200}, {80, 130, 240}, {240, 80, 80}, {210, 180, 100}, {80, 180, 90}, {200, 130, 70}, {180, 80, 190}, {160, 160, 160}, {88, 88, 88}, {0, 0, 0}, {255, 255, 255}, {106, 66, 45}, {255, 232, 176}, {128, 220, 12}, {248, 200, 64}, {248, 80, 24}, {128, 32, 12}, {160, 72, 208}, {72, 176, 220}, {48, 104, 164}, {255, 188, 24}, {255, 80, 80}, {255, 176, 96}, {252, 144, 84}, {128, 255, 96}, {96, 240, 204}, {240, 76, 76}, {255, 212, 104}, {64, 220, 252}, {184, 72, 232}, {160, 160, 160}, {255, 192, 48}, {248, 64, 64}, {208, 144, 48}, {255, 120, 40}, {255, 176, 80}, {220, 72, 4}, {248, 232, 144}, {232, 72, 72}, {232, 232, 72}, {184, 162, 46}, {255, 104, 72}, {112, 160, 24}, {255, 224, 120}, {176, 112, 48}, {120, 232, 248}, {240, 30, 0}, {255, 208, 96}, {208, 255, 144}, {194, 74, 30}, {255, 160, 48}, {128, 248, 240}, {132, 204, 248}, {255, 152, 40}, {160, 160, 160}, {120, 232, 248}, {248, 64, 64}, {240, 208, 104}, {208, 118, 66}, {87, 81, 77}, {176, 255, 72}, {248, 104, 40}, {255, 240, 184}, {224, 228, 40}, {248, 80, 80}, {88, 128, 224}, {220, 88, 212}, {248, 240, 96}, {224, 224, 192}, {248, 144, 80}, {192, 48, 48}, {148, 132, 32}, {255, 36, 36}, {255, 224, 120}, {172, 255, 100}, {128, 216, 255}, {252, 204, 96}, {244, 112, 236}, {254, 240, 114}, {162, 140, 116}, {255, 152, 40}, {216, 204, 152}, {255, 228, 72}, {255, 128, 80}, {192, 160, 40}, {0, 0, 0}, {94, 77, 108}};
    for (std::uint32_t i = 0; i < kUIPaletteSize; ++i) {
        const Rgba8 c = GetUIColor(i);
        EXPECT_EQ(c.a, 255);
        const int design[3] = {kUIDesignValues[i].r, kUIDesignValues[i].g, kUIDesignValues[i].b};
        const std::uint8_t stored[3] = {c.r, c.g, c.b};
        for (int k = 0; k < 3; ++k) {
            const double exact = std::pow(design[k] / 255.0, 2.2) * 255.0;
            // Channels of 0 and 255 land exactly on whole numbers and are skipped here too; entry
            // 11 above covers 255.
            if (std::fabs(exact - std::round(exact)) < 1e-3) continue;
            EXPECT_EQ(stored[k], static_cast<int>(exact)) << i << " channel " << k;
        }
    }
    // The first ten entries are common to both palettes, so a change to one of them has to be made
    // in both.
    for (std::uint32_t i = 0; i < 10; ++i) EXPECT_EQ(GetUIColor(i), GetTextColor(i)) << i;
}

class GaugeRuleTest : public ArchiveFixture {
protected:
    // The blocks are created after the archive set-up and destroyed before its tear-down. A failed
    // assertion here keeps the test body from running, so the tests may use the pointer unchecked.
    void SetUp() override {
        ArchiveFixture::SetUp();
        GameParameterBlocks::Create();
        blocks = GameParameterBlocks::GetInstance();
        ASSERT_NE(blocks, nullptr);
    }
    void TearDown() override {
        GameParameterBlocks::Destroy();
        ArchiveFixture::TearDown();
    }
    // Writes into the live block behind its const accessor, so the next colour lookup sees the new
    // limits. Entries 0 and 1 are percentages, 2 and 3 absolute values, with the healthy limit
    // before the danger limit in both pairs.
    void SetThresholds(std::int32_t healthyPercent, std::int32_t dangerPercent, std::int32_t healthyValue,
                       std::int32_t dangerValue) {
        auto* block = const_cast<std::int32_t*>(blocks->GetBlock(3));
        ASSERT_NE(block, nullptr);
        block[0] = healthyPercent;
        block[1] = dangerPercent;
        block[2] = healthyValue;
        block[3] = dangerValue;
    }
    GameParameterBlocks* blocks = nullptr;
};

TEST_F(GaugeRuleTest, BothTheFractionAndTheValueDecide) {
    SetThresholds(50, 25, 0, 0);
    struct Case {
        float ratio;
        std::int32_t value, text, gauge, slot;
    } cases[] = {
        {0.5f, 100, 16, 15, 21}, {0.51f, 100, 14, 14, -1}, {0.2f, 100, 17, 16, 22}, {0.0f, 500, 18, 16, 22},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetHpTextColor(c.ratio, c.value), c.text) << c.ratio;
        EXPECT_EQ(GetGaugeColor(c.ratio, c.value), c.gauge) << c.ratio;
        EXPECT_EQ(GetSlotAlertColor(c.ratio, c.value), c.slot) << c.ratio;
    }
    SetThresholds(150, 25, -5, 1000);
    float danger, healthy;
    std::int32_t dangerValue, healthyValue;
    GetGaugeThresholds(&danger, &healthy, &dangerValue, &healthyValue);
    EXPECT_EQ(healthy, 1.0f) << "above 100 % counts as 100 %";
    EXPECT_EQ(healthyValue, 0) << "negative values count as 0";
    // 0.9 is far above the 25 % limit, so the danger colour comes from the value alone: 500 lies
    // under the danger value of 1000.
    EXPECT_EQ(GetGaugeColor(0.9f, 500), 16) << "a value at the danger value is in danger";
}

TEST(UIUtilityTest, MotionHelpers) {
    // 350 + 20 = 370 passes the upper end and comes back as 10; 5 - 10 = -5 comes back from the
    // top as 355.
    EXPECT_FLOAT_EQ(WrapAdd(350.0f, 20.0f, 0.0f, 360.0f), 10.0f);
    EXPECT_FLOAT_EQ(WrapAdd(5.0f, -10.0f, 0.0f, 360.0f), 355.0f);
    // Both points fit 4 x t x (1 - t) x height: 4 x 0.25 x 0.75 x 100 = 75, and the full 100 half
    // way.
    EXPECT_FLOAT_EQ(JumpArc(0.25f, 100.0f), 75.0f);
    EXPECT_FLOAT_EQ(JumpArc(0.5f, 100.0f), 100.0f);
    // Gravity above every bounce speed: the first contact ends the bounce at the floor.
    float value = 10.0f, velocity = -6.0f;
    BounceStep(&value, &velocity, 0.0f, 20.0f, 0.5f, 10.0f);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(velocity, 0.0f);

    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float bounds[4] = {0, 1920, 0, 1080};
    // The identity matrix leaves the depth as given, so out[2] shows just what the function does
    // to it: 0.5 is pulled nearer to 0.3 and 0.92 to 0.91. A point at 0.999 is dropped unless
    // keepFar is set, and then keeps its depth; 1.5 is dropped even with keepFar.
    struct Case {
        float depth;
        bool keepFar, shown;
        float pulled;
    } cases[] = {{0.5f, false, true, 0.3f}, {0.92f, false, true, 0.91f}, {0.999f, false, false, 0.0f},
                 {0.999f, true, true, 0.999f}, {1.5f, true, false, 0.0f}};
    for (const Case& c : cases) {
        const float point[4] = {100.0f, 100.0f, c.depth, 1.0f};
        float out[4];
        EXPECT_EQ(ProjectToScreen(out, point, identity, bounds, true, c.keepFar), c.shown) << c.depth;
        if (c.shown) {
            EXPECT_NEAR(out[2], c.pulled, 1e-6f) << c.depth;
        }
    }
    // The depth is in range here, so the rejection comes from x = 2000 lying past the right bound
    // of 1920.
    const float offside[4] = {2000.0f, 0.0f, 0.5f, 1.0f};
    float out[4];
    EXPECT_FALSE(ProjectToScreen(out, offside, identity, bounds, false, false));
}

// A view looking straight down: screen x is world x, screen y world z, and depth runs
// from 0 at height 100 to 1 at height 0.
bool DownwardView(UIViewInfo* out) {
    // Points multiply from the left, with the translation in the last row: x' = x, y' = z and
    // depth = 1 - 0.01 x height. Height 25 therefore has depth 0.75.
    const float m[16] = {1, 0, 0, 0, 0, 0, -0.01f, 0, 0, 1, 0, 0, 0, 0, 1, 1};
    for (int i = 0; i < 16; ++i) out->worldToScreen[i] = m[i];
    const float camera[4] = {300, 200, 400, 1}, target[4] = {300, 0, 400, 1};
    for (int i = 0; i < 4; ++i) {
        out->cameraPosition[i] = camera[i];
        out->lookAt[i] = target[i];
    }
    return true;
}

// Without a view function the queries still fill their outputs with usable defaults: the full
// screen bounds, a direction along +z and a position with w = 1. The return value tells whether a
// real view was behind them.
TEST(UIUtilityTest, ViewQueriesFallBackWithoutAViewAndFindTheGround) {
    float v[4], m[16], bounds[4];
    const float screen[4] = {300, 400, 0, 1};
    EXPECT_FALSE(GetUIProjection(m, bounds));
    EXPECT_EQ(bounds[1], 1920.0f);
    EXPECT_FALSE(ScreenToGround(screen, 25.0f, v));
    GetViewDirection(v);
    EXPECT_EQ(v[2], 1.0f);
    GetCameraPosition(v);
    EXPECT_EQ(v[3], 1.0f);

    SetUIViewQuery(DownwardView);
    ASSERT_TRUE(ScreenToGround(screen, 25.0f, v));
    EXPECT_NEAR(v[0], 300.0f, 1e-3f);
    EXPECT_NEAR(v[1], 25.0f, 1e-3f);
    EXPECT_NEAR(v[2], 400.0f, 1e-3f);
    // Height 150 would need depth 1 - 1.5 = -0.5, which no point on the view ray inside the depth
    // range has.
    EXPECT_FALSE(ScreenToGround(screen, 150.0f, v)) << "above the near plane";
    GetViewDirection(v);
    EXPECT_NEAR(v[1], -1.0f, 1e-6f);
    // The point is 100 in front of the camera along z, so a z of 1 shows that the direction is
    // normalised.
    const float point[4] = {300, 200, 500, 1};
    GetDirectionFromCamera(point, v);
    EXPECT_NEAR(v[2], 1.0f, 1e-6f);
    // The function stays installed beyond this test's scope, so it has to be removed or later
    // tests would query this downward view.
    SetUIViewQuery(nullptr);
}

TEST(UIUtilityTest, FilterSettingRewritesOnlyFilterAndAnisotropy) {
    // Bit 15 and the 5 in bits 8 to 10 belong to neither rewritten field; they must come through
    // the settings unchanged. Setting 0, for example, turns 0x9D11 into 0xBD22.
    const std::uint16_t word = 0x8000u | (5u << 8) | (3u << 11) | 0x11u;
    EXPECT_EQ(FilterSamplerBits(word, 0), 0x8000u | (5u << 8) | (7u << 11) | 0x22u);
    EXPECT_EQ(FilterSamplerBits(word, 1), 0x8000u | (5u << 8) | (2u << 11) | 0x22u);
    EXPECT_EQ(FilterSamplerBits(word, 2), 0x8000u | (5u << 8) | (3u << 11) | 0x11u);
    EXPECT_EQ(FilterSamplerBits(word, 3), 0x8000u | (5u << 8) | (3u << 11));
    // A setting outside 0 to 3 returns the word as it came.
    EXPECT_EQ(FilterSamplerBits(word, 9), word);
}

TEST(CommonSheetTest, TablesDifferOnlyIn146To241AndEveryCellFitsItsTexture) {
    const SpriteDef* latin = CommonSpriteTable(true);
    const SpriteDef* asian = CommonSpriteTable(false);
    EXPECT_EQ(latin[188].w, 48);
    EXPECT_EQ(asian[188].w, 128);
    EXPECT_EQ(latin[188].h, 32);
    EXPECT_EQ(latin[146].sheetWidth, 512);
    EXPECT_EQ(asian[146].sheetWidth, 1024);
    for (std::uint32_t n = 0; n < kCommonSpriteCount; ++n) {
        // Cells 146 to 241 may differ in size and place between the tables, but even they keep the
        // same texture index, so drawing code can pick a texture without knowing the table.
        const bool own = n >= 146 && n <= 241;
        EXPECT_EQ(latin[n].cell, n);
        EXPECT_EQ(latin[n].textureIndex, asian[n].textureIndex) << n;
        if (!own) {
            EXPECT_EQ(std::memcmp(&latin[n], &asian[n], sizeof(SpriteDef)), 0) << n;
        }
        for (const SpriteDef* t : {latin, asian}) {
            // A cell may end exactly on the sheet's edge but not beyond it.
            EXPECT_LE(t[n].x + t[n].w, t[n].sheetWidth) << n;
            EXPECT_LE(t[n].y + t[n].h, t[n].sheetHeight) << n;
        }
    }
}

// The generator paints the sheet from its layout file: the layout must name every
// cell as the game's tables have it, and no cell may lie over another.
TEST(CommonSheetTest, TheGeneratorsLayoutMatchesTheGamesTables) {
    // CommonSpriteTable takes true for the Latin table, the opposite sense of the reader's asian
    // flag, hence the negation below.
    for (const bool asian : {false, true}) {
        datagen::SheetLayout layout;
        std::string error;
        ASSERT_TRUE(datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/common.txt", asian, &layout,
                                             error))
            << error;
        ExpectLayoutMatches(TableCellsOf(layout), CommonSpriteTable(!asian), kCommonSpriteCount);
        ExpectNoCellsOverlap(layout);
    }
}

TEST(CommonSheetTest, TheScrollBarsThumbFollowsTheVisibleRows) {
    ListScrollBar bar;
    const float pos[2] = {100.0f, 200.0f};
    // 10 of 30 rows are visible on a 300 high track, so the thumb is 300 x 10 / 30 = 100 high.
    // Scrolled by 5 rows, it starts 300 x 5 / 30 = 50 down.
    SetupScrollBar(bar, pos, 300.0f, 30, 10, 5.0f);
    EXPECT_FALSE(bar.track.IsHidden());
    EXPECT_EQ(bar.track.rect[3], 500.0f);
    EXPECT_EQ(bar.track.horizontal, 0u);
    EXPECT_EQ(bar.track.rect[2], 100.0f + GetCommonSpriteDef(195).w);
    ASSERT_FALSE(bar.thumb.IsHidden());
    EXPECT_EQ(bar.thumb.rect[1], 250.0f) << "50 below the track's top";
    EXPECT_EQ(bar.thumb.rect[3] - bar.thumb.rect[1], 100.0f);
    // When the 10 rows all fit there is nothing to scroll, and the thumb is hidden.
    SetupScrollBar(bar, pos, 300.0f, 10, 10, 0.0f);
    EXPECT_TRUE(bar.thumb.IsHidden());
}

} // namespace
