// Frames run by CMain::RunFrame: the order of the frame's operations, the end
// sequence, the switch between inline and threaded stepping on the real
// "FrameStepLoop" thread, and the cancel of background reads at the end of a run.
#include "AppFixture.h"
#include "HeadlessStepping.h"
#include "game/app/Frame.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/ExhibitionManager.h"
#include "game/main/Gameflow.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Logs its slots by number. It ends with `endState` after `endAfter` steps. The step
// numbered `threadedFrom` asks for threaded stepping; the thread's run ends after the
// step numbered `threadedUntil`, and the frame then steps inline again.
class ScriptFrame : public CFrame {
public:
    std::vector<const char*> log;
    std::int32_t endState = kFinished;
    std::uint32_t endAfter = 2;
    std::uint32_t threadedFrom = ~0u;
    std::uint32_t threadedUntil = ~0u;
    bool quitInStep = false;
    bool logging = true;

    std::atomic<std::uint32_t> steps{0};
    std::atomic<int> inStep{0};
    std::atomic<int> maxInStep{0};
    std::atomic<bool> picture{false};
    std::atomic<bool> threaded{false};
    std::atomic<bool> runEnds{false};
    std::atomic<bool> threadRunEnded{false};
    std::atomic<int> threadedSteps{0};
    bool drawingThreaded = false; // main thread only
    int threadedDraws = 0;
    std::uint64_t countAtEnd = 0;

    void Update() override {
        const int n = ++inStep;
        int seen = maxInStep.load();
        while (n > seen && !maxInStep.compare_exchange_weak(seen, n)) {}
        if (IsFrameStepThread()) ++threadedSteps;
        Log("1");
        const std::uint32_t s = ++steps;
        if (quitInStep) CMain::Instance()->SetQuitFlag(1);
        if (s == threadedFrom) threaded = true;
        if (s == threadedUntil) runEnds = true;
        if (s == endAfter) SetEndState(endState);
    }
    void PostUpdate() override {
        Log("2");
        if (IsFrameStepThread()) picture = true;
        --inStep;
    }
    void Draw2D() override {
        Log("3");
        CFrame::Draw2D();
    }
    bool IsFinished() override {
        Log("4");
        return GetEndState() != kRunning || (IsFrameStepThread() && runEnds.exchange(false));
    }
    void Draw() override { Log("5"); }
    std::uint32_t GetClearFlags() override {
        Log("6");
        return 63;
    }
    std::uint32_t GetClearColor() override {
        Log("7");
        return 0xFF000000u;
    }
    float GetClearDepth() override {
        Log("8");
        return 1.0f;
    }
    std::uint32_t GetClearStencil() override {
        Log("9");
        return 0;
    }
    bool StepsInline(bool) override {
        Log("10");
        return !threaded;
    }
    bool IsThreadedStepDone() override { return false; }
    void OnStepThreadExit() override {
        threadRunEnded = true;
        threaded = false;
    }
    bool DrawsWhileThreaded() override {
        Log("13");
        const bool has = picture.exchange(false);
        if (has && drawingThreaded) ++threadedDraws;
        return has;
    }
    // The inline draw's own take: the step just run, however a threaded stretch left the
    // hand-over.
    bool DrawsInline() override {
        Log("14");
        return picture.exchange(false);
    }
    void OnFrameEnd(bool) override { Log("15"); }
    void OnEnterInline() override {
        Log("16");
        drawingThreaded = false;
    }
    void OnEnterThreaded() override {
        Log("17");
        drawingThreaded = true;
    }
    void OnBegin() override { Log("19"); }
    void OnEnd() override {
        Log("20");
        countAtEnd = GetFrameCount();
    }
    void UpdateInput() override { Log("21"); }

private:
    void Log(const char* slot) {
        // Only the main thread's passes are logged: the threaded part is checked by
        // its counters.
        if (logging && !IsFrameStepThread()) {
            log.push_back(slot);
            RenderRecord::Get().Event(slot);
        }
    }
};

class RecordingFlow : public CGameflow {
public:
    void Run() override {}
};

class FrameLoopTest : public FrameRunFixture {
protected:
    std::vector<const char*> events_;
};

std::string Joined(const std::vector<const char*>& items) {
    std::string out;
    for (const char* item : items) {
        if (!out.empty()) out += ' ';
        out += item;
    }
    return out;
}

TEST_F(FrameLoopTest, InlineStepsAndDrawsCallTheSlotsInOrder) {
    ScriptFrame frame;
    RenderRecord::Get().events = &events_;
    EXPECT_EQ(CMain::Instance()->RunFrame(&frame), CFrame::kFinished);
    const std::string expected =
        "19 10 "                        // begin, then the mode
        "21 1 2 3 10 tick 4 "           // first step: input, update, post, 2D, tick, end test
        "10 14 6 7 8 9 scene 5 15 "     // the inline draw
        "21 1 2 3 10 tick 4 "           // second step ends the frame
        "scene tick scene tick scene tick " // the three blank frames of every end
        "20";
    EXPECT_EQ(Joined(events_), expected);
    EXPECT_EQ(frame.GetFrameCount(), 0u); // cleared by the end
    EXPECT_EQ(CMain::Instance()->GetCurrentFrame(), nullptr);
    EXPECT_FALSE(TestCurrentFrameFlags(1, true));
}

TEST_F(FrameLoopTest, CurrentFrameFlagsAreReadOnlyWhileTheFrameRuns) {
    struct FlagFrame : ScriptFrame {
        bool seenAll = false, seenAny = false, seenMissing = true;
        void PostUpdate() override {
            ScriptFrame::PostUpdate();
            SetFlags(0x5, true);
            seenAll = TestCurrentFrameFlags(0x5, false);
            seenAny = TestCurrentFrameFlags(0x6, true);
            seenMissing = TestCurrentFrameFlags(0x6, false);
        }
    } frame;
    frame.endAfter = 1;
    CMain::Instance()->RunFrame(&frame);
    EXPECT_TRUE(frame.seenAll);
    EXPECT_TRUE(frame.seenAny);
    EXPECT_FALSE(frame.seenMissing);
    EXPECT_FALSE(TestCurrentFrameFlags(0x5, false));
}

TEST_F(FrameLoopTest, QuitBeforeTheRunLeavesTheFrameUnbegun) {
    ScriptFrame frame;
    CMain::Instance()->SetQuitFlag(1);
    EXPECT_EQ(CMain::Instance()->RunFrame(&frame), CFrame::kQuit);
    EXPECT_TRUE(frame.log.empty());
    EXPECT_TRUE(RenderRecord::Get().sceneClearFlags.empty());
}

TEST_F(FrameLoopTest, EndSequenceByEndState) {
    struct Case {
        const char* name;
        bool quitInStep;
        std::int32_t endState;
        std::vector<std::uint32_t> clears; // of the end sequence's frames
        std::int32_t nextFlow;
    };
    const Case cases[] = {
        {"finished", false, CFrame::kFinished, {0, 0, 0}, 7},
        // Back to title: three more frames uncleared, then the title.
        {"to title", false, CFrame::kToTitle, {0, 0, 0, 0, 0, 0}, 2},
        // Quit in the step: three black frames after the blank ones, and no next flow.
        {"quit", true, CFrame::kQuit, {0, 0, 0, 63, 63, 63}, -1},
    };
    for (const Case& c : cases) {
        RenderRecord::Get().Clear();
        CMain::Instance()->SetQuitFlag(0);
        RecordingFlow flow;
        flow.SetNextFlow(7);
        CMain::Instance()->SetRunningFlow(&flow);
        ScriptFrame frame;
        frame.endAfter = 1;
        frame.endState = c.quitInStep ? CFrame::kRunning : c.endState;
        frame.quitInStep = c.quitInStep;
        EXPECT_EQ(CMain::Instance()->RunFrame(&frame), c.endState) << c.name;
        EXPECT_EQ(RenderRecord::Get().sceneClearFlags, c.clears) << c.name;
        EXPECT_EQ(flow.GetNextFlow(), c.nextFlow) << c.name;
        CMain::Instance()->SetRunningFlow(nullptr);
    }
}

// A read job that holds the "BackRead" thread until the run's end cancels it.
std::atomic<bool> g_heldJobRunning{false};
std::atomic<std::uint32_t> g_heldJobLastState{0};
void HeldJob() {
    g_heldJobRunning = true;
    while (!CBackReadScheduler::IsCancelled()) YieldShort();
}
void HeldJobTold(std::uint32_t state, std::uint32_t) { g_heldJobLastState = state; }

TEST_F(FrameLoopTest, BackgroundReadsAreCancelledAndIdleWhenTheRunReturns) {
    ASSERT_TRUE(CBackReadScheduler::Initialize());
    struct ReadingFrame : ScriptFrame {
        void OnBegin() override { CBackReadScheduler::AddRequest(HeldJob, HeldJobTold, 1); }
        bool IsFinished() override { return g_heldJobRunning.load(); }
    } frame;
    g_heldJobRunning = false;
    CMain::Instance()->RunFrame(&frame);
    EXPECT_TRUE(g_heldJobRunning.load());
    EXPECT_FALSE(CBackReadScheduler::IsActive());
    EXPECT_EQ(CBackReadScheduler::CountRequests(), 0u);
    EXPECT_EQ(g_heldJobLastState.load(), CBackReadScheduler::kCancelled);
    CBackReadScheduler::Terminate();
}

class ThreadedFrameLoopTest : public FrameLoopTest {
protected:
    void SetUp() override {
        FrameLoopTest::SetUp();
        ASSERT_TRUE(CMain::Instance()->StepThread().Start(&CMain::FrameStepLoop, "FrameStepLoop", 0, 4, 0x20000));
    }
    void TearDown() override {
        CMain::Instance()->StepThread().Stop();
        FrameLoopTest::TearDown();
    }
};

TEST_F(ThreadedFrameLoopTest, SwitchesToTheStepThreadAndBackWithoutOverlap) {
    ResetThreadRoles();
    EXPECT_FALSE(IsFrameStepThread());
    ScriptFrame frame;
    frame.logging = false;
    frame.threadedFrom = 3;
    frame.threadedUntil = 9;
    frame.endAfter = 12;
    EXPECT_EQ(CMain::Instance()->RunFrame(&frame), CFrame::kFinished);
    EXPECT_TRUE(frame.threadRunEnded.load());
    // Steps 4..9 ran on the thread: step 3, which asked for it, ran inline.
    EXPECT_EQ(frame.threadedSteps.load(), 6);
    EXPECT_EQ(frame.steps.load(), 12u);
    EXPECT_EQ(frame.maxInStep.load(), 1);
    EXPECT_FALSE(CMain::Instance()->IsThreadedStepping());
    EXPECT_TRUE(CMain::Instance()->StepThread().IsIdle());
    EXPECT_FALSE(IsFrameStepThread());
}

TEST_F(ThreadedFrameLoopTest, StepThatEndedBeforeTurningThreadedIsNotKicked) {
    // The first step reports the end with state 0 and the frame then asks for the
    // thread: the thread is not kicked, and the main thread waits for slot 11.
    struct EndedFrame : ScriptFrame {
        int polls = 0;
        bool IsFinished() override { return true; }
        bool StepsInline(bool) override { return steps.load() == 0; }
        bool IsThreadedStepDone() override { return ++polls > 3; }
    } frame;
    frame.logging = false;
    EXPECT_EQ(CMain::Instance()->RunFrame(&frame), CFrame::kRunning);
    EXPECT_EQ(frame.steps.load(), 1u);
    EXPECT_EQ(frame.threadedSteps.load(), 0);
    EXPECT_FALSE(CMain::Instance()->IsThreadedStepping());
}

TEST_F(ThreadedFrameLoopTest, FirstTickAfterEachSwitchIsSkipped) {
    ScriptFrame frame;
    frame.logging = false;
    frame.threadedFrom = 2;
    frame.threadedUntil = 5;
    frame.endAfter = 7;
    CMain::Instance()->RunFrame(&frame);
    // Step 1 ticks; step 2 asks for the thread, so it neither ticks inline nor is the
    // draw's business. Of the pictures drawn while threaded the first skips its tick;
    // back inline, step 6 skips and step 7 ticks. The end adds three blank frames.
    ASSERT_GE(frame.threadedDraws, 1);
    const int counted = 1 + (frame.threadedDraws - 1) + 1;
    EXPECT_EQ(frame.countAtEnd, static_cast<std::uint64_t>(counted));
    EXPECT_EQ(RenderRecord::Get().ticks.load(), counted + 3);
}

TEST_F(ThreadedFrameLoopTest, AFixedStepRunDrawsAStepOnlyOnceTheStepHasEnded) {
    // A scripted capture is asked at the end of a step (its input) and taken at the next
    // present: the draw must not present the step before it has ended, or the capture
    // shows the step after it. Each threaded step hands its picture over, wakes the main
    // thread and waits a while at its end check for a draw to take it: a loop that took
    // the picture of a step still running would be seen doing so there.
    struct EndCheckedFrame : ScriptFrame {
        std::atomic<std::uint32_t> ended{0};
        std::atomic<std::uint32_t> polls{0};
        std::atomic<int> takenBeforeTheEnd{0};
        std::atomic<int> taken{0};
        bool IsFinished() override {
            if (IsFrameStepThread()) {
                const std::uint32_t seen = polls.load();
                NoteFrameLoopChange();
                for (int i = 0; i < 50 && polls.load() == seen; ++i) SleepMs(2);
            }
            ended = steps.load();
            return ScriptFrame::IsFinished();
        }
        bool DrawsWhileThreaded() override {
            ++polls;
            const bool has = ScriptFrame::DrawsWhileThreaded();
            if (has && drawingThreaded) {
                ++taken;
                if (ended.load() != steps.load()) ++takenBeforeTheEnd;
            }
            return has;
        }
        // Each step is drawn before the next one starts, as the battle's are.
        bool HoldsUndrawnStep() override { return picture.load(); }
    };
    const HeadlessStepping headless;
    EndCheckedFrame frame;
    frame.logging = false;
    frame.threadedFrom = 2;
    frame.threadedUntil = 6;
    frame.endAfter = 8;
    EXPECT_EQ(CMain::Instance()->RunFrame(&frame), CFrame::kFinished);
    EXPECT_EQ(frame.takenBeforeTheEnd.load(), 0);
    // Steps 3..6 ran on the thread: 3..5 were each drawn once they had ended (6 ends the
    // thread's run, and its picture may be drawn after it, inline).
    EXPECT_GE(frame.taken.load(), 3);
}

// With a draw interval, a fixed-step run draws the first threaded step and every fourth
// after it, the same steps whether the draw or the step is the slower side: the pictures
// taken follow the step count alone.
TEST_F(ThreadedFrameLoopTest, AFixedStepRunWithADrawIntervalDrawsTheSameStepsHoweverSlowEitherSide) {
    struct IntervalFrame : ScriptFrame {
        std::vector<std::uint32_t> drawnSteps; // main thread only
        int slowDrawMs = 0;
        int slowStepMs = 0;
        void PostUpdate() override {
            if (slowStepMs > 0 && IsFrameStepThread()) SleepMs(slowStepMs);
            ScriptFrame::PostUpdate();
        }
        void Draw() override {
            if (slowDrawMs > 0 && drawingThreaded) SleepMs(slowDrawMs);
        }
        bool DrawsWhileThreaded() override {
            const bool has = ScriptFrame::DrawsWhileThreaded();
            if (has && drawingThreaded) {
                drawnSteps.push_back(steps.load());
                spans.push_back(GetDrawnStepSpan());
            }
            return has;
        }
        std::vector<std::uint32_t> spans; // main thread only
    };
    const HeadlessStepping headless;
    CMain::Instance()->SetFixedStepDrawInterval(4);
    const std::vector<std::uint32_t> expected = {3, 7, 11};
    // Each picture stands for the steps since the one before it (the stretch's first
    // for its own step alone).
    const std::vector<std::uint32_t> spans = {1, 4, 4};
    for (const int side : {0, 1}) {
        IntervalFrame frame;
        frame.logging = false;
        frame.threadedFrom = 2;
        frame.threadedUntil = 14;
        frame.endAfter = 16;
        (side == 0 ? frame.slowDrawMs : frame.slowStepMs) = 6;
        EXPECT_EQ(CMain::Instance()->RunFrame(&frame), CFrame::kFinished);
        EXPECT_EQ(frame.drawnSteps, expected) << (side == 0 ? "a slow draw" : "a slow step");
        EXPECT_EQ(frame.spans, spans) << (side == 0 ? "a slow draw" : "a slow step");
    }
    CMain::Instance()->SetFixedStepDrawInterval(1);
    SetDrawnStepSpan(0);
}

// Inline steps follow the same draw interval: the first step and every fourth after it
// are drawn, each standing for the steps since the last drawn one. Every step is drawn
// at an interval of 1, standing for the frame step alone.
TEST_F(FrameLoopTest, AFixedStepRunWithADrawIntervalDrawsEveryFourthInlineStep) {
    struct InlineFrame : ScriptFrame {
        std::vector<std::uint32_t> drawnSteps;
        std::vector<std::uint32_t> spans;
        void Draw() override {
            drawnSteps.push_back(steps.load());
            spans.push_back(GetDrawnStepSpan());
        }
    };
    const HeadlessStepping headless;
    for (const std::uint32_t interval : {4u, 1u}) {
        CMain::Instance()->SetFixedStepDrawInterval(interval);
        InlineFrame frame;
        frame.logging = false;
        frame.endAfter = 10;
        EXPECT_EQ(CMain::Instance()->RunFrame(&frame), CFrame::kFinished);
        if (interval == 4) {
            EXPECT_EQ(frame.drawnSteps, (std::vector<std::uint32_t>{1, 5, 9}));
            EXPECT_EQ(frame.spans, (std::vector<std::uint32_t>{1, 4, 4}));
        } else {
            EXPECT_EQ(frame.drawnSteps, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
            EXPECT_EQ(frame.spans, std::vector<std::uint32_t>(9, 0u));
        }
    }
    SetDrawnStepSpan(0);
}

// A showcase that becomes active in an inline stretch starts the count again: the step it
// begins at is drawn and every fourth after it, so its drawn steps count from its own start
// however far into the menu a loader's pace put it.
TEST_F(FrameLoopTest, AShowcaseBegunInAnInlineStretchCountsItsDrawnStepsFromItsStart) {
    struct ShowcaseFrame : ScriptFrame {
        std::vector<std::uint32_t> drawnSteps;
        void Update() override {
            ScriptFrame::Update();
            if (steps.load() == 6) CExhibitionManager::GetInstance()->SetMode(1);
        }
        void Draw() override { drawnSteps.push_back(steps.load()); }
    };
    const HeadlessStepping headless;
    ASSERT_TRUE(CExhibitionManager::Create());
    CExhibitionManager::GetInstance()->SetMode(3);
    CMain::Instance()->SetFixedStepDrawInterval(4);
    ShowcaseFrame frame;
    frame.logging = false;
    frame.endAfter = 12;
    EXPECT_EQ(CMain::Instance()->RunFrame(&frame), CFrame::kFinished);
    EXPECT_EQ(frame.drawnSteps, (std::vector<std::uint32_t>{1, 5, 6, 10}));
    CMain::Instance()->SetFixedStepDrawInterval(1);
    CExhibitionManager::Destroy();
    SetDrawnStepSpan(0);
}

} // namespace
