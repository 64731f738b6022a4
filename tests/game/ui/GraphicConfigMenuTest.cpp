// The graphics settings over the settings record: presets, fallbacks, what leaving
// writes and rebuilds, and the scrolling list with its separators.
#include "SettingsFixture.h"

#include "game/ui/list/SortOrders.h"
#include "game/ui/settings/GraphicConfigMenu.h"
#include "source/system/Settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Drives a shown menu by key taps and checks its rows, plates and stored settings. Rows go by
// their list values: 0 is the window mode, 1 the resolution, 2 Vsync, 3 the preset, 5 to 13 the
// details a preset fills in, with separators at 4 and 14.
class GraphicConfigMenuTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        SetPrimaryScreenMetrics(1920, 1080);
        GameSettings().ResetToDefaults();
    }
    void TearDown() override {
        // The screen size is global, so a test's display must not outlast it.
        SetPrimaryScreenMetrics(0, 0);
        SettingsFixture::TearDown();
    }
    // Settings and screen size have to be in place before this call, as the menu opens on them.
    void OpenMenu(CMenuGraphicConfig& menu) {
        Show(menu);
        menu.TakeSnapshot();
    }
    // The sign of steps picks the key and its size the number of taps: -1 on row 3 is one Left.
    // Going through the keys keeps the menu's own limits and side effects in play, which writing
    // the value would bypass.
    void StepRow(CMenuGraphicConfig& menu, std::int32_t row, int steps) {
        menu.list.SelectValue(row);
        for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) Tap(steps < 0 ? kLeft : kRight);
    }
    // Tells only that the file exists, so it proves a write just when nothing earlier in the test
    // made one.
    bool RegistryWritten() const {
        struct stat s;
        return ::stat((folder + "/registry.txt").c_str(), &s) == 0;
    }
    void ExpectDetails(const CMenuGraphicConfig& menu, const std::int32_t (&expected)[9]) {
        for (std::int32_t row = 5; row <= 13; ++row) {
            EXPECT_EQ(menu.Value(row), expected[row - 5]) << "row " << row;
            // Separator row 4 has no plate, so plates after it sit one index lower than their row:
            // row 5 is plates[4], row 13 is plates[12]. Rows 0 to 3 use their own number.
            EXPECT_EQ(menu.plates[row - 1].selection, expected[row - 5]) << "plate of row " << row;
        }
    }
};

TEST_F(GraphicConfigMenuTest, TheHelpLineWrapsInsideItsBoxUnderTheRows) {
    CMenuGraphicConfig menu;
    OpenMenu(menu);
    ExpectHelpWrapsInsideItsBox(menu);
    menu.Terminate();
}

TEST_F(GraphicConfigMenuTest, LeavingWithoutChangesWritesNothingAndRebuildsNothing) {
    GameSettings().Set(SettingId::Setting, 2);
    const bool windowed = GameWindow().windowed;
    CMenuGraphicConfig menu;
    OpenMenu(menu);
    StepRow(menu, 2, +1);
    StepRow(menu, 2, -1); // changed and changed back
    Tap(kBackspace);
    EXPECT_TRUE(menu.IsCloseRequested());
    EXPECT_FALSE(RegistryWritten());
    EXPECT_EQ(GameWindow().windowed, windowed);
    menu.Terminate();
}

TEST_F(GraphicConfigMenuTest, ADetailChangedUnderAPresetMakesItCustomForGood) {
    GameSettings().Set(SettingId::Setting, 1);
    CMenuGraphicConfig menu;
    OpenMenu(menu);
    ExpectDetails(menu, {1, 1, 0, 2, 1, 1, 0, 1, 1});
    EXPECT_TRUE(menu.presetLink);
    // Preset 1 puts row 8 at 2, so one step right gives 3 and turns the preset row to 3, custom.
    StepRow(menu, 8, +1); // Shadow
    EXPECT_EQ(menu.Value(8), 3);
    EXPECT_EQ(menu.Value(3), 3);
    StepRow(menu, 8, -1);
    EXPECT_EQ(menu.Value(3), 3) << "changing back keeps the custom preset";
    // Stepping from custom down to preset 2 loads that preset's details over the edited ones.
    StepRow(menu, 3, -1);
    ExpectDetails(menu, {2, 2, 2, 3, 3, 3, 1, 2, 2});
    // Going back to custom keeps the details of preset 2 rather than bringing back the earlier
    // edit.
    StepRow(menu, 3, +1);
    ExpectDetails(menu, {2, 2, 2, 3, 3, 3, 1, 2, 2});
    EXPECT_FALSE(menu.presetLink);
    menu.Terminate();
}

TEST_F(GraphicConfigMenuTest, RowsWithoutAChoiceAreStoredAsTheirFallbacks) {
    SetPrimaryScreenMetrics(1280, 720); // presets 0..3 fit
    GameSettings().Set(SettingId::Resolution, 6);
    GameSettings().Set(SettingId::Setting, 3);
    GameSettings().Set(SettingId::Vsync, 2);
    CMenuGraphicConfig menu;
    OpenMenu(menu);
    EXPECT_EQ(menu.resolutionLimit, 3u);
    EXPECT_EQ(menu.Value(1), -1) << "no choice lit";
    EXPECT_EQ(menu.plates[1].selection, -1);
    sounds().clear();
    // Only the Vsync row is stepped. The unlit resolution row is left alone, yet its stored 6 must
    // come out as 3, the display's limit.
    StepRow(menu, 2, -1);
    Tap(kBackspace);
    EXPECT_TRUE(RegistryWritten());
    EXPECT_EQ(GameSettings().Get(SettingId::Resolution), 3u);
    EXPECT_EQ(GameSettings().Get(SettingId::Vsync), 1u);
    EXPECT_EQ(GetVsyncFrameStep(), 2u) << "the frame step follows at once";
    // The registry holds what the menu wrote.
    EXPECT_EQ(ReadSettingValue(SettingId::Vsync), 1u);
    EXPECT_EQ(ReadSettingValue(SettingId::Resolution), 3u);
    menu.Terminate();
    // Leaving the menu changed the global frame step, which would alter the timing of later tests.
    SetFrameStep(1);
}

TEST_F(GraphicConfigMenuTest, ResolutionStopsAtTheDisplayLimitAndAToggledWindowModeSwitchesOnce) {
    SetPrimaryScreenMetrics(1280, 720);
    GameSettings().Set(SettingId::Resolution, 3);
    const bool windowed = GameWindow().windowed;
    CMenuGraphicConfig menu;
    OpenMenu(menu);
    // Drops the sounds of opening, so the empty list below speaks for the refused step alone.
    sounds().clear();
    StepRow(menu, 1, +1);
    EXPECT_EQ(menu.Value(1), 3);
    EXPECT_EQ(sounds(), std::vector<std::uint32_t>{});
    StepRow(menu, 0, +1);
    Tap(kBackspace);
    EXPECT_EQ(GameSettings().Get(SettingId::WindowMode), 1u);
    // A second switch would put the flag back to its old value and fail this check.
    EXPECT_NE(GameWindow().windowed, windowed) << "switched exactly once";
    menu.Terminate();
}

TEST_F(GraphicConfigMenuTest, RestoreDefaultsTakesTheLargestFittingResolutionAndPresetOne) {
    SetPrimaryScreenMetrics(1600, 900);
    // Preset and window mode start away from the values expected after the restore, so an ignored
    // Return cannot pass.
    GameSettings().Set(SettingId::Setting, 0);
    GameSettings().Set(SettingId::WindowMode, 1);
    CMenuGraphicConfig menu;
    OpenMenu(menu);
    menu.list.SelectValue(CMenuGraphicConfig::kRestoreRow);
    Tick();
    Tap(kReturn);
    EXPECT_EQ(menu.Value(0), 0);
    EXPECT_EQ(menu.Value(1), 5);
    EXPECT_EQ(menu.Value(3), 1);
    ExpectDetails(menu, {1, 1, 0, 2, 1, 1, 0, 1, 1});
    EXPECT_EQ(menu.GetCursorValue(), CMenuGraphicConfig::kConfirmRow);
    menu.Terminate();
}

TEST_F(GraphicConfigMenuTest, TheCursorPassesTheSeparatorsAndEveryLineShowsItsOwnRowsPlate) {
    for (std::uint32_t step : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "frame step " << step);
        SetFrameStep(step);
        CMenuGraphicConfig menu;
        OpenMenu(menu);
        menu.list.SelectValue(0);
        Tick();
        const auto checkLines = [&] {
            for (std::uint32_t i = 0; i < menu.LineObjects(); ++i) {
                const CListLineCtrlWithFont& line = menu.lines[i];
                if (!line.hasData) continue;
                // A line object can show different rows as the list scrolls, so the expected plate
                // follows from the line's item and not from its index i.
                const std::int32_t row = static_cast<std::int32_t>(line.itemIndex);
                EXPECT_EQ(line.plate, menu.PlateOfRow(row)) << "line " << i << " row " << row;
            }
            // The cursor is checked only at rest; during a scroll it may stand on a separator.
            if (!menu.list.IsScrolling()) {
                EXPECT_FALSE(CMenuGraphicConfig::IsSeparatorRow(menu.GetCursorValue()));
            }
        };
        std::vector<std::int32_t> visited;
        const auto walk = [&](std::uint8_t key, int presses) {
            for (int p = 0; p < presses; ++p) {
                Key(key, true);
                Tick();
                checkLines();
                Key(key, false);
                // Runs at least two ticks after the release, then until the scroll ends. The cap
                // of 60 keeps a scroll that never settles from hanging the test.
                for (int i = 0; i < 60 && (i < 2 || menu.list.IsScrolling()); ++i) {
                    Tick();
                    checkLines();
                }
                visited.push_back(menu.GetCursorValue());
            }
        };
        walk(kDown, 14);
        EXPECT_EQ(visited.back(), CMenuGraphicConfig::kConfirmRow);
        // The visited list holds the row after each press, so a count of 0 for 4 and 14 means no
        // press ended on a separator.
        EXPECT_EQ(std::count(visited.begin(), visited.end(), 4) + std::count(visited.begin(), visited.end(), 14), 0);
        visited.clear();
        walk(kUp, 14);
        EXPECT_EQ(visited.back(), 0);
        EXPECT_EQ(std::count(visited.begin(), visited.end(), 4) + std::count(visited.begin(), visited.end(), 14), 0);
        menu.Terminate();
    }
    SetFrameStep(1);
}

TEST_F(GraphicConfigMenuTest, AResolutionOutsideThePresetsMapsToTheLargestThatFits) {
    SetPrimaryScreenMetrics(1366, 768); // 1360 x 765 is the largest that fits
    // A setting from 0 to 6 passes through unchanged, even 6, which is larger than this display.
    // Only values outside the presets, such as -1 or 7, fall back to the largest that fits, index
    // 4.
    const std::pair<std::int32_t, std::uint32_t> cases[] = {{0, 0}, {3, 3}, {6, 6}, {-1, 4}, {7, 4}, {1000, 4}};
    for (const auto& [setting, index] : cases) EXPECT_EQ(ResolutionSettingToIndex(setting), index) << setting;
}

} // namespace
