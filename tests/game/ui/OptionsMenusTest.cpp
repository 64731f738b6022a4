// The options menus over the options record in use, and the plates they draw through.
#include "SettingsFixture.h"

#include "game/data/GameOptions.h"
#include "game/ui/settings/CameraConfigMenu.h"
#include "game/ui/settings/SoundConfigMenu.h"
#include "game/ui/settings/SystemConfigMenu.h"
#include "sound/SoundVolumes.h"
#include "source/system/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Sounds = std::vector<std::uint32_t>;

// Starts a test from English text and the default options record, so a test changes just the bytes
// it is about.
class OptionsMenuTest : public SettingsFixture {
protected:
    // The language is set before the defaults are written, so the record is filled with English in
    // force.
    void SetUp() override {
        SettingsFixture::SetUp();
        SetTextLanguage(kLanguageEnglish);
        Options().SetDefaults();
    }
    // One test ends in Korean. English is put back here so that the choice does not carry over to
    // later tests.
    void TearDown() override {
        SetTextLanguage(kLanguageEnglish);
        SettingsFixture::TearDown();
    }
    // The cursor to a row, then the number of left or right presses.
    void StepRow(COptionsMenu& menu, std::int32_t row, int steps) {
        // The cursor is placed directly, without a key press, so the presses that follow come from
        // the left or right key alone. The sign of steps picks the key: -2 taps left twice, +1
        // taps right once.
        menu.list.SelectValue(row);
        for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) Tap(steps < 0 ? kLeft : kRight);
    }
};

TEST_F(OptionsMenuTest, SystemRowsShowClampedAndInvertedBytesAndCancelStoresAsConfirmDoes) {
    // One row of the menu with the record byte behind it: the byte before opening, the value the
    // row then shows, the presses and their sounds, and the byte after leaving.
    struct Case {
        std::int32_t row;
        std::uint32_t byte;
        std::uint8_t stored;
        std::int32_t shown;
        int steps;
        Sounds sounds; // of the steps
        std::uint8_t storedBack;
    };
    // Row 3 shows how the sounds are counted: from 1, the first left gives 0 with a sound and the
    // second changes nothing and is silent, so one sound is expected. Row 4 stores the opposite of
    // what it shows: byte 0 shows 1, one left shows 0, and 1 is stored.
    const Case cases[] = {
        {0, 25, 2, 1, +1, {}, 1},   // 2 shows as 1; right at 1 is silent
        {1, 26, 0, 0, -1, {}, 0},   // left at 0 likewise
        {2, 16, 0, 0, +1, {0}, 1},
        {3, 31, 1, 1, -2, {0}, 0},  // no wrapping past 0
        {4, 34, 0, 1, -1, {0}, 1},  // inverted
        {5, 35, 0xFF, 0, +1, {0}, 1}, // a negative byte reads 0
    };
    for (bool byCancel : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "row " << c.row << (byCancel ? " cancel" : " confirm"));
            // Leaving the menu writes to the record, so it is filled anew for each case. Otherwise
            // a pass would start from the bytes the last one stored.
            Options().SetDefaults();
            Options().bytes[c.byte] = c.stored;
            CMenuSystemConfig menu;
            Show(menu);
            EXPECT_EQ(menu.Value(c.row), c.shown);
            EXPECT_EQ(menu.plates[c.row].selection, c.shown);
            // Cleared after the menu is shown, so that sounds from opening it are not counted with
            // the steps.
            sounds().clear();
            StepRow(menu, c.row, c.steps);
            EXPECT_EQ(sounds(), c.sounds);
            EXPECT_EQ(Options().bytes[c.byte], c.stored) << "the record waits for the way out";
            if (byCancel) {
                Tap(kBackspace);
            } else {
                // Confirming needs the cursor on its own row, while cancel is pressed from the row
                // just stepped.
                menu.list.SelectValue(menu.ConfirmRow());
                Tap(kReturn);
            }
            EXPECT_TRUE(menu.IsCloseRequested());
            EXPECT_EQ(Options().bytes[c.byte], c.storedBack);
            menu.Terminate();
        }
    }
}

TEST_F(OptionsMenuTest, TheHelpLineWrapsInsideItsBoxUnderTheWindow) {
    for (bool camera : {false, true}) {
        SCOPED_TRACE(camera ? "camera at its new-adventure place" : "system at its new-adventure place");
        CMenuCameraConfig cameraMenu(524.0f, 90.0f);
        CMenuSystemConfig systemMenu(524.0f, 120.0f);
        // The two menus are different types, so one arm is cast to the shared base to give the
        // conditional a common type. Only the chosen menu is shown and terminated.
        COptionsMenu& menu = camera ? static_cast<COptionsMenu&>(cameraMenu) : systemMenu;
        Show(menu);
        ExpectHelpWrapsInsideItsBox(menu);
        menu.Terminate();
    }
}

TEST_F(OptionsMenuTest, WritingTheInvertedDecideRowSwapsTheButtonMap) {
    CMenuSystemConfig menu;
    Show(menu);
    // The step below needs a row that starts at 1, since a left press at 0 changes nothing.
    ASSERT_EQ(menu.Value(4), 1);
    StepRow(menu, 4, -1);
    Tap(kBackspace);
    EXPECT_EQ(Options().bytes[34], 1);
    // No step touched bytes 9 and 11 directly. They follow from storing 1 in byte 34.
    EXPECT_EQ(Options().bytes[9], 4);
    EXPECT_EQ(Options().bytes[11], 9);
    menu.Terminate();
}

TEST_F(OptionsMenuTest, RestoreDefaultsFollowsTheLanguageAndLeavesTheRecordUntilLeaving) {
    for (std::uint32_t language : {kLanguageEnglish, kLanguageKorean}) {
        SetTextLanguage(language);
        Options().SetDefaults();
        Options().bytes[25] = 1;
        // The byte starts at the opposite of what restoring gives for this language (1 for Korean,
        // 0 for English), so a restore that did nothing would show.
        Options().bytes[35] = language == kLanguageKorean ? 0 : 1;
        CMenuSystemConfig menu;
        Show(menu);
        sounds().clear();
        menu.list.SelectValue(menu.RestoreRow());
        Tap(kReturn);
        EXPECT_EQ(sounds(), (Sounds{1, 1})) << "the list's decide sound and the reset's";
        // The reset leaves the cursor on the confirm row, which is why the next Return leaves the
        // menu without moving it.
        EXPECT_EQ(menu.GetCursorValue(), menu.ConfirmRow());
        EXPECT_EQ(menu.Value(0), 0);
        EXPECT_EQ(menu.Value(4), 1);
        EXPECT_EQ(menu.Value(5), language == kLanguageKorean ? 1 : 0);
        EXPECT_EQ(Options().bytes[25], 1);
        Tap(kReturn);
        EXPECT_TRUE(menu.IsCloseRequested());
        EXPECT_EQ(Options().bytes[25], 0);
        EXPECT_EQ(Options().bytes[35], language == kLanguageKorean ? 1 : 0);
        EXPECT_EQ(Options().bytes[34], 0);
        menu.Terminate();
    }
}

TEST_F(OptionsMenuTest, TheCursorRowIsRememberedAcrossOpenings) {
    CMenuSystemConfig menu;
    Show(menu);
    Tap(kDown);
    Tap(kDown);
    ASSERT_EQ(menu.GetCursorValue(), 2);
    // The same menu object is closed and opened again with no Terminate in between.
    menu.Open(false, true);
    menu.Open(true, true);
    Tick();
    EXPECT_EQ(menu.GetCursorValue(), 2);
    menu.Terminate();
}

TEST_F(OptionsMenuTest, CameraSpeedReadsAnOutOfRangeByteAsThreeAndStoresItBackAsTwo) {
    // The row shows one more than the byte, within 1 to 5. A byte of 7 falls outside that and
    // shows as 3, which goes back as 2.
    Options().bytes[23] = 7;
    Options().bytes[21] = 5; // above 1: shown as 0, stored back as 1
    CMenuCameraConfig menu;
    Show(menu);
    EXPECT_EQ(menu.Value(CMenuCameraConfig::kSpeedRow), 3);
    EXPECT_EQ(menu.speedPlate.value, 3u);
    EXPECT_EQ(menu.Value(4), 0);
    // Nothing was stepped, yet both bytes change: leaving stores the shown values, so an
    // out-of-range byte is replaced even when the player touches no row.
    menu.list.SelectValue(menu.ConfirmRow());
    Tap(kReturn);
    EXPECT_EQ(Options().bytes[23], 2);
    EXPECT_EQ(Options().bytes[21], 1);
    menu.Terminate();
}

TEST_F(OptionsMenuTest, CameraSpeedStaysWithinOneToFiveSilentlyAndRestoreInvertsRowsFourAndFive) {
    Options().bytes[23] = 0;
    CMenuCameraConfig menu;
    Show(menu);
    ASSERT_EQ(menu.Value(7), 1);
    sounds().clear();
    StepRow(menu, 7, -1);
    EXPECT_EQ(sounds(), Sounds{});
    // From 1, four presses reach 5 and the last two change nothing.
    StepRow(menu, 7, +6);
    EXPECT_EQ(menu.Value(7), 5);
    EXPECT_EQ(sounds(), (Sounds{0, 0, 0, 0})) << "four changes, then silence at 5";
    menu.list.SelectValue(menu.RestoreRow());
    Tap(kReturn);
    // Both rows are inverted against their bytes: 1 on row 4 is stored as 0 in byte 21, and 0 on
    // row 5 as 1 in byte 22.
    EXPECT_EQ(menu.Value(4), 1);
    EXPECT_EQ(menu.Value(5), 0);
    Tap(kBackspace);
    EXPECT_EQ(Options().bytes[21], 0);
    EXPECT_EQ(Options().bytes[22], 1);
    EXPECT_EQ(Options().bytes[23], 2);
    menu.Terminate();
}

// The order of the rows is not that of the sound side. Row 0 (byte 27) sets slot 0, row 1 (byte
// 28) sets slot 3 and row 3 (byte 30) sets slot 2.
TEST_F(OptionsMenuTest, SoundLevelsReachTheSoundSideAtEachStep) {
    // The sound side keeps music, effects, voices and special music.
    Options().bytes[27] = 1;
    Options().bytes[28] = 5;
    Options().bytes[29] = 10;
    Options().bytes[30] = 5;
    CMenuSoundConfig menu;
    Show(menu);
    StepRow(menu, 0, -1);
    EXPECT_EQ(GetSoundVolumeSetting(0), 0) << "level 0 silences the music";
    StepRow(menu, 2, +1);
    EXPECT_EQ(menu.Value(2), 10);
    sounds().clear();
    StepRow(menu, 3, +1);
    EXPECT_EQ(GetSoundVolumeSetting(2), 6);
    EXPECT_EQ(sounds(), Sounds{0});
    StepRow(menu, 1, -1);
    EXPECT_EQ(GetSoundVolumeSetting(3), 4);
    EXPECT_EQ(Options().bytes[30], 5) << "applied, not stored";
    menu.list.SelectValue(menu.RestoreRow());
    Tap(kReturn);
    // Restoring applies its levels at once, before the menu is left.
    for (std::uint32_t slot = 0; slot < kSoundVolumeCount; ++slot) EXPECT_EQ(GetSoundVolumeSetting(slot), 8);
    StepRow(menu, 1, -2);
    // Cancel stores too: row 1 went from 8 down to 6, and 6 is what byte 28 receives.
    Tap(kBackspace);
    EXPECT_EQ(Options().bytes[27], 8);
    EXPECT_EQ(Options().bytes[28], 6);
    EXPECT_EQ(GetSoundVolumeSetting(3), 6);
    menu.Terminate();
}

TEST_F(OptionsMenuTest, AVoiceLevelChangeAsksForOneSampleLineAndNothingElseDoes) {
    // Each sample line draws its situation from the game's random sequence once.
    constexpr std::uint32_t kSeed = 0x1234567u;
    SetRandomState(kSeed);
    // One draw from the seed gives the state to expect later. A second draw would move past it, so
    // comparing states also counts the draws.
    GameRandom();
    const std::uint32_t afterOneDraw = GetRandomState();
    Options().bytes[30] = 9;
    CMenuSoundConfig menu;
    Show(menu);
    // Seeded again after opening, so that anything drawn while the menu came up does not count.
    SetRandomState(kSeed);
    StepRow(menu, 0, +1);
    StepRow(menu, 2, -1);
    EXPECT_EQ(GetRandomState(), kSeed) << "other rows ask for no voice";
    // The voice row goes from 9 to 10 here, a real change. The next press finds it at its limit.
    StepRow(menu, 3, +1);
    EXPECT_EQ(GetRandomState(), afterOneDraw);
    SetRandomState(kSeed);
    StepRow(menu, 3, +1); // at 10 already
    EXPECT_EQ(GetRandomState(), kSeed) << "no change, no voice";
    menu.Terminate();
}

} // namespace
