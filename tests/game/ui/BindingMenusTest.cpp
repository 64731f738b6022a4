// The key and mouse binding menus driven by keyboard and mouse scripts, what they write
// to "inputmap.dat", and the settings hub over all six menus.
#include "SettingsFixture.h"

#include "game/data/GameOptions.h"
#include "game/ui/settings/BtlConfigMenu.h"
#include "source/system/SaveDataIo.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using KeyMap = std::array<std::uint8_t, kKeyMapSize>;

// In the default map A belongs to action 17 and D to action 16, while Q is free. Escape and F12
// are keys the capture refuses.
constexpr std::uint8_t kKeyQ = 0x10, kKeyA = 0x1E, kKeyD = 0x20, kKeyEscape = 0x01, kKeyF12 = 0x58;

// Three copies of a map matter in these tests: the live one held by pads, the menu's working copy
// in menu.map, and the saved file. A map has a pad part from index 0 and keyboard and mouse parts
// at their own offsets, each indexed by action.
class BindingMenuTest : public SettingsFixture {
protected:
    KeyMap LiveMap() {
        KeyMap m{};
        EXPECT_TRUE(pads->GetKeyMap(m.data()));
        return m;
    }
    void SetLiveMap(const KeyMap& m) { pads->SetKeyMap(m.data()); }
    // A window ignores nothing silently here: the ticks carry it through its opening frames, and
    // the assertion makes sure it is ready before a test sends input.
    void OpenMenu(CBindingConfigMenu& menu) {
        menu.Setup();
        menu.Open();
        Ticks(CPartWindow::kOpenFrames + 2);
        ASSERT_FALSE(menu.IsBusy());
    }
    // Decides the row, then presses the key once the row waits.
    void Capture(CBindingConfigMenu& menu, std::int32_t row) {
        // The row is a list value, not an action number: row 0 of the key menu is action 17, row 0
        // of the mouse menu action 12. The Return that starts the capture must not be taken as the
        // captured key, so the state has to be waiting afterwards.
        menu.list.SelectValue(row);
        Tick();
        Tap(kReturn);
        ASSERT_EQ(menu.captureState, CBindingConfigMenu::kWaiting);
    }
    // The question is a window of its own and needs its own opening frames before it can be
    // answered.
    void WaitForQuestion(CBindingConfigMenu& menu) {
        ASSERT_EQ(menu.captureState, CBindingConfigMenu::kQuestionOpen);
        Ticks(CPartWindow::kOpenFrames + 2);
        ASSERT_FALSE(menu.yesNo.IsBusy());
    }
    void Answer(CBindingConfigMenu& menu, bool yes) {
        WaitForQuestion(menu);
        EXPECT_EQ(menu.yesNo.list.cursor, 1u) << "no is the default";
        // The cursor starts on no at index 1, so one step up reaches yes. A plain Return would
        // refuse the swap.
        if (yes) Tap(kUp);
        Tap(kReturn);
        Tick();
        EXPECT_EQ(menu.captureState, CBindingConfigMenu::kBrowsing);
    }
    // The button is held for one tick and released for another, so the menu sees both the press
    // and the release.
    void ClickMouse(std::uint8_t button) {
        plat::InputMouseButton(button, true);
        Tick();
        plat::InputMouseButton(button, false);
        Tick();
    }
    static std::uint8_t KeyOf(const CBindingConfigMenu& menu, std::uint32_t action) {
        return menu.map[kKeyMapKeyboardOffset + action];
    }
    static std::uint8_t ButtonOf(const CBindingConfigMenu& menu, std::uint32_t action) {
        return menu.map[kKeyMapMouseOffset + action];
    }
};

TEST_F(BindingMenuTest, AFreeKeyBindsAtOnceAndTheFileHoldsTheNewMap) {
    KeyMap live{};
    DefaultKeyMap(live.data());
    // The live map has to be set before the menu opens, because opening is when the menu takes its
    // copy.
    SetLiveMap(live);
    CMenuKeyConfig menu;
    OpenMenu(menu);
    Capture(menu, 0); // action 17, key A
    EXPECT_TRUE(menu.keyPlates[0].capture);
    EXPECT_EQ(menu.lines[0].colourOverride, 21);
    // Clearing the sounds drops the one from starting the capture, so the list compared below
    // holds only what the bound key caused.
    sounds().clear();
    Tap(kKeyQ);
    EXPECT_EQ(menu.captureState, CBindingConfigMenu::kBrowsing);
    EXPECT_FALSE(menu.keyPlates[0].capture);
    EXPECT_EQ(sounds(), std::vector<std::uint32_t>{1});
    KeyMap expected = live;
    expected[kKeyMapKeyboardOffset + 17] = kKeyQ; // A is left free; nothing else moves
    EXPECT_EQ(KeyMap(std::to_array(menu.map)), expected);
    EXPECT_TRUE(SavedFile(kKeyMapFileName).empty()) << "written on the way out only";
    // Row 26 is the confirm row: it makes the working map live, writes it to the file and asks for
    // the menu to close.
    menu.list.SelectValue(26);
    Tick();
    Tap(kReturn);
    EXPECT_TRUE(menu.IsCloseRequested());
    EXPECT_EQ(LiveMap(), expected);
    EXPECT_EQ(SavedFile(kKeyMapFileName), std::vector<std::uint8_t>(expected.begin(), expected.end()));
    EXPECT_EQ(CMain::Instance()->GetQuitFlag(), 0);
    menu.Terminate();
}

TEST_F(BindingMenuTest, TheRowsOwnKeyEndsTheCaptureAndChangesNothing) {
    CMenuKeyConfig menu;
    OpenMenu(menu);
    // The key is written into the working copy after opening, so the test does not depend on the
    // live map it was opened with.
    menu.map[kKeyMapKeyboardOffset + 17] = kKeyA;
    const KeyMap before = std::to_array(menu.map);
    Capture(menu, 0);
    sounds().clear();
    Tap(kKeyA);
    // The capture ends at once with the same sound as a successful binding; no question opens,
    // since the key's only holder is the row itself.
    EXPECT_EQ(menu.captureState, CBindingConfigMenu::kBrowsing);
    EXPECT_EQ(sounds(), std::vector<std::uint32_t>{1});
    EXPECT_EQ(KeyMap(std::to_array(menu.map)), before);
    menu.Terminate();
}

TEST_F(BindingMenuTest, AnotherActionsKeyAsksToSwapAndOnlyYesSwaps) {
    // Each round restores the default map and opens a new menu, so the yes round starts from A and
    // D whatever the no round did.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        KeyMap live{};
        DefaultKeyMap(live.data());
        SetLiveMap(live);
        CMenuKeyConfig menu;
        OpenMenu(menu);
        Capture(menu, 0); // action 17 (A)
        Tap(kKeyD);       // action 16's key
        Answer(menu, yes);
        // With yes, action 17 takes D and action 16 gets A in return; with no, both keep what they
        // had.
        EXPECT_EQ(KeyOf(menu, 17), yes ? kKeyD : kKeyA);
        EXPECT_EQ(KeyOf(menu, 16), yes ? kKeyA : kKeyD);
        menu.Terminate();
    }
}

TEST_F(BindingMenuTest, TheKeyOfTheActionWithoutARowAsksAndYesGivesItTheRowsOldKey) {
    KeyMap live{};
    DefaultKeyMap(live.data());
    // Action 6 has no row in this menu. Giving it Q, free by default, shows that the search for a
    // key's holder covers the whole keyboard part and not just the listed rows.
    live[kKeyMapKeyboardOffset + 6] = kKeyQ;
    SetLiveMap(live);
    CMenuKeyConfig menu;
    OpenMenu(menu);
    Capture(menu, 0);
    Tap(kKeyQ);
    Answer(menu, true);
    EXPECT_EQ(KeyOf(menu, 17), kKeyQ);
    EXPECT_EQ(KeyOf(menu, 6), kKeyA);
    menu.Terminate();
}

TEST_F(BindingMenuTest, ARefusedKeyPlaysTheRefusalAndTheCaptureGoesOn) {
    CMenuKeyConfig menu;
    OpenMenu(menu);
    const KeyMap before = std::to_array(menu.map);
    Capture(menu, 3);
    sounds().clear();
    Tap(kKeyEscape);
    Tap(kKeyF12);
    // Each refused key plays sound 5 once and leaves the capture waiting, so two taps give exactly
    // two.
    EXPECT_EQ(std::count(sounds().begin(), sounds().end(), 5u), 2);
    EXPECT_EQ(menu.captureState, CBindingConfigMenu::kWaiting);
    EXPECT_EQ(KeyMap(std::to_array(menu.map)), before);
    EXPECT_EQ(menu.GetCursorValue(), 3) << "the list holds still";
    menu.Terminate();
}

TEST_F(BindingMenuTest, LayoutsChangeOnlyTheKeyboardPartAndPagesJumpElevenRows) {
    CMenuKeyConfig menu;
    OpenMenu(menu);
    // These two values, one in the pad part and one in the mouse part, are markers: a layout that
    // wrote outside the keyboard part would change them.
    menu.map[0] = 5;
    menu.map[kKeyMapMouseOffset + 4] = 7;
    // Rows 24 and 25 each apply a keyboard layout. Action 7 tells them apart: 0x16 after the
    // first, 0x12 after the second. The first also takes the cursor on to the confirm row 26.
    menu.list.SelectValue(24);
    Tick();
    Tap(kReturn);
    EXPECT_EQ(KeyOf(menu, 7), 0x16);
    EXPECT_EQ(KeyOf(menu, 22), 0x91);
    EXPECT_EQ(menu.map[0], 5);
    EXPECT_EQ(ButtonOf(menu, 4), 7);
    EXPECT_EQ(menu.GetCursorValue(), 26);
    menu.list.SelectValue(25);
    Tick();
    Tap(kReturn);
    EXPECT_EQ(KeyOf(menu, 7), 0x12);
    EXPECT_EQ(ButtonOf(menu, 4), 7);

    // Left from row 5 would reach -6 and stops at 0. Right from row 20 would reach 31 and stops at
    // 26, with the view scrolled so that row 15 is on top.
    menu.JumpToRow(5, true);
    Tick();
    Tap(kLeft);
    EXPECT_EQ(menu.GetCursorValue(), 0);
    EXPECT_EQ(menu.GetTopRow(), 0u);
    menu.JumpToRow(20, true);
    Tick();
    Tap(kRight);
    EXPECT_EQ(menu.GetCursorValue(), 26);
    EXPECT_EQ(menu.GetTopRow(), 15u);
    menu.Terminate();
}

// The mouse menu pages eleven rows too, up to its confirm row 18.
TEST_F(BindingMenuTest, TheMousePagesStopAtItsConfirmRow) {
    CMenuMouseConfig menu;
    OpenMenu(menu);
    // From row 10 a page right would be 21 and stops at 18; a page left gives 18 - 11 = 7, and the
    // next stops at 0.
    menu.JumpToRow(10, true);
    Tick();
    Tap(kRight);
    EXPECT_EQ(menu.GetCursorValue(), 18);
    Tap(kLeft);
    EXPECT_EQ(menu.GetCursorValue(), 7);
    Tap(kLeft);
    EXPECT_EQ(menu.GetCursorValue(), 0);
    menu.Terminate();
}

TEST_F(BindingMenuTest, MouseButtonsBindWithoutAQuestionWhenTheRowHasNone) {
    CMenuMouseConfig menu;
    OpenMenu(menu);
    // Defaults: action 12 button 0, action 13 button 1; row 2 (action 10) has none.
    ASSERT_EQ(ButtonOf(menu, 12), 0);
    // Row 2 has no button to offer in exchange, so button 0 moves over without a question and
    // action 12 ends with none.
    Capture(menu, 2);
    ClickMouse(0);
    EXPECT_EQ(menu.captureState, CBindingConfigMenu::kBrowsing) << "no question";
    EXPECT_EQ(ButtonOf(menu, 10), 0);
    EXPECT_EQ(ButtonOf(menu, 12), kKeyMapNone) << "the giver is left without a button";
    // A row with a button asks.
    Capture(menu, 1); // action 13, button 1
    // Button 0 now belongs to action 10, and this row has button 1 to give back. The question
    // therefore opens, and yes leaves action 13 with 0 and action 10 with 1.
    ClickMouse(0);
    Answer(menu, true);
    EXPECT_EQ(ButtonOf(menu, 13), 0);
    EXPECT_EQ(ButtonOf(menu, 10), 1);
    // Clearing every button, then a free button binds as it is.
    menu.list.SelectValue(16);
    Tick();
    Tap(kReturn);
    // Row 16 cleared the mouse part for every action, including those without a row.
    for (std::uint32_t a = 0; a < kKeyMapInputs; ++a) EXPECT_EQ(ButtonOf(menu, a), kKeyMapNone);
    // With no holder left for button 0, row 0 (action 12) takes it without a question.
    Capture(menu, 0);
    ClickMouse(0);
    EXPECT_EQ(ButtonOf(menu, 12), 0);
    menu.Terminate();
}

TEST_F(BindingMenuTest, MouseDefaultsLeaveKeysAndPadAlone) {
    CMenuMouseConfig menu;
    OpenMenu(menu);
    // Starting from an empty mouse part means that every button found afterwards was written by
    // row 17. The key and pad values set next are markers that must survive.
    ClearMouseMap(menu.map);
    menu.map[kKeyMapKeyboardOffset + 3] = kKeyQ;
    menu.map[2] = 9;
    menu.list.SelectValue(17);
    Tick();
    Tap(kReturn);
    // The array is indexed by action: 0 and 1 get buttons 8 and 9, actions 11, 12 and 13 get 2, 0
    // and 1, and 255 marks an action without a button.
    const std::uint8_t expected[kKeyMapInputs] = {8,   9,   255, 255, 255, 255, 255, 255, 255, 255, 255, 2,
                                                  0,   1,   255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    for (std::uint32_t a = 0; a < kKeyMapInputs; ++a) EXPECT_EQ(ButtonOf(menu, a), expected[a]) << a;
    EXPECT_EQ(KeyOf(menu, 3), kKeyQ);
    EXPECT_EQ(menu.map[2], 9);
    EXPECT_EQ(menu.GetCursorValue(), 18);
    menu.Terminate();
}

TEST_F(BindingMenuTest, StoringWaitsForTheSaveJobSoOneWholeFileStandsAndNothingQuits) {
    SaveDataIoState* job = GetSaveDataIoState();
    ASSERT_NE(job, nullptr);
    char path[kSavePathChars] = {};
    ASSERT_NE(GetSaveFolderPath(nullptr, path, sizeof path), nullptr);
    const std::string saveFolder = path;
    CMenuKeyConfig menu;
    OpenMenu(menu);
    // The two maps differ at action 17, Q in the menu and A in the older map, so that byte tells
    // which write came last.
    menu.map[kKeyMapKeyboardOffset + 17] = kKeyQ;
    KeyMap older{};
    DefaultKeyMap(older.data());
    // A save in flight that writes the key map file of its own when let go.
    job->busy.store(true, std::memory_order_release);
    std::atomic<bool> saveWrote{false};
    std::thread save([&] {
        // The pause gives StoreMap time to arrive while the save is still marked busy.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        saveWrote.store(WriteKeyMapBytes(older.data(), saveFolder.c_str()));
        // The flag falls only after the older file is written, and the release order keeps that
        // write ahead of it for a thread that acquires the flag.
        job->busy.store(false, std::memory_order_release);
    });
    // This call has to block until the flag falls. Writing earlier would let the older map land on
    // top, leaving A at action 17.
    menu.StoreMap();
    // Joining first means the save thread is finished before the file and its result are examined.
    save.join();
    EXPECT_TRUE(saveWrote.load());
    const std::vector<std::uint8_t> bytes = SavedFile(kKeyMapFileName);
    // The size is asserted before the bytes are indexed, so a missing or short file ends the test
    // here.
    ASSERT_EQ(bytes.size(), kKeyMapSize);
    EXPECT_EQ(bytes[kKeyMapKeyboardOffset + 17], kKeyQ) << "the menu wrote after the save";
    EXPECT_TRUE(IsValidKeyMap(bytes.data()));
    EXPECT_EQ(CMain::Instance()->GetQuitFlag(), 0);
    menu.Terminate();
}

// --- the hub -------------------------------------------------------------------------

class SettingsHubTest : public BindingMenuTest {
protected:
    void SetUp() override {
        BindingMenuTest::SetUp();
        // The options get known values before the hub exists, since its sub-menus load from them
        // at set-up.
        Options().SetDefaults();
        hub = std::make_unique<CMenuBtlConfig>();
    }
    void TearDown() override {
        // The hub is cleared and terminated while the fixture's systems still exist; the base
        // tear-down comes last.
        hub->Clear();
        hub->Terminate();
        hub.reset();
        BindingMenuTest::TearDown();
    }
    void OpenHub() {
        Show(*hub);
        Ticks(2);
    }
    // Decides the hub's item and lets the sub-menu finish opening.
    void Enter(std::int32_t item) {
        // The item number is the hub's list value, and MenuOf gives the sub-menu that must now be
        // open: 0 for system, 2 for sound, 4 for keys.
        hub->list.SelectValue(item);
        Tick();
        Tap(kReturn);
        ASSERT_EQ(hub->openMenu, hub->MenuOf(item));
        Ticks(CPartWindow::kOpenFrames + 2);
    }
    std::unique_ptr<CMenuBtlConfig> hub;
};

TEST_F(SettingsHubTest, CancelWhileTheKeyMenuWaitsStoresTheMapAndKeepsTheCaptureGoing) {
    OpenHub();
    Enter(4);
    Capture(hub->keyMenu, 0);
    sounds().clear();
    // One tap reaches two listeners: the hub stores the map and plays the cancel sound, while the
    // capture refuses the key and keeps waiting, so the sub-menu stays open.
    Tap(kBackspace); // the cancel button, and a key the capture refuses
    EXPECT_NE(std::find(sounds().begin(), sounds().end(), 4u), sounds().end()) << "the cancel sound";
    EXPECT_EQ(hub->openMenu, &hub->keyMenu);
    EXPECT_EQ(hub->keyMenu.captureState, CBindingConfigMenu::kWaiting);
    EXPECT_EQ(SavedFile(kKeyMapFileName).size(), kKeyMapSize);
    // The next key still binds to row 0, which proves the capture itself survived the cancel.
    Tap(kKeyQ);
    EXPECT_EQ(KeyOf(hub->keyMenu, 17), kKeyQ);
}

TEST_F(SettingsHubTest, CancelInTheSoundMenuGivesTheFocusBackWithTheCursorOnItsEntry) {
    OpenHub();
    Enter(2);
    EXPECT_TRUE(hub->soundMenu.HasInputFocus());
    // Outside a capture, cancel closes the sub-menu fully and returns the focus to the hub, whose
    // cursor stays on the entry it was opened from.
    Tap(kBackspace);
    EXPECT_EQ(hub->openMenu, nullptr);
    EXPECT_TRUE(hub->HasInputFocus());
    EXPECT_EQ(hub->GetCursorValue(), 2);
    EXPECT_EQ(hub->soundMenu.state, CPartWindow::kClosed);
}

TEST_F(SettingsHubTest, ValuesLoadOncePerSetUpWhileKeyMapsAreTakenAtEachOpening) {
    // Option byte 25 is the value behind row 0 of the system menu.
    Options().bytes[25] = 1;
    OpenHub();
    EXPECT_EQ(hub->systemMenu.Value(0), 1);
    // The record is changed behind the hub's back. The menu keeps its loaded 1 through the second
    // set-up, and leaving the menu writes that 1 over the 0.
    Options().bytes[25] = 0;
    OpenHub(); // set up and opened again, not cleared
    Enter(0);
    EXPECT_EQ(hub->systemMenu.Value(0), 1) << "not read again by a set-up without a clear, nor at the opening";
    Tap(kBackspace); // stores 1 back
    EXPECT_EQ(Options().bytes[25], 1);

    // The key menu is opened and left once beforehand, so the opening that finds Q for action 4 is
    // a repeated one.
    Enter(4);
    Tap(kBackspace);
    KeyMap live = LiveMap();
    live[kKeyMapKeyboardOffset + 4] = kKeyQ;
    SetLiveMap(live);
    Enter(4);
    EXPECT_EQ(KeyOf(hub->keyMenu, 4), kKeyQ) << "the live map changed elsewhere";
    Tap(kBackspace);

    Options().bytes[25] = 0;
    // Clear is what allows values to be loaded again; the 0 written just above is then read by the
    // next set-up.
    hub->Clear();
    hub->Terminate();
    OpenHub();
    EXPECT_EQ(hub->systemMenu.Value(0), 0) << "a new set-up reads the record again";
}

// The hub by keyboard, then by pad: an option, a graphics setting and a key (the key
// itself from the keyboard), each left by cancel; a fresh start finds them in the
// options record, the settings store and the key map file.
class SettingsHubScriptTest : public SettingsHubTest {
protected:
    // The values index the key and button arrays in Do, so the order here and in both arrays must
    // stay the same.
    enum class Press { kUp, kDown, kRight, kDecide, kCancel };
    void Do(Press p) {
        if (!usePad) {
            constexpr std::uint8_t kKeys[] = {kUp, kDown, kRight, kReturn, kBackspace};
            Tap(kKeys[static_cast<int>(p)]);
            return;
        }
        // Decide and cancel can sit on either of A and B, so the script asks for the present
        // arrangement instead of assuming one.
        const bool decideIsA = (pads->GetDecideMask() & kButtonFaceBottom) != 0;
        const std::uint16_t buttons[] = {plat::kPadUp, plat::kPadDown, plat::kPadRight,
                                         decideIsA ? plat::kPadA : plat::kPadB, decideIsA ? plat::kPadB : plat::kPadA};
        plat::InputPadChanged(kPadId, Pad(buttons[static_cast<int>(p)]));
        Tick();
        plat::InputPadChanged(kPadId, Pad());
        Tick();
    }
    // The cursor is walked by single presses from wherever the last sub-menu left it, so at most
    // one of the two loops does anything.
    void EnterByScript(std::int32_t item) {
        while (hub->GetCursorValue() < item) Do(Press::kDown);
        while (hub->GetCursorValue() > item) Do(Press::kUp);
        Do(Press::kDecide);
        ASSERT_EQ(hub->openMenu, hub->MenuOf(item));
        Ticks(CPartWindow::kOpenFrames + 2);
    }
    void RunScript() {
        if (usePad) {
            Plug(kPadId);
            Ticks(2);
        }
        // A slot in play: the options edited are the slot's, which travel with the save.
        CSaveDataManager* saves = CSaveDataManager::GetInstance();
        saves->GetBlock(2).options.SetDefaults();
        ASSERT_TRUE(saves->LoadSlot(2, false));
        // Vsync starts at 0, so the 1 read at the end can only come from the change made in the
        // graphics menu.
        GameSettings().Set(SettingId::Vsync, 0);
        OpenHub();
        EnterByScript(0);
        Do(Press::kRight); // row 0: hints on
        Do(Press::kCancel);
        EnterByScript(3);
        Do(Press::kDown);
        Do(Press::kDown);
        Do(Press::kRight); // frame rate 30
        Do(Press::kCancel);
        EnterByScript(4);
        Do(Press::kDecide); // row 0 waits
        ASSERT_EQ(hub->keyMenu.captureState, CBindingConfigMenu::kWaiting);
        // A keyboard binding needs a keyboard key, so this tap is the same in the pad run.
        Tap(kKeyQ);
        Do(Press::kCancel);
        ASSERT_EQ(hub->openMenu, nullptr);

        ASSERT_TRUE(saves->SaveSlot(2));
        std::vector<std::uint8_t> image(CSaveDataManager::kImageSize);
        // The image in memory stands in for the save on disk: the manager is destroyed and created
        // anew, then filled from it, so the option checked below has travelled through the save.
        ASSERT_TRUE(saves->WriteSaveImage(image.data(), static_cast<std::uint32_t>(image.size())));
        hub->Clear();
        CSaveDataManager::Destroy();
        CSaveDataManager::Create();
        saves = CSaveDataManager::GetInstance();
        ASSERT_TRUE(saves->ReadSaveImage(image.data(), static_cast<std::uint32_t>(image.size()), 0));
        ASSERT_TRUE(saves->LoadSlot(2, false));
        EXPECT_EQ(Options().bytes[25], 1);
        // Resetting the settings in memory first means that the value read next has to come from
        // the store.
        GameSettings().ResetToDefaults();
        EXPECT_EQ(ReadSettingValue(SettingId::Vsync), 1u);
        std::uint8_t reread[kKeyMapSize];
        char path[kSavePathChars] = {};
        ASSERT_NE(GetSaveFolderPath(nullptr, path, sizeof path), nullptr);
        ASSERT_TRUE(ReadKeyMapFile(reread, path, kKeyMapFileName));
        EXPECT_EQ(reread[kKeyMapKeyboardOffset + 17], kKeyQ);
        // The frame step outlives the fixture and is put back to 1 for later tests.
        SetFrameStep(1);
    }
    static constexpr std::int64_t kPadId = 5;
    bool usePad = false;
};

TEST_F(SettingsHubScriptTest, EveryKindOfSettingChangedByKeyboardIsThereAfterAFreshStart) { RunScript(); }

TEST_F(SettingsHubScriptTest, EveryKindOfSettingChangedByPadIsThereAfterAFreshStart) {
    // The flag has to be set before the script runs, as it decides both whether a pad is plugged
    // in and how each press is sent.
    usePad = true;
    RunScript();
}

} // namespace
