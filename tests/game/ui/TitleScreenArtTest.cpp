// The title picture's layout from its clocks: values worked out by hand from the
// screen's timelines.
#include "game/ui/flow/TitleScreenArt.h"

#include <gtest/gtest.h>

namespace {

// Sixteen cells in 0.8 seconds give 0.05 seconds each, rounded down: 0.79 / 0.05 = 15.8 shows cell
// 15. From 0.8 on the frame is back at 0 and rests there.
TEST(TitleScreenArt, TwinklesPlaySixteenCellsInTheirFirstEightTenthsOfASecond) {
    const struct {
        float t;
        std::int32_t frame;
    } cases[] = {{0.0f, 0}, {0.05f, 1}, {0.4f, 8}, {0.79f, 15}, {0.8f, 0}, {5.0f, 0}};
    for (const auto& c : cases) EXPECT_EQ(TitleTwinkleFrame(c.t), c.frame) << c.t;
}

TEST(TitleScreenArt, LayersFollowTheirTimelines) {
    // No textures: the layers stay hidden, their geometry and opacity are still laid out.
    const TextureList* const pictures[kTitlePictures] = {};
    // The drift layer moves 23 pixels a second, from -271 at 5 seconds to -41 at 15, and has
    // stopped at 74 by 22 seconds. Opacities are cut to whole numbers: halfway between 255 and 64
    // is 159.5, stored as 159. The first cross layer rises to 255 at 2 seconds and falls again,
    // with the second as its complement: at 0.5 they hold 63 and 191.
    const struct {
        float drift, pulse, cross;
        float driftX;
        std::uint8_t driftAlpha, pulseAlpha, crossAlpha0, crossAlpha1;
    } cases[] = {
        {5.0f, 0.0f, 1.0f, -271.0f, 127, 255, 127, 127},
        {15.0f, 5.5f, 3.0f, -41.0f, 127, 159, 127, 127},
        {19.0f, 7.0f, 0.5f, 51.0f, 25, 64, 63, 191},
        {22.0f, 9.5f, 2.0f, 74.0f, 0, 159, 255, 0},
    };
    for (const auto& c : cases) {
        TitleTimers timers;
        timers.driftTime = c.drift;
        timers.pulseTime = c.pulse;
        // Both cross clocks get the same time, so the opposite opacities come from the layout and
        // not from a shift between the clocks.
        timers.crossTime[0] = timers.crossTime[1] = c.cross;
        TitlePicture picture;
        SetupTitlePicture(picture, timers, nullptr, pictures, true);
        EXPECT_FLOAT_EQ(picture.drift.rect[0], c.driftX) << c.drift;
        // The width must stay the same at each time, so the layer slides without stretching.
        EXPECT_FLOAT_EQ(picture.drift.rect[2] - picture.drift.rect[0], 2054.0f);
        EXPECT_EQ(picture.drift.color.a, c.driftAlpha) << c.drift;
        // Hiding depends on the missing texture and not on the opacity, which is above zero in
        // most of these cases.
        EXPECT_TRUE(picture.drift.IsHidden());
        EXPECT_EQ(picture.pulse.color.a, c.pulseAlpha) << c.pulse;
        EXPECT_EQ(picture.cross[0].color.a, c.crossAlpha0) << c.cross;
        EXPECT_EQ(picture.cross[1].color.a, c.crossAlpha1) << c.cross;
        EXPECT_FLOAT_EQ(picture.cross[0].rect[1], 160.0f);
        EXPECT_FLOAT_EQ(picture.cross[0].rect[3], 672.0f);
        // Without the sheet its sprites stay hidden.
        EXPECT_TRUE(picture.logo.IsHidden());
        EXPECT_TRUE(picture.background.IsHidden());
    }
}

TEST(TitleScreenArt, ClocksWrapAndATwinkleRestartsWithANewPeriod) {
    TitleTimers timers;
    timers.driftTime = 27.5f;
    timers.pulseTime = 9.75f;
    timers.crossTime[0] = 3.5f;
    timers.twinkleTime[0] = 1.9f;
    timers.twinklePeriod[0] = 2.0f;
    timers.twinklePeriod[1] = 9.0f;
    AdvanceTitleTimers(timers, 0.5f);
    EXPECT_FLOAT_EQ(timers.driftTime, 0.0f);
    EXPECT_FLOAT_EQ(timers.pulseTime, 0.25f);
    EXPECT_FLOAT_EQ(timers.crossTime[0], 0.0f);
    EXPECT_FLOAT_EQ(timers.crossTime[1], 0.5f);
    // The twinkle passes its period, 1.9 + 0.5 against 2.0, and starts again from 0 instead of
    // keeping the 0.4 left over.
    EXPECT_FLOAT_EQ(timers.twinkleTime[0], 0.0f);
    // The new period is not a fixed value, so only its bounds can be checked.
    EXPECT_GE(timers.twinklePeriod[0], 1.0f);
    EXPECT_LE(timers.twinklePeriod[0], 9.99f);
    // The second twinkle is still far from its period of 9 seconds, so its clock just advances.
    EXPECT_FLOAT_EQ(timers.twinkleTime[1], 0.5f);
}

TEST(TitleScreenArt, BothCellTablesHoldTheDrawnCellsInsideTheSheet) {
    for (bool latin : {true, false}) {
        const SpriteDef* cells = TitleCellTable(latin);
        for (std::int32_t cell : {kTitleLogoCell, kTitleBackgroundCell, kTitlePromptCell}) {
            // An empty entry would pass the two bounds checks below, so the width has to be tested
            // as well.
            EXPECT_GT(cells[cell].w, 0) << cell;
            EXPECT_LE(cells[cell].x + cells[cell].w, kTitleSheetSize) << cell;
            EXPECT_LE(cells[cell].y + cells[cell].h, kTitleSheetSize) << cell;
        }
        for (std::int32_t i = 0; i < 32; ++i) {
            const SpriteDef& c = cells[kTitleSecondTwinkleCell + i];
            // Each entry carries its own index, so an entry missing or out of order in the run of
            // 32 is noticed here.
            EXPECT_EQ(c.cell, kTitleSecondTwinkleCell + i);
            EXPECT_GT(c.w, 0);
            EXPECT_LE(c.x + c.w, kTitleSheetSize);
        }
    }
}

} // namespace
