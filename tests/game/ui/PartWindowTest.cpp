/*
 * Checks how the part window base opens, closes, dims, registers with the running screen and holds
 * the input focus. The fixture installs a table of frame operations that work on one global
 * record, so slots and focus can be read directly. Whether a screen is running depends on the
 * current frame in CMain, which a test sets with Run. Drawing is checked by comparing the draw
 * list's entries with the addresses of the window's own transforms. The frame step is shared state
 * too, and the fixture returns it to 1 around each test.
 */
#include "game/main/Main.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/window/PartWindow.h"
#include "source/system/FrameStep.h"
#include "tests/game/main/ArchiveFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A running screen of its own: slots and a focus pointer behind the window base's
// frame operations.
struct WindowTestScreen {
    std::vector<CUIWindow*> slots;
    CUIWindow* focus = nullptr;
};
WindowTestScreen g_windowScreen;

// The address serves only as a non-null mark for a running screen. The record is not a CFrame, so
// nothing may use the pointer as one; the operations below ignore it and go to the global.
CFrame* WindowTestFrame() { return reinterpret_cast<CFrame*>(&g_windowScreen); }

// The entries are matched by position: add, remove, look up, get focus, set focus.
const UIWindowFrameOps kWindowTestOps = {
    [](CFrame*, CUIWindow* w) {
        // Twenty slots have the indices 0 to 19, and 20 is the answer when they are full. Both
        // returns must be the same unsigned type, or the lambda's return type cannot be deduced.
        if (g_windowScreen.slots.size() == 20) return 20u;
        g_windowScreen.slots.push_back(w);
        return static_cast<std::uint32_t>(g_windowScreen.slots.size() - 1);
    },
    [](CFrame*, CUIWindow* w) { std::erase(g_windowScreen.slots, w); },
    [](const CFrame*, const CUIWindow* w) {
        return std::find(g_windowScreen.slots.begin(), g_windowScreen.slots.end(), w) != g_windowScreen.slots.end();
    },
    [](const CFrame*) { return g_windowScreen.focus; },
    [](CFrame*, CUIWindow* w) { g_windowScreen.focus = w; },
};

// Counts the calls to the four overridable steps. It queues nothing of its own, so entries in the
// draw list come from the base class.
class CountingPartWindow : public CPartWindow {
public:
    int setups = 0, clears = 0, updates = 0, draws = 0;
    void Setup() override { ++setups; }
    void Clear() override { ++clears; }
    void UpdateMain() override { ++updates; }
    void DrawMain() override { ++draws; }
};

class PartWindowTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        list = CPrimDrawList::Create();
        ASSERT_NE(list, nullptr);
        // Installed before a test creates its windows, with the shared record emptied so that no
        // slot or focus is left from an earlier test.
        SetUIWindowFrameOps(&kWindowTestOps);
        g_windowScreen = {};
        SetFrameStep(1);
    }
    void TearDown() override {
        // The frame pointer is cleared before the operations are taken away, so that the mark is
        // not left as the current frame without the table that goes with it.
        CMain::Instance()->SetCurrentFrame(nullptr);
        SetUIWindowFrameOps(nullptr);
        SetFrameStep(1);
        CPrimDrawList::Destroy();
        ArchiveFixture::TearDown();
    }
    // Tests that skip this check the window with no screen running.
    void Run() { CMain::Instance()->SetCurrentFrame(WindowTestFrame()); }
    // Updates until the window leaves its transition; answers the updates taken.
    static std::uint32_t UpdatesUntilSettled(CPartWindow& w, std::vector<std::int32_t>* counters = nullptr) {
        std::uint32_t n = 0;
        // The limit of 100 turns a transition that never ends into a failed count instead of a
        // hang.
        while (w.IsBusy() && n < 100) {
            w.Update();
            ++n;
            if (counters) counters->push_back(w.transitionCounter);
        }
        return n;
    }
    CPrimDrawList* list = nullptr;
};

TEST_F(PartWindowTest, TransitionsLastTheSameTimeAtEveryFrameStep) {
    // Opening lasts 12 frames and closing 8, whatever the step. At step 3, closing needs 8 / 3
    // rounded up, so 3 updates, and the counter stops at 8 instead of reaching 9.
    struct Case {
        std::uint32_t step, openUpdates, closeUpdates;
    } cases[] = {{1, 12, 8}, {2, 6, 4}, {3, 4, 3}};
    for (const Case& c : cases) {
        SetFrameStep(c.step);
        CountingPartWindow w;
        w.Initialize();
        EXPECT_EQ(w.setups, 1);
        w.Open(true, false);
        EXPECT_EQ(UpdatesUntilSettled(w), c.openUpdates) << c.step;
        EXPECT_EQ(w.state, CPartWindow::kOpen);
        std::vector<std::int32_t> counters;
        w.Open(false, false);
        EXPECT_EQ(UpdatesUntilSettled(w, &counters), c.closeUpdates) << c.step;
        EXPECT_EQ(w.state, CPartWindow::kClosed);
        if (c.step == 3) {
            EXPECT_EQ(counters, (std::vector<std::int32_t>{3, 6, 8})) << "clamped to the length";
        }
    }
}

TEST_F(PartWindowTest, OpenRequestsKeepOrRestartTheirTransition) {
    Run();
    CountingPartWindow w;
    w.Initialize();
    w.Open(true, false);
    w.Update();
    w.Update();
    w.Open(true, false);
    // Two updates at step 1 give 2. A repeated open request that restarted the transition would
    // give 0.
    EXPECT_EQ(w.transitionCounter, 2) << "an opening window keeps its counter";
    EXPECT_TRUE(w.IsRegistered());
    w.Open(false, false);
    EXPECT_FALSE(w.IsRegistered()) << "out of the slots at once on close";
    w.Update();
    w.Open(true, false);
    EXPECT_EQ(w.state, CPartWindow::kOpening);
    EXPECT_EQ(w.transitionCounter, 0) << "a closing window opens from the start";

    CountingPartWindow closed;
    closed.Initialize();
    // Closing a window that is already closed still starts a closing transition of 8 frames, but
    // does not put it in the slots.
    closed.Open(false, false);
    EXPECT_EQ(closed.state, CPartWindow::kClosing);
    EXPECT_EQ(closed.transitionLength, 8);
    EXPECT_FALSE(closed.IsRegistered());
}

TEST_F(PartWindowTest, ClosedWindowsQueueNothingAndDimmedOnesQueueBothTransforms) {
    CountingPartWindow w;
    w.SetDim(true, true);
    w.Update();
    w.Draw();
    EXPECT_EQ(list->Count(), 0u) << "not set up";
    w.Initialize();
    w.SetDim(true, true);
    w.Update();
    w.Draw();
    // Neither step ran, before set-up or while closed, although Update and Draw were called in
    // both states.
    EXPECT_EQ(w.updates + w.draws, 0);
    EXPECT_EQ(list->Count(), 0u) << "closed";

    w.Open(true, true);
    w.SetDim(true, true);
    // The default layer differs from the window's own, so the test can tell that entries go to
    // layer 4 and that 1 is put back afterwards.
    list->SetDefaultLayer(1);
    w.layer = 4;
    w.Draw();
    ASSERT_EQ(list->Count(), 2u);
    EXPECT_EQ(list->Entries()[0].first, &w.enterTransform);
    EXPECT_EQ(list->Entries()[0].layer, 4u);
    EXPECT_EQ(list->Entries()[1].first, &w.exitTransform);
    // The window is fully open, so this alpha of about 0.5 comes from the dimming alone.
    EXPECT_FLOAT_EQ(w.enterTransform.alpha, 127.0f / 255.0f);
    EXPECT_EQ(w.exitTransform.enabled, 0u);
    EXPECT_EQ(list->GetDefaultLayer(), 1u) << "the caller's default layer comes back";

    list->ResetAll();
    w.SetDim(false, false);
    // Undimming without the immediate flag takes time. Eight updates are enough to finish it.
    for (int i = 0; i < 8; ++i) w.Update();
    EXPECT_EQ(w.dimState, CPartWindow::kNormal);
    w.Draw();
    EXPECT_EQ(list->Count(), 0u) << "undimmed and settled: drawn untransformed";
}

TEST_F(PartWindowTest, WithoutTheFadeInFlagAFadeIsInvisibleButASlideMoves) {
    CountingPartWindow w;
    w.Initialize();
    w.Open(true, false);
    w.Update();
    w.Draw();
    EXPECT_FLOAT_EQ(w.enterTransform.alpha, 1.0f);
    EXPECT_FLOAT_EQ(w.enterTransform.offset[0], 0.0f);
    // The kind is changed with no update in between, so Draw must work the transforms out anew
    // from the counter, which still stands at 1 of 12.
    w.transitionKind = 2; // entering from the left
    w.Draw();
    EXPECT_LT(w.enterTransform.offset[0], -900.0f);
    EXPECT_FLOAT_EQ(w.enterTransform.alpha, 1.0f);
    w.fadeInTransition = true;
    w.Draw();
    EXPECT_LT(w.enterTransform.alpha, 0.1f);
}

TEST_F(PartWindowTest, FocusFollowsTheRunningScreenAndLeavesWithTheWindow) {
    CountingPartWindow a;
    a.SetInputFocus(true);
    EXPECT_TRUE(a.HasInputFocus()) << "no screen: the window's own record";
    Run();
    // Held by pointer so that the window can be destroyed in the middle of the test.
    auto b = std::make_unique<CountingPartWindow>();
    a.SetInputFocus(true);
    b->SetInputFocus(true);
    EXPECT_FALSE(a.HasInputFocus());
    // The window's own record still says it has the focus, but while a screen runs HasInputFocus
    // goes by the screen's pointer, which now names b.
    EXPECT_TRUE(a.hasFocus);
    EXPECT_TRUE(b->HasInputFocus());
    b->Open(true, true);
    ASSERT_TRUE(b->IsRegistered());
    // The destructor must take the window out of the slots and the focus, or the screen would keep
    // pointers to freed memory.
    b.reset();
    EXPECT_TRUE(g_windowScreen.slots.empty());
    EXPECT_EQ(g_windowScreen.focus, nullptr) << "a destroyed window does not keep the focus";
}

// A part window that keeps the four defaults: set-up and clearing do nothing, and its
// update and draw are the base's transitions alone.
TEST_F(PartWindowTest, AWindowKeepingTheDefaultsAddsNothingOfItsOwn) {
    struct BareWindow : CPartWindow {};
    BareWindow w;
    w.Initialize();
    EXPECT_EQ(w.state, CPartWindow::kClosed);
    w.Open(true, false);
    w.Update();
    w.Draw();
    ASSERT_EQ(list->Count(), 2u) << "opening: the two transforms around no contents";
    EXPECT_EQ(list->Entries()[0].first, &w.enterTransform);
    EXPECT_EQ(list->Entries()[1].first, &w.exitTransform);
    // One of the 12 opening updates was made above, which leaves 11.
    EXPECT_EQ(UpdatesUntilSettled(w), 11u);
    list->ResetAll();
    w.Draw();
    EXPECT_EQ(list->Count(), 0u) << "open and settled: nothing at all";
    w.UpdateInput();
    EXPECT_EQ(w.state, CPartWindow::kOpen);
    EXPECT_TRUE(w.IsSame(&w));
    EXPECT_FALSE(w.IsSame(nullptr));
    w.Terminate();
    EXPECT_EQ(w.state, CPartWindow::kNotSetUp);
}

} // namespace
