// The adventure diary frame stepped by headless input, once by keyboard and once by
// pad: every menu value to its mode, the help on Start, a settings menu held open by a
// D-pad direction, quitting and cancelling; then the load and delete panels over save
// slots built with the fixtures' builder.
#include "DiaryFrameRig.h"

#include "game/app/Flows.h"
#include "game/ui/flow/DiarySlotSummary.h"

#include <algorithm>
#include <vector>

namespace diaryrig {
namespace {

// How one test drives the frame: the keyboard or the pad.
struct DiaryInput {
    const char* name;
    std::uint8_t key[5];     // decide, cancel, up, down, start
    std::uint16_t button[5]; // the same on the pad
    bool pad;
};
enum Action { kDecideAction, kCancelAction, kUpAction, kDownAction, kStartAction };
constexpr DiaryInput kKeyboard{"keyboard", {kReturn, kBackspace, kUp, kDown, kEscape}, {}, false};
// The rig's decide setting puts decide on the right face button.
constexpr DiaryInput kPad{"pad", {}, {plat::kPadB, plat::kPadA, plat::kPadUp, plat::kPadDown, plat::kPadStart}, true};

class DiaryFrameTest : public DiaryFrameRig {
protected:
    void Do(const DiaryInput& input, Action action, int settle = 30) {
        if (input.pad) PressPad(input.button[action], settle);
        else Press(input.key[action], settle);
    }
    // The main menu's cursor moved onto an entry.
    void MenuTo(const DiaryInput& input, std::int32_t entry) {
        for (int i = 0; i < 10 && frame->mainMenu->GetCursorValue() != entry; ++i)
            Do(input, frame->mainMenu->GetCursorValue() < entry ? kDownAction : kUpAction, 12);
        ASSERT_EQ(frame->mainMenu->GetCursorValue(), entry) << input.name;
    }
    // Frames until the mode is reached, recording every mode passed.
    bool FramesUntilMode(std::int32_t mode, int n = 120) {
        for (int i = 0; i < n; ++i) {
            if (Mode() == mode) return true;
            Frame();
            if (modes.empty() || modes.back() != Mode()) modes.push_back(Mode());
        }
        return Mode() == mode;
    }
    std::vector<std::int32_t> modes;
};

TEST_F(DiaryFrameTest, EveryMenuValueReachesItsModeByKeyboardAndByPad) {
    Saved(0, "Aren", 3);
    for (const DiaryInput* input : {&kKeyboard, &kPad}) {
        BeginFrame();
        ASSERT_NE(frame->mainMenu, nullptr);
        EXPECT_TRUE(frame->mainMenu->HasInputFocus());
        // Entry, the mode it opens, how that mode is left again.
        const struct {
            std::int32_t entry, mode;
        } cases[] = {{3, CAdventureDiaryFrame::kGraphics}, {4, CAdventureDiaryFrame::kKeys}, {5, CAdventureDiaryFrame::kMouse},
                     {2, CAdventureDiaryFrame::kDelete},   {0, CAdventureDiaryFrame::kLoad}};
        for (const auto& c : cases) {
            MenuTo(*input, c.entry);
            Do(*input, kDecideAction);
            EXPECT_EQ(Mode(), c.mode) << input->name << " entry " << c.entry;
            EXPECT_EQ(result.menuChoice, c.entry) << input->name;
            Do(*input, kCancelAction);
            EXPECT_EQ(Mode(), CAdventureDiaryFrame::kMenu) << input->name << " back from entry " << c.entry;
            EXPECT_TRUE(frame->mainMenu->HasInputFocus()) << input->name;
        }
        // The new adventure opens its slot list; a cancel there gives the menu back
        // without a slot.
        MenuTo(*input, 1);
        modes.clear();
        Do(*input, kDecideAction, 0);
        EXPECT_TRUE(FramesUntilMode(CAdventureDiaryFrame::kNewDiary));
        Frames(2);
        EXPECT_EQ(frame->newPanel.State(), 0) << input->name;
        EXPECT_TRUE(frame->newPanel.slotList.IsRegistered()) << input->name;
        // A press while the slot message still types only finishes its text.
        Frames(240);
        Do(*input, kCancelAction);
        EXPECT_TRUE(FramesUntilMode(CAdventureDiaryFrame::kMenu)) << input->name;
        EXPECT_EQ(result.slot, -1) << input->name;
        // Start opens the help over the main screen; cancel or Start closes it.
        for (Action close : {kCancelAction, kStartAction}) {
            Do(*input, kStartAction);
            EXPECT_EQ(Mode(), CAdventureDiaryFrame::kHelp) << input->name;
            EXPECT_FALSE(frame->mainMenu->HasInputFocus());
            EXPECT_TRUE(frame->mainMenu->IsRegistered()) << "the main screen stays under the help";
            Do(*input, close);
            EXPECT_EQ(Mode(), CAdventureDiaryFrame::kMenu) << input->name;
        }
        EXPECT_EQ(frame->GetEndState(), CFrame::kRunning);
        EndFrame();
    }
}

// A D-pad direction newly pressed (or repeating) in the step blocks leaving: cancel in
// that same step keeps the menu open; cancel alone leaves.
TEST_F(DiaryFrameTest, ADirectionInTheStepKeepsASettingsMenuOpenThroughCancel) {
    BeginFrame();
    for (const std::int32_t entry : {3, 4}) {
        MenuTo(kKeyboard, entry);
        Press(kReturn);
        const std::int32_t mode = entry == 3 ? CAdventureDiaryFrame::kGraphics : CAdventureDiaryFrame::kKeys;
        ASSERT_EQ(Mode(), mode);
        const int next = plat::HeadlessInputFrame() + 1;
        for (std::uint8_t key : {kDown, kBackspace}) {
            plat::HeadlessInputKey(next, key, true);
            plat::HeadlessInputKey(next + 1, key, false);
        }
        Frames(30);
        EXPECT_EQ(Mode(), mode) << entry;
        CSettingsMenu& menu = entry == 3 ? static_cast<CSettingsMenu&>(frame->graphicMenu) : frame->keyMenu;
        EXPECT_TRUE(menu.IsRegistered()) << entry;
        EXPECT_FALSE(menu.IsCloseRequested()) << "the menu's own close request is withdrawn";
        Press(kBackspace);
        EXPECT_EQ(Mode(), CAdventureDiaryFrame::kMenu) << entry;
        EXPECT_FALSE(menu.IsRegistered()) << entry;
    }
    EndFrame();
}

TEST_F(DiaryFrameTest, QuitEndsTheFrameWith4AndCancelEndsItWithoutASlot) {
    BeginFrame();
    MenuTo(kKeyboard, 6);
    Press(kReturn, 2);
    EXPECT_EQ(RunToEnd(), CFrame::kQuit);
    EXPECT_EQ(CMain::Instance()->GetQuitFlag(), 1);
    EndFrame();
    CMain::Instance()->SetQuitFlag(0);

    // Cancelling the main menu closes it first; the choice is none and the frame ends
    // with its second outcome, which sends the flow back to the title.
    BeginFrame();
    Press(kBackspace, 0);
    EXPECT_EQ(RunToEnd(), 2);
    EXPECT_FALSE(frame->mainMenu->IsRegistered());
    EXPECT_EQ(result.menuChoice, -1);
    EXPECT_EQ(result.slot, -1);
    EndFrame();
}

// --- the load panel ---------------------------------------------------------------------

class DiaryLoadTest : public DiaryFrameTest {
protected:
    void OpenLoadList() {
        BeginFrame();
        MenuTo(kKeyboard, 0);
        Press(kReturn);
        ASSERT_EQ(Mode(), CAdventureDiaryFrame::kLoad);
        ASSERT_TRUE(frame->loadPanel.slotWindow.IsRegistered());
        ASSERT_TRUE(frame->loadPanel.slotWindow.HasInputFocus());
        EXPECT_TRUE(frame->mainMenu->IsRegistered()) << "the main menu stays visible under the list";
        EXPECT_FALSE(frame->mainMenu->HasInputFocus());
    }
    // The start-over question answered: its three messages confirmed, then the yes/no
    // window (the cursor starts on no).
    void AnswerStartOver(bool yes) {
        ASSERT_EQ(frame->loadPanel.GetState(), 1);
        Press(kDown, 12);
        Press(kReturn);
        ASSERT_EQ(frame->loadPanel.GetState(), 2);
        Press(kReturn);
        ASSERT_EQ(frame->loadPanel.GetState(), 3);
        Press(kReturn);
        ASSERT_EQ(frame->loadPanel.GetState(), 5) << "the third message moves on once shown";
        ASSERT_TRUE(frame->yesNo.CUIWindow::HasInputFocus());
        EXPECT_EQ(frame->yesNo.list.cursor, 1u) << "no is the answer offered first";
        if (yes) Press(kUp, 12);
        Press(kReturn, 0);
    }
};

TEST_F(DiaryLoadTest, APlainSlotContinuesIntoStoryMode) {
    Saved(3, "Aren", 12);
    Saved(6, "Lysa", 4);
    saves->GetBlock(6).playRecord.saveYear = 2030;
    OpenLoadList();
    EXPECT_EQ(frame->loadPanel.slotWindow.GetCursorSlot(), 6) << "the latest save comes first";
    Press(kUp, 12);
    Press(kUp, 12);
    Press(kUp, 12);
    ASSERT_EQ(frame->loadPanel.slotWindow.GetCursorSlot(), 3);
    Press(kReturn, 0);
    EXPECT_EQ(RunToEnd(), CFrame::kFinished);
    EXPECT_EQ(result.slot, 3);
    EXPECT_EQ(result.requestedFlow, 4);
    EXPECT_EQ(result.handOver, 0);
    EXPECT_EQ(CUIPlayLog::Get()->campEntryMode, 2u);
    EXPECT_EQ(saves->GetCurrentSlot(), 3) << "the slot is the working game data";
    ASSERT_NE(saves->GetCurrent(), nullptr);
    EXPECT_EQ(saves->GetCurrent()->characters[0].level, 12);
    EXPECT_FALSE(frame->mainMenu->IsRegistered());
    EXPECT_FALSE(frame->loadPanel.slotWindow.IsRegistered());
    EndFrame();
}

TEST_F(DiaryLoadTest, AStartOverSlotAsksForTheContinueTypeBesideItsRow) {
    Saved(2, "Aren", 40, true);
    OpenLoadList();
    ASSERT_EQ(frame->loadPanel.slotWindow.GetCursorSlot(), 2);
    float rowX = 0.0f, rowY = 0.0f;
    frame->loadPanel.slotWindow.GetCursorRowPosition(&rowX, &rowY);
    Press(kReturn);
    EXPECT_EQ(frame->loadPanel.GetState(), 1);
    ASSERT_TRUE(frame->loadPanel.continueType.IsRegistered());
    EXPECT_FLOAT_EQ(frame->loadPanel.continueType.windowPos[0], 468.0f + 624.0f);
    EXPECT_FLOAT_EQ(frame->loadPanel.continueType.windowPos[1], rowY);

    // No returns to the continue-type menu, not to the list.
    AnswerStartOver(false);
    Frames(30);
    EXPECT_EQ(frame->loadPanel.GetState(), 1);
    EXPECT_TRUE(frame->loadPanel.continueType.IsRegistered());
    EXPECT_TRUE(frame->loadPanel.slotWindow.IsRegistered());

    // Yes hands the slot to the new adventure without passing the main menu.
    AnswerStartOver(true);
    modes.clear();
    ASSERT_TRUE(FramesUntilMode(CAdventureDiaryFrame::kNewDiary));
    EXPECT_EQ(result.slot, 2);
    EXPECT_EQ(result.handOver, 1);
    EXPECT_EQ(std::count(modes.begin(), modes.end(), CAdventureDiaryFrame::kMenu), 0) << "the menu is not passed";
    EXPECT_FALSE(frame->loadPanel.slotWindow.IsRegistered());
    EndFrame();
}

TEST_F(DiaryLoadTest, GoingOnWithACompletedSlotOrTheExtraSlotContinues) {
    // Type 0 of the continue-type menu.
    Saved(2, "Aren", 40, true);
    OpenLoadList();
    Press(kReturn);
    ASSERT_EQ(frame->loadPanel.GetState(), 1);
    Press(kReturn, 0);
    EXPECT_EQ(RunToEnd(), CFrame::kFinished);
    EXPECT_EQ(result.slot, 2);
    EXPECT_EQ(result.requestedFlow, 4);
    EndFrame();

    // The extra slot never asks, even for a completed story.
    saves->Reset();
    Saved(10, "Lysa", 9, true);
    OpenLoadList();
    ASSERT_EQ(frame->loadPanel.slotWindow.GetCursorSlot(), 10);
    Press(kReturn, 0);
    EXPECT_EQ(RunToEnd(), CFrame::kFinished);
    EXPECT_EQ(result.slot, 10);
    EXPECT_EQ(result.requestedFlow, 4);
    EXPECT_FALSE(frame->loadPanel.continueType.IsRegistered());
    EndFrame();
}

// Cancelling the list, or the continue-type menu, chooses nothing.
TEST_F(DiaryLoadTest, CancelsFinishWithoutASlot) {
    Saved(2, "Aren", 40, true);
    OpenLoadList();
    Press(kReturn);
    ASSERT_EQ(frame->loadPanel.GetState(), 1);
    Press(kBackspace);
    EXPECT_EQ(frame->loadPanel.GetState(), 0) << "a cancelled type goes back to the list";
    EXPECT_EQ(frame->loadPanel.continueType.chosen, CMenuDiaryContinueType::kNone);
    EXPECT_EQ(saves->GetCurrentSlot(), -1) << "the list closes the loaded slot again";
    Press(kBackspace);
    EXPECT_EQ(Mode(), CAdventureDiaryFrame::kMenu);
    EXPECT_EQ(result.slot, -1);
    EXPECT_EQ(result.requestedFlow, -1);
    EXPECT_TRUE(frame->mainMenu->HasInputFocus());
    EndFrame();
}

// --- the delete panel -------------------------------------------------------------------

class DiaryDeleteTest : public DiaryFrameTest {
protected:
    void OpenDeleteList() {
        BeginFrame();
        MenuTo(kKeyboard, 2);
        Press(kReturn);
        ASSERT_EQ(Mode(), CAdventureDiaryFrame::kDelete);
        ASSERT_TRUE(frame->deletePanel.slotWindow.HasInputFocus());
    }
};

TEST_F(DiaryDeleteTest, YesClearsTheSlotInMemoryAndNoReturnsToTheList) {
    Saved(3, "Aren", 12);
    Saved(10, "Lysa", 7);
    OpenDeleteList();
    for (const std::int32_t slot : {3, 10}) {
        ASSERT_EQ(frame->deletePanel.GetState(), 0);
        // Slot 3 is the first holding a diary; slot 10 is the plate above the list.
        if (slot == 10) Press(kUp, 12);
        ASSERT_EQ(frame->deletePanel.slotWindow.GetCursorSlot(), slot);
        Press(kReturn);
        ASSERT_EQ(frame->deletePanel.GetState(), 2) << slot;
        ASSERT_TRUE(frame->yesNo.CUIWindow::HasInputFocus());
        // No first: back to the list, nothing changed.
        Press(kReturn);
        EXPECT_EQ(frame->deletePanel.GetState(), 0) << slot;
        EXPECT_TRUE(HoldsDiary(static_cast<std::uint32_t>(slot)));
        Press(kReturn);
        ASSERT_EQ(frame->deletePanel.GetState(), 2) << slot;
        Press(kUp, 12);
        Press(kReturn);
        EXPECT_EQ(frame->deletePanel.GetState(), 3) << slot;
        EXPECT_FALSE(HoldsDiary(static_cast<std::uint32_t>(slot))) << slot;
        DiarySlotSummary summary;
        GetDiarySlotSummary(&summary, static_cast<std::uint32_t>(slot));
        EXPECT_EQ(summary.heroId, -1) << slot;
        EXPECT_EQ(saves->GetCurrentSlot(), -1);
        // The second message waits for the player; then the menu comes back.
        Press(kReturn);
        EXPECT_EQ(Mode(), CAdventureDiaryFrame::kMenu) << slot;
        if (slot == 3) {
            EXPECT_TRUE(HoldsDiary(10));
            MenuTo(kKeyboard, 2);
            Press(kReturn);
            ASSERT_EQ(Mode(), CAdventureDiaryFrame::kDelete);
        }
    }
    EndFrame();
}

TEST_F(DiaryDeleteTest, CancellingTheListEndsWithoutAMessage) {
    Saved(4, "Aren", 2);
    OpenDeleteList();
    Press(kBackspace);
    EXPECT_EQ(Mode(), CAdventureDiaryFrame::kMenu);
    EXPECT_TRUE(HoldsDiary(4));
    EXPECT_EQ(frame->messageWindow.state, CTalkWindow::kIdle);
    EndFrame();
}

} // namespace
} // namespace diaryrig
