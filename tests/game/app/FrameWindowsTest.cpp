// A frame's window registry, its two message panels and its busy query, driven
// through the frame's own step preparation (CFrame::PreUpdate).
#include "game/app/Frame.h"
#include "game/main/Main.h"
#include "game/ui/UIWindow.h"
#include "game/ui/menu/ManualMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The smallest concrete frame that can be built: the tests never hand it to CMain::RunFrame, so
// its overrides stay empty except for a count of the steps in which the frame itself was given the
// input.
class PanelFrame : public CFrame {
public:
    int inputs = 0;
    void Update() override {}
    void PostUpdate() override {}
    bool IsFinished() override { return false; }
    void Draw() override {}
    void UpdateInput() override { ++inputs; }

    // Calls PreUpdate directly, so panels, windows and input routing advance by an exact number of
    // steps with no main loop, drawing or step thread involved.
    void Steps(std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) PreUpdate();
    }
};

// Stands in for a real window: it counts the updates and inputs the frame passes on, and a test
// sets busy by hand to choose what IsBusy answers.
class CountingWindow : public CUIWindow {
public:
    int updates = 0;
    int inputs = 0;
    bool busy = false;
    void Update() override { ++updates; }
    void Draw() override {}
    bool IsBusy() override { return busy; }
    void UpdateInput() override { ++inputs; }
};

class FrameWindowsTest : public ::testing::Test {
protected:
    // The two system panels are shared by all frames, so their state would carry over from test to
    // test; AnswersAndConfirmationsClosePanels, for one, leaves panel 0 closing.
    void SetUp() override {
        SystemFreeWin(0).Reset();
        SystemFreeWin(1).Reset();
    }
    static constexpr std::uint32_t kOpenFrames = CFreeWin::kOpenFrames;
    static constexpr std::uint32_t kCloseFrames = CFreeWin::kCloseFrames;
};

// AddWindow returns the slot it filled. With all 20 slots taken it returns 20, one past the last
// index, and the window is not registered.
TEST_F(FrameWindowsTest, RegistryPacksFromTheFront) {
    PanelFrame frame;
    CountingWindow windows[21];
    for (std::uint32_t i = 0; i < 20; ++i) EXPECT_EQ(frame.AddWindow(&windows[i]), i);
    EXPECT_EQ(frame.AddWindow(&windows[20]), 20u);
    EXPECT_FALSE(frame.HasWindow(&windows[20]));

    frame.RemoveWindow(&windows[2]);
    EXPECT_FALSE(frame.HasWindow(&windows[2]));
    // Removing slot 2 shifts windows 3 to 19 down by one: slot 2 now holds windows[3], slot 18
    // holds windows[19], and slot 19 is empty.
    for (std::uint32_t i = 2; i < 19; ++i) EXPECT_EQ(frame.GetWindow(i), &windows[i + 1]) << i;
    EXPECT_EQ(frame.GetWindow(19), nullptr);
    frame.RemoveWindow(&windows[20]); // not registered: nothing moves
    EXPECT_EQ(frame.GetWindow(0), &windows[0]);
    EXPECT_EQ(frame.GetWindow(18), &windows[19]);

    // Hidden windows are not updated; the others are, after the frame.
    windows[1].SetFrameSkip(true);
    frame.Steps(1);
    EXPECT_EQ(windows[0].updates, 1);
    EXPECT_EQ(windows[1].updates, 0);
}

// A window deleted while the frame runs takes itself out of the slots, the later ones
// moving up in their order; a menu deleted with its nested page registered too leaves
// nothing of either in any of the 20 slots, nor the focus on either.
TEST_F(FrameWindowsTest, AWindowDeletedWhileRegisteredLeavesTheSlotsPackedInOrder) {
    PanelFrame frame;
    // A dying window finds its registry through CMain's current frame, so this must be set before
    // any of the deletes below.
    CMain::Instance()->SetCurrentFrame(&frame);
    CountingWindow before, after;
    auto* middle = new CountingWindow;
    auto manual = std::make_unique<CMenuManualMain>();
    frame.AddWindow(&before);
    frame.AddWindow(middle);
    frame.AddWindow(&manual->pages);
    frame.AddWindow(&after);
    frame.AddWindow(manual.get());
    frame.SetFocusWindow(&manual->pages);
    // The slots were before, middle, pages, after, manual; without middle, the last three move
    // from 2, 3, 4 to 1, 2, 3.
    delete middle;
    EXPECT_EQ(frame.GetWindow(0), &before);
    EXPECT_EQ(frame.GetWindow(1), &manual->pages);
    EXPECT_EQ(frame.GetWindow(2), &after);
    EXPECT_EQ(frame.GetWindow(3), manual.get());
    // Destroys the menu and its pages member together, emptying slots 1 and 3, so after moves from
    // slot 2 to 1. The focus was on pages and has to be dropped too.
    manual.reset();
    EXPECT_EQ(frame.GetWindow(0), &before);
    EXPECT_EQ(frame.GetWindow(1), &after);
    for (std::uint32_t slot = 2; slot < CFrame::kWindowSlots; ++slot) EXPECT_EQ(frame.GetWindow(slot), nullptr) << slot;
    EXPECT_EQ(frame.GetFocusWindow(), nullptr);
    // Between frames a window goes without reaching the frame it was in: its slot is
    // left as it was (and the test clears it).
    CMain::Instance()->SetCurrentFrame(nullptr);
    // Kept outside the inner scope for its address alone, to compare with the slot once the window
    // is gone.
    const CUIWindow* goneAt = nullptr;
    {
        CountingWindow gone;
        goneAt = &gone;
        frame.AddWindow(&gone);
    }
    EXPECT_EQ(frame.GetWindow(2), goneAt);
    frame.RemoveWindow(frame.GetWindow(2));
    EXPECT_EQ(frame.GetWindow(1), &after);
}

TEST_F(FrameWindowsTest, FocusWindowTakesTheInputUnlessBusy) {
    PanelFrame frame;
    CountingWindow focus;
    frame.Steps(1);
    EXPECT_EQ(frame.inputs, 1);
    frame.SetFocusWindow(&focus);
    frame.Steps(1);
    EXPECT_EQ(focus.inputs, 1);
    // A busy focus window blocks the input altogether: it does not fall back to the frame, so both
    // counters stay at 1.
    focus.busy = true;
    frame.Steps(1);
    EXPECT_EQ(focus.inputs, 1);
    EXPECT_EQ(frame.inputs, 1);
}

TEST_F(FrameWindowsTest, IsBusyThroughOpeningAndClosing) {
    PanelFrame frame;
    EXPECT_FALSE(frame.IsBusy());
    // With false as the third argument the panel opens over kOpenFrames steps; with true it is
    // open at once.
    frame.ShowQuestion("Save?", 0, false, nullptr);
    for (std::uint32_t i = 0; i < kOpenFrames; ++i) {
        EXPECT_TRUE(frame.IsBusy()) << "opening step " << i;
        frame.Steps(1);
    }
    // Busy means a panel in motion, not one on show: an open panel waiting for its answer leaves
    // the frame idle while IsMessageOpen stays true.
    EXPECT_FALSE(frame.IsBusy());
    EXPECT_TRUE(frame.IsMessageOpen());
    // Input waits while the panel shows.
    EXPECT_EQ(frame.inputs, 0);

    frame.CloseMessage(false);
    for (std::uint32_t i = 0; i < kCloseFrames; ++i) {
        EXPECT_TRUE(frame.IsBusy()) << "closing step " << i;
        frame.Steps(1);
    }
    EXPECT_FALSE(frame.IsBusy());
    EXPECT_FALSE(frame.IsMessageOpen());

    CountingWindow window;
    window.busy = true;
    frame.AddWindow(&window);
    EXPECT_TRUE(frame.IsBusy());
}

TEST_F(FrameWindowsTest, QuestionsAlternatePanelsAndWaitForAClose) {
    PanelFrame frame;
    frame.ShowQuestion("first", 1, true, nullptr);
    // The index switches before the panel is used, so a new frame's first question lands on panel
    // 1, the second on 0 and the third on 1 again.
    EXPECT_EQ(frame.GetCurrentPanelIndex(), 1u);
    EXPECT_EQ(frame.Panel(1).GetState(), CFreeWin::kOpen);
    frame.ShowQuestion("second", 2, false, nullptr);
    EXPECT_EQ(frame.GetCurrentPanelIndex(), 0u);
    EXPECT_EQ(frame.Panel(0).GetState(), CFreeWin::kOpening);

    // Back to the first panel while it is open: it closes first, then shows the third.
    frame.ShowQuestion("third", 3, false, nullptr);
    EXPECT_EQ(frame.GetCurrentPanelIndex(), 1u);
    EXPECT_EQ(frame.Panel(1).GetState(), CFreeWin::kClosing);
    EXPECT_TRUE(frame.IsPendingOpen());
    // The waiting question starts opening in the very step that ends the close, so exactly
    // kCloseFrames steps are enough to see kOpening.
    frame.Steps(kCloseFrames);
    EXPECT_EQ(frame.Panel(1).GetState(), CFreeWin::kOpening);
    EXPECT_FALSE(frame.IsPendingOpen());
    EXPECT_EQ(std::string(frame.Panel(1).GetText()), "third");
    EXPECT_EQ(frame.Panel(1).GetQuestionArgument(), 3);
}

TEST_F(FrameWindowsTest, QuestionForAPanelStillClosingIsShownAfterTheClose) {
    PanelFrame frame;
    frame.ShowQuestion("first", 0, true, nullptr);  // panel 1
    // CloseMessage acts on the current panel, so it has to come before the second question makes
    // panel 0 current.
    frame.CloseMessage(false);                      // panel 1 closing
    frame.ShowQuestion("second", 0, true, nullptr); // panel 0
    frame.ShowQuestion("third", 0, false, nullptr); // panel 1 again, still closing
    EXPECT_TRUE(frame.IsPendingOpen());
    frame.Steps(kCloseFrames + 1);
    EXPECT_NE(frame.Panel(1).GetState(), CFreeWin::kClosed);
    EXPECT_EQ(std::string(frame.Panel(1).GetText()), "third");
}

TEST_F(FrameWindowsTest, AnswersAndConfirmationsClosePanels) {
    struct Case {
        const char* name;
        std::uint32_t answer;
        std::uint32_t confirm;
        bool closes;
    };
    const Case cases[] = {
        {"no answer", 0, 0, false}, {"answer 1", 1, 0, false}, {"answer 2", 2, 0, true},
        {"answer 3", 3, 0, true},   {"answer 4", 4, 0, true},  {"confirmed", 0, 3, true},
    };
    // A new frame for each case puts the question on panel 1 every time. Answers 0 and 1 keep it
    // open, 2 and above close it, and a confirm state of 3 closes it even with no answer.
    for (const Case& c : cases) {
        PanelFrame frame;
        frame.ShowQuestion("q", 0, true, nullptr);
        frame.Panel(1).SetChoiceState(c.answer);
        frame.Panel(1).SetAckState(c.confirm);
        frame.Steps(1);
        EXPECT_EQ(frame.Panel(1).GetState() == CFreeWin::kClosing, c.closes) << c.name;
    }

    // System panels belong to no frame, yet a frame's step handles their acknowledgement: it
    // starts the close and resets the state to kNoAck, so one acknowledgement is used once.
    SystemFreeWin(0).Open(true);
    SystemFreeWin(0).SetAckState(CFreeWin::kAcknowledged);
    PanelFrame frame;
    frame.Steps(1);
    EXPECT_EQ(SystemFreeWin(0).GetState(), CFreeWin::kClosing);
    EXPECT_EQ(SystemFreeWin(0).GetAck(), CFreeWin::kNoAck);
}

TEST_F(FrameWindowsTest, QuestionPositionReplacesTheCentreOnlyOnScreen) {
    PanelFrame frame;
    float x, y, w, h;
    frame.ShowQuestion("q", 0, true, nullptr);
    frame.Panel(1).GetFrameRect(&x, &y, &w, &h);
    // The panel's own size is read back, since the centre on the 1920 by 1080 screen depends on
    // it.
    EXPECT_FLOAT_EQ(x, (1920.0f - w) / 2);
    EXPECT_FLOAT_EQ(y, (1080.0f - h) / 2);
    // Each axis is judged alone: x = 100 is on screen and is used, while y = 1080 is already past
    // the last visible row, so y keeps the centre.
    const CFrame::PanelPosition offScreenY{100.0f, 1080.0f};
    frame.ShowQuestion("q", 0, true, &offScreenY);
    frame.Panel(0).GetFrameRect(&x, &y, &w, &h);
    EXPECT_FLOAT_EQ(x, 100.0f);
    EXPECT_FLOAT_EQ(y, (1080.0f - h) / 2);
}

} // namespace
