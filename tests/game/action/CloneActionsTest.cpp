// The clones over their real compositions: the acting clone's return to its start
// node, the trace clone's delay, blinking and life, and the reflection's motion length.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/model/MotionData.h"
#include "game/action/actions/CloneActions.h"
#include "game/action/core/ActorManager.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/model/MotionCartridge.h"
#include "tests/game/action/ActorFixture.h"
#include "tools/fixtures/G2aWriter.h"
#include "tools/fixtures/MotionCartridgeWriter.h"

#include <gtest/gtest.h>

namespace {

using fixtures::MotionCartridgeWriter;

// Creates clone actors from requests, calls their action modules' update steps by hand, and reads
// the result from the status module's state bits. The acting clone and the reflection run on a
// node set, so their tests call LoadNodes before SetNodeSet, and GiveMotion after LoadNodes
// because it writes into node 7's entry. Trace clones need no nodes and are configured through
// SetupTrace. In these tests an actor's end is a state that a step raises, so the order and number
// of steps before each check matter.
class CloneActionsTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        InitActionSystem();
    }
    void TearDown() override {
        // Covers a test that stopped at a failed assertion before destroying its motion; a null
        // pointer means nothing is left to destroy.
        if (m_motion != nullptr) m_motion->Destroy();
        Actors().ClearRequests();
        ActionSystemTest::TearDown();
    }
    // The action module later takes startNode as its current node and startTime as its clock.
    // Trace clones pass -1 because they use no node. Each call allocates a new clone id, so one
    // test can create several clones.
    CVeskDataBase* MakeClone(std::int32_t kind, std::int32_t startNode, float startTime) {
        S_VESK_CREATE_REQUEST request;
        request.kind = kind;
        request.id = Actors().AllocateCloneId();
        request.cloneValueB = startNode;
        request.cloneValueC = startTime;
        return Actors().CreateFromRequest(request);
    }
    // Nodes 0, 5 and 7; node 7 links to 5 and to 0, node 5 to 7.
    void LoadNodes(std::int16_t lengthOfSeven) {
        MotionCartridgeWriter w;
        const std::size_t n0 = w.AddNode({.motionNumber = 0});
        const std::size_t n5 = w.AddNode({.motionNumber = 5});
        const std::size_t n7 = w.AddNode({.motionNumber = 7, .length = lengthOfSeven});
        // The order of these calls fixes the link indices the cases use: node 7's link 0 goes to 5
        // and its link 1 to 0.
        w.AddLink(n7, {.target = 5});
        w.AddLink(n7, {.target = 0});
        w.AddLink(n5, {.target = 7});
        (void)n0;
        m_bytes = w.Build();
        ASSERT_TRUE(m_set.Read(m_bytes.data(), m_bytes.size(), CUnitKey{}));
    }
    // The node must exist in the loaded set, since the entry is dereferenced unchecked.
    const std::uint8_t* LinkOf(std::int32_t node, std::uint32_t i) const {
        return m_set.GetEntryTransition(*m_set.GetMotion(node), i);
    }
    // Gives node 7 a motion of the frame count at the rate.
    void GiveMotion(std::uint16_t frames, float rate) {
        fixtures::G2aMotion motion;
        motion.frameCount = frames;
        const fixtures::Bytes bytes = fixtures::WriteG2a(motion);
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        m_motion = fzgl::CMotionData2::CreateFromStream(&stream, nullptr);
        ASSERT_NE(m_motion, nullptr);
        // The reader refuses a rate of 0; a motion in memory may still hold one.
        m_motion->m_frameRate = rate;
        // The set hands out const entries, hence the cast. The entry gets a bare pointer, and the
        // fixture still destroys the motion.
        const_cast<CVeskMotionEntry*>(m_set.GetMotion(7))->motionA = m_motion;
    }
    static bool Removed(const CVeskDataBase* actor) {
        return actor->GetStatusModule()->TestState(actorstate::kRemoved);
    }
    static bool Hidden(const CVeskDataBase* actor) {
        return actor->GetStatusModule()->TestState(CVeskModuleActionTraceClone::kHiddenSet);
    }

    fixtures::Bytes m_bytes;
    CVeskMotionCartridgeData m_set;
    fzgl::CMotionData2* m_motion = nullptr;
};

TEST_F(CloneActionsTest, AnActingCloneLeavesTheFrameAfterALinkBackToItsStartOrNodeZero) {
    LoadNodes(0);
    struct Case {
        std::int32_t start;
        std::int32_t from;
        std::uint32_t link; // of node `from`
        bool leaves;
    };
    // Node 7's links go to 5 and to 0; node 5's to 7.
    for (const Case c : {Case{5, 7, 0, true}, Case{5, 7, 1, true}, Case{0, 7, 1, true}, Case{7, 5, 0, true},
                         Case{0, 5, 0, false}}) {
        // From node 7 with start 5, both links end the clone: link 0 returns to the start, link 1
        // reaches node 0. With start 0, the link from 5 to 7 reaches neither, so that clone stays.
        CVeskDataBase* clone = MakeClone(25, c.start, 0.0f);
        ASSERT_NE(clone, nullptr);
        auto& action = static_cast<CVeskModuleActionMotNodeClone&>(*clone->GetActionModule());
        action.SetNodeSet(&m_set);
        action.OnSpawned();
        EXPECT_TRUE(action.IsJustSpawned());
        EXPECT_EQ(action.GetCurrentNodeId(), c.start);
        action.StartNodeById(c.from, 0.0f);
        action.TakeLink(LinkOf(c.from, c.link), false);
        action.UpdateNodeState();
        // Leaving takes two steps: UpdateNodeState raises this state, and the removal appears
        // after UpdateEarlyC, which also ends the just-spawned condition.
        EXPECT_EQ(clone->GetStatusModule()->TestState(0x1800000), c.leaves) << c.start << " " << c.from;
        EXPECT_FALSE(Removed(clone));
        action.UpdateEarlyC();
        EXPECT_EQ(Removed(clone), c.leaves) << c.start << " " << c.from;
        EXPECT_FALSE(action.IsJustSpawned());
        // Starts at -1 so that an output left unwritten cannot pass for a clock of 0.
        float value = -1.0f;
        EXPECT_EQ(action.QueryIdD(0, &value), 1);
        EXPECT_EQ(value, action.GetActionTime());
    }
}

TEST_F(CloneActionsTest, ATraceCloneWithADelayShowsAtItsFourthClosingStepAndLeavesAtTheNext) {
    CVeskDataBase* clone = MakeClone(28, -1, 0.0f);
    ASSERT_NE(clone, nullptr);
    auto& trace = static_cast<CVeskModuleActionTraceClone&>(*clone->GetActionModule());
    // Motion 12, clock 8, a delay of 3.5 frames and no life. One frame a step leaves 2.5, 1.5, 0.5
    // and then -0.5, so the fourth step shows the clone.
    trace.SetupTrace(12, 8.0f, 3.5f, 0.0f, true);
    EXPECT_EQ(trace.GetMotionId(), 12);
    EXPECT_EQ(trace.m_actionClock, 8.0f);
    EXPECT_EQ(trace.m_requestFlags & 3u, 1u);
    const bool hidden[] = {true, true, true, false};
    for (const bool h : hidden) {
        EXPECT_TRUE(Hidden(clone));
        // If this step of 2 counted, the delay would run out at the second closing step.
        trace.AdvanceTime(2.0f); // ignored: a trace clone ages a frame an update
        trace.UpdateFromMotion(nullptr);
        EXPECT_EQ(Hidden(clone), h);
        EXPECT_FALSE(Removed(clone));
    }
    trace.UpdateFromMotion(nullptr);
    EXPECT_TRUE(Removed(clone)); // no life count: gone at the next closing step

    // Without a delay or a blink record the clone is visible from setup, and the first closing
    // step removes it.
    CVeskDataBase* plain = MakeClone(28, -1, 0.0f);
    auto& at = static_cast<CVeskModuleActionTraceClone&>(*plain->GetActionModule());
    at.SetupTrace(12, 0.0f, 0.0f, 0.0f, false);
    EXPECT_FALSE(Hidden(plain));
    at.UpdateFromMotion(nullptr);
    EXPECT_TRUE(Removed(plain));
}

TEST_F(CloneActionsTest, ABlinkingTraceCloneShowsOnlyWhereAMultipleOfItsPeriodFalls) {
    std::uint8_t record[8] = {0, 0, 0, 0, 0, 0, 10, 0};
    CVeskDataBase* clone = MakeClone(28, -1, 0.0f);
    auto& trace = static_cast<CVeskModuleActionTraceClone&>(*clone->GetActionModule());
    trace.SetBlinkRecord(record);
    trace.SetupTrace(3, 0.0f, 0.0f, 60.0f, false);
    EXPECT_TRUE(Hidden(clone));
    // Step n of the life runs at elapsed n: shown at 10, 20, ..., 50. The life is
    // spent by the step at 59 (its window [59, 60) holds no multiple), before 60.
    for (int elapsed = 0; elapsed < 60; ++elapsed) {
        trace.UpdateFromMotion(nullptr);
        // Elapsed 0 is also a multiple of 10 but stays hidden, so it needs its own term.
        EXPECT_EQ(Hidden(clone), elapsed == 0 || elapsed % 10 != 0) << elapsed;
    }
    EXPECT_FALSE(Removed(clone));
    EXPECT_EQ(trace.GetLifeTotal(), 0.0f);
    // A life of 60 therefore takes 61 closing steps: 60 to spend it and one to remove the clone.
    trace.UpdateFromMotion(nullptr);
    EXPECT_TRUE(Removed(clone));
}

TEST_F(CloneActionsTest, ABlinkPeriodOfZeroShowsTheCloneAndItsLifeStillEnds) {
    std::uint8_t record[8] = {};
    CVeskDataBase* clone = MakeClone(28, -1, 0.0f);
    auto& trace = static_cast<CVeskModuleActionTraceClone&>(*clone->GetActionModule());
    trace.SetBlinkRecord(record);
    trace.SetupTrace(3, 0.0f, 0.0f, 5.0f, false);
    std::int32_t steps = 0;
    // The bound makes a clone that never ends fail the count below instead of hanging the test.
    while (!Removed(clone) && steps < 100) {
        trace.UpdateFromMotion(nullptr);
        if (!Removed(clone)) {
            EXPECT_FALSE(Hidden(clone)) << steps;
        }
        ++steps;
    }
    EXPECT_EQ(steps, 6); // five frames of life, then the closing step that removes it
}

TEST_F(CloneActionsTest, AReflectionEndsAtItsLengthAndAdvancesAFrameAnUpdate) {
    struct Case {
        std::int16_t lengthOverride;
        std::uint16_t frames;
        float rate;
        float startTime;
        std::int32_t updates; // until removed
    };
    // Override 30 from clock 10: gone at clock 30. 60 frames at 60/s: 58.999285 frames.
    // A rate of 0 gives length 0: gone at once instead of never.
    for (const Case c : {Case{30, 600, 60.0f, 10.0f, 20}, Case{0, 60, 60.0f, 0.0f, 59}, Case{0, 60, 0.0f, 5.0f, 0}}) {
        // The length override is part of the node record, so each case rebuilds the set, and the
        // motion must be attached again afterwards.
        LoadNodes(c.lengthOverride);
        GiveMotion(c.frames, c.rate);
        CVeskDataBase* reflection = MakeClone(31, 7, c.startTime);
        ASSERT_NE(reflection, nullptr);
        auto& action = static_cast<CVeskModuleActionReflectionClone&>(*reflection->GetActionModule());
        action.SetNodeSet(&m_set);
        action.Init();
        EXPECT_EQ(action.GetCurrentNodeId(), 7);
        EXPECT_EQ(action.m_actionClock, c.startTime);
        std::int32_t updates = 0;
        while (updates < 1000) {
            // The end is tested before the clock moves, so a length of 0 counts 0 updates. In the
            // first case the clock goes from 10 to 30 in 20 updates, and the override of 30
            // outranks the motion's 600 frames.
            action.UpdateEarlyC();
            if (Removed(reflection)) break;
            // Asks for two frames, yet the clock moves one; obeying it would end the first case
            // after 10 updates.
            action.AdvanceTime(2.0f);
            action.UpdateFromMotion(nullptr);
            ++updates;
        }
        EXPECT_EQ(updates, c.updates) << c.lengthOverride << " " << c.rate;
        EXPECT_EQ(action.m_actionStep, 1.0f);
        m_motion->Destroy();
        // Cleared so that TearDown does not destroy the same motion twice.
        m_motion = nullptr;
    }
}

} // namespace
