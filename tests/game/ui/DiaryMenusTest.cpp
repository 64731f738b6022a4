// The adventure diary's main menu and continue-type menu, stepped by keyboard and by
// pad: refusals without a diary, the cursor remembered in the play log, the choices.
#include "GeneratedTextFixture.h"
#include "SettingsFixture.h"

#include "game/ui/menu/AdventureDiaryMenu.h"
#include "game/ui/menu/DiaryContinueTypeMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Each test runs twice, the parameter being false for the keyboard and true for a pad. Tests go
// through Do and do not touch a device themselves, so one body serves both.
class DiaryMenusTest : public SettingsFixture, public ::testing::WithParamInterface<bool> {
protected:
    // The order matters: Do uses these values as indexes into its key and button tables.
    enum class Press { kUp, kDown, kDecide, kCancel };
    static constexpr std::int64_t kDiaryPadId = 3;

    void SetUp() override {
        SettingsFixture::SetUp();
        saves = CSaveDataManager::GetInstance();
        // Clears the diaries, so each test starts without one and adds what it needs through
        // Diary.
        saves->Reset();
        if (GetParam()) {
            Plug(kDiaryPadId);
            Ticks(2);
        }
    }
    // Either menu may be unused: main can be null, and a menu that was not set up has nothing to
    // clear. The menus go before the base fixture is torn down beneath them.
    void TearDown() override {
        for (CMenuWindow* menu : {static_cast<CMenuWindow*>(main.get()), static_cast<CMenuWindow*>(&type)}) {
            if (menu == nullptr || menu->state == CPartWindow::kNotSetUp) continue;
            menu->Clear();
            menu->Terminate();
        }
        main.reset();
        SettingsFixture::TearDown();
    }
    void Do(Press p) {
        if (!GetParam()) {
            constexpr std::uint8_t kKeys[] = {kUp, kDown, kReturn, kBackspace};
            Tap(kKeys[static_cast<int>(p)]);
            return;
        }
        // Which face button decides is a setting of the pad manager, so it is asked at each press;
        // cancel takes the other button.
        const bool decideIsA = (pads->GetDecideMask() & kButtonFaceBottom) != 0;
        const std::uint16_t buttons[] = {plat::kPadUp, plat::kPadDown, decideIsA ? plat::kPadA : plat::kPadB,
                                         decideIsA ? plat::kPadB : plat::kPadA};
        plat::InputPadChanged(kDiaryPadId, Pad(buttons[static_cast<int>(p)]));
        Tick();
        // The release gets a tick of its own. Without it a second press of the same button would
        // look like one long hold.
        plat::InputPadChanged(kDiaryPadId, Pad());
        Tick();
    }
    // A diary in the slot: the first hero joined.
    void Diary(std::uint32_t slot) { saves->GetBlock(slot).characters[0].joined = 1; }

    // A main menu made afresh, set up and opened with the owner's callbacks.
    void OpenMain() {
        // An existing menu is set up again rather than replaced, so a test that wants a fresh
        // object calls DropMain first.
        if (main == nullptr) main = std::make_unique<CMenuAdventureDiary>();
        main->Setup();
        // A lambda without captures converts to a plain function pointer, so the fixture travels
        // as the context argument. The menu must therefore not outlive the fixture.
        main->SetDecideCallback(this, [](void* c, std::int32_t v) { static_cast<DiaryMenusTest*>(c)->decided.push_back(v); });
        main->SetCancelCallback(this, [](void* c, std::int32_t v) { static_cast<DiaryMenusTest*>(c)->cancelled.push_back(v); });
        main->Open(true, true);
        main->SetInputFocus(true);
        Tick();
    }
    void CursorTo(std::int32_t entry) {
        // Entry values rise down the list, so comparing them gives the direction. The guard of ten
        // exceeds the seven entries and ends the loop if the cursor is stuck. The ASSERT below
        // leaves this helper but not the calling test.
        for (int guard = 0; guard < 10 && main->GetCursorValue() < entry; ++guard) Do(Press::kDown);
        for (int guard = 0; guard < 10 && main->GetCursorValue() > entry; ++guard) Do(Press::kUp);
        ASSERT_EQ(main->GetCursorValue(), entry);
    }
    // The menu closed, cleared and deleted, as the diary screen ends.
    void DropMain() {
        // Nothing of the cursor survives in the object, so whatever the next OpenMain restores
        // must come from the play log.
        main->SetInputFocus(false);
        main->Open(false, true);
        main->Clear();
        main->Terminate();
        main.reset();
    }

    CSaveDataManager* saves = nullptr;
    std::unique_ptr<CMenuAdventureDiary> main;
    CMenuDiaryContinueType type;
    // Both lists grow over the whole test, also across a rebuilt menu.
    std::vector<std::int32_t> decided, cancelled;
};

TEST_P(DiaryMenusTest, WithoutADiaryContinueAndDeleteAreShownButRefused) {
    OpenMain();
    ASSERT_EQ(main->list.count, 7u);
    EXPECT_EQ(main->GetCursorValue(), CMenuAdventureDiary::kNewAdventure)
        << "nothing remembered: the first entry that can be decided";
    for (std::int32_t entry : {CMenuAdventureDiary::kContinue, CMenuAdventureDiary::kDelete}) {
        CursorTo(entry);
        // Cleared after the cursor has moved, so the comparison covers what the decide alone
        // plays: 5 for a refusal, 1 for an accepted choice.
        sounds().clear();
        Do(Press::kDecide);
        EXPECT_EQ(sounds(), std::vector<std::uint32_t>{5}) << entry;
    }
    EXPECT_TRUE(decided.empty());
    CursorTo(CMenuAdventureDiary::kNewAdventure);
    sounds().clear();
    Do(Press::kDecide);
    EXPECT_EQ(decided, std::vector<std::int32_t>{1});
    EXPECT_EQ(sounds(), std::vector<std::uint32_t>{1});

    // The extra slot is the last one looked at; a diary there is enough.
    Diary(10);
    DropMain();
    OpenMain();
    CursorTo(CMenuAdventureDiary::kDelete);
    Do(Press::kDecide);
    CursorTo(CMenuAdventureDiary::kContinue);
    Do(Press::kDecide);
    // The 1 dates from before the menu was rebuilt; 2 is Delete and 0 is Continue, in the order
    // they were decided.
    EXPECT_EQ(decided, (std::vector<std::int32_t>{1, 2, 0}));

    // With a diary, nothing remembered opens on Continue; once the last diary is gone the
    // remembered Continue is refused and the cursor opens on New Adventure again.
    CUIPlayLog::Get()->menuCursor[CUIPlayLog::kDiaryMenuCursor] = -1;
    DropMain();
    OpenMain();
    EXPECT_EQ(main->GetCursorValue(), CMenuAdventureDiary::kContinue);
    // Taking the first hero out again is enough for the slot to count as empty.
    saves->GetBlock(10).characters[0].joined = 0;
    DropMain();
    OpenMain();
    EXPECT_EQ(main->GetCursorValue(), CMenuAdventureDiary::kNewAdventure);
}

TEST_P(DiaryMenusTest, TheCursorComesBackAfterTheMenuIsRebuiltAndABattleScenePassed) {
    Diary(4);
    OpenMain();
    CursorTo(CMenuAdventureDiary::kKeys);
    CUIPlayLog* log = CUIPlayLog::Get();
    // The log holds the entry's value, 4 for the key bindings. That the diary is also in slot 4
    // has no bearing on it.
    EXPECT_EQ(log->menuCursor[CUIPlayLog::kDiaryMenuCursor], 4);
    DropMain();
    // The reset for a battle must spare the diary cursor; if it cleared the entry, the menu would
    // reopen on Continue.
    log->ResetForBattleScene();
    OpenMain();
    EXPECT_EQ(main->GetCursorValue(), CMenuAdventureDiary::kKeys);
    Do(Press::kDecide);
    EXPECT_EQ(decided, std::vector<std::int32_t>{4});

    // Cancel hands the owner the default value none.
    Do(Press::kCancel);
    EXPECT_EQ(cancelled, std::vector<std::int32_t>{-1});
}

TEST_P(DiaryMenusTest, TheContinueTypeMenuStoresTheChoiceAndACancelLeavesNone) {
    type.Setup();
    type.SetPosition(600.0f, 400.0f);
    // The list is inset from the window: 600 + 24 and 400 + 16, with an area of 492 by 232.
    EXPECT_EQ(type.list.rectLeft, 624);
    EXPECT_EQ(type.list.rectTop, 416);
    EXPECT_EQ(type.list.rectRight, 1116);
    EXPECT_EQ(type.list.rectBottom, 648);
    type.Open(true, true);
    type.SetInputFocus(true);
    Tick();
    ASSERT_EQ(type.list.count, 2u);
    // The lines hold pointers into the menu's own plates, so a memberwise copy of the menu would
    // still point into the old object.
    EXPECT_EQ(type.lines[0].plate, &type.plates[0]);
    EXPECT_EQ(type.lines[1].plate, &type.plates[1]);
    Do(Press::kCancel);
    EXPECT_EQ(type.chosen, CMenuDiaryContinueType::kNone);
    // The flag is raised by a cancel as well as by a decide, so an owner has to look at chosen to
    // tell them apart.
    EXPECT_TRUE(type.inputDone);

    // Opened again without a new Setup, which must be enough to take input after a cancel.
    type.Open(true, true);
    type.SetInputFocus(true);
    Tick();
    Do(Press::kDown);
    Do(Press::kDecide);
    EXPECT_EQ(type.chosen, 1u);
    EXPECT_TRUE(type.inputDone);
    type.Open(false, true);
    type.Open(true, true);
    EXPECT_EQ(type.chosen, 1u) << "kept until the next set-up";
    type.Clear();
    type.Setup();
    EXPECT_EQ(type.chosen, CMenuDiaryContinueType::kNone);
}

INSTANTIATE_TEST_SUITE_P(Input, DiaryMenusTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Pad" : "Keyboard"; });

using DiaryMenuTextTest = GeneratedTextFixture;

// The entries' rows as the generator writes them; a value past the seven reads empty.
TEST_F(DiaryMenuTextTest, TheEntriesReadTheirGameTextRows) {
    // No Setup is needed: the text follows from the record's value alone. Value 7 must give an
    // empty string and not null, since EXPECT_STREQ tells the two apart.
    CMenuAdventureDiary menu;
    const char* expected[] = {"Continue", "New Adventure", "Delete Diary", "Graphics Settings",
                              "Key Bindings", "Mouse Bindings", "Quit Game", ""};
    for (std::int32_t value = 0; value < 8; ++value) {
        const MenuValueRecord record{0, value};
        EXPECT_STREQ(menu.GetItemText(&record), expected[value]) << value;
    }
}

} // namespace
