// The start of a motion-node actor's frame: the mark word's withdraw, check, rebind,
// hide and show, the once-a-second readiness poll, and defeat from detection to its
// timer's end.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionServices.h"
#include "source/system/FrameStep.h"
#include "tests/game/action/MotionNodeFrameFixture.h"

#include <memory>

namespace {

using fixtures::MotionCartridgeWriter;

constexpr std::int32_t kReadySetId = 3000;

// A unit whose motion set is the test's, counting how often it is asked.
class ReadinessStatus : public CVeskModuleStatusUnitCommon {
public:
    std::int32_t GetMotionSetId() const override {
        ++asked;
        return kReadySetId;
    }
    mutable std::uint32_t asked = 0;
};

class MotionNodeReadinessTest : public MotionNodeFrameTest {
protected:
    void SetUp() override {
        MotionNodeFrameTest::SetUp();
        ResetTimeState();
        MotionCartridgeWriter w;
        w.AddNodeRecord(FrameNodeRecord({.motionNumber = 0}));
        w.AddNodeRecord(FrameNodeRecord({.motionNumber = 2, .category = 2}));
        Load(w);
        m_ready.SetIdentity(nullptr, 0, 5, 0);
        m_ctl.m_status = &m_ready;
    }
    void TearDown() override {
        GetMotionCartridgeList().Release(kReadySetId);
        ResetTimeState();
        MotionNodeFrameTest::TearDown();
    }
    void Mark(std::uint16_t bits) { Actors().SetMarkBits(5, bits); }

    ReadinessStatus m_ready;
};

TEST_F(MotionNodeReadinessTest, TheMarkWordIsServedBitByBit) {
    GetMotionCartridgeList().Add(&m_set, kReadySetId);
    Enter(0, 4.0f, 1.0f);
    // Withdraw: the node state goes, the unit is logged and its resources marked gone.
    Mark(1);
    m_ctl.BeginFrame();
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), -1);
    EXPECT_EQ(m_ctl.GetNodeSet(), nullptr);
    EXPECT_TRUE(m_ready.TestState(0x75880));
    EXPECT_EQ(GetActionSystem()->m_pairs.GetReleaseCount(0), 1u);
    EXPECT_EQ(Actors().GetMarkWord(5), 0);

    // Check, off the once-a-second frame: nothing yet; on it: bound and restarted.
    EndFrameTimeState();
    Mark(2);
    m_ctl.BeginFrame();
    EXPECT_TRUE(m_ready.TestState(FrameBit(18)));
    ResetTimeState();
    Mark(2);
    m_ctl.BeginFrame();
    EXPECT_FALSE(m_ready.TestState(FrameBit(18) | FrameBit(17) | FrameBit(11)));
    EXPECT_EQ(m_ctl.GetNodeSet(), &m_set);
    EXPECT_TRUE(Request(30));

    // Hide, then show again with the set loaded.
    Mark(0x10);
    m_ctl.BeginFrame();
    EXPECT_EQ(m_ready.GetState() & 0x35080, 0x35080u);
    EXPECT_EQ(GetActionSystem()->m_pairs.GetReleaseCount(0), 2u);
    Mark(0x20);
    m_ctl.BeginFrame();
    EXPECT_EQ(m_ready.GetState() & 0x35080, 0u);

    // Show with the set gone: the resources are marked unavailable.
    GetMotionCartridgeList().Release(kReadySetId);
    Mark(0x20);
    m_ctl.BeginFrame();
    EXPECT_EQ(m_ready.GetState() & 0x75880, 0x75880u);

    // Rebind: the node state is cleared and the (missing) set looked for again.
    m_ready.ClearState(FrameBit(18));
    m_ctl.SetNodeSet(&m_set);
    Mark(4);
    m_ctl.BeginFrame();
    EXPECT_EQ(m_ctl.GetNodeSet(), nullptr);
}

TEST_F(MotionNodeReadinessTest, ANotReadyUnitPollsOncePerSecondAtEveryRate) {
    m_ready.SetState(FrameBit(18));
    for (const std::uint32_t step : {1u, 3u}) {
        SetFrameStep(step);
        ResetTimeState();
        m_ready.asked = 0;
        for (int frame = 0; frame < 120; ++frame) {
            m_ctl.BeginFrame();
            EndFrameTimeState();
        }
        // 60 Hz: frames 0 and 60; 20 Hz: frames 0-2 and 60-62 of the count.
        EXPECT_EQ(m_ready.asked, step == 1 ? 2u : 6u) << step;
    }
    SetFrameStep(1);
}

// A unit made while its resources were there carries no waiting mark: its first frame
// binds the set, and one whose set is not published yet waits as a not-ready unit
// until the poll finds it.
TEST_F(MotionNodeReadinessTest, AUnitMadeReadyBindsOnItsFirstFrameOrWaitsForItsSet) {
    GetMotionCartridgeList().Add(&m_set, kReadySetId);
    m_ctl.SetNodeSet(nullptr);
    m_ctl.BeginFrame();
    EXPECT_EQ(m_ctl.GetNodeSet(), &m_set);
    EXPECT_TRUE(Request(30));
    EXPECT_FALSE(m_ready.TestState(0x75880));

    GetMotionCartridgeList().Release(kReadySetId);
    m_ctl.SetNodeSet(nullptr);
    m_ctl.m_requestFlags = 0;
    EndFrameTimeState(); // off the once-a-second frame
    m_ctl.BeginFrame();
    EXPECT_EQ(m_ready.GetState() & 0x75880, 0x75880u);
    EXPECT_EQ(m_ctl.GetNodeSet(), nullptr);
    GetMotionCartridgeList().Add(&m_set, kReadySetId);
    m_ctl.BeginFrame(); // still off the poll: it waits
    EXPECT_EQ(m_ctl.GetNodeSet(), nullptr);
    ResetTimeState();
    m_ctl.BeginFrame();
    EXPECT_EQ(m_ctl.GetNodeSet(), &m_set);
    EXPECT_FALSE(m_ready.TestState(FrameBit(18)));
}

TEST_F(MotionNodeReadinessTest, DefeatWaitsForACategory2NodeOrStateBit28) {
    m_world.hp = 0;
    Enter(0, 0.0f, 1.0f);
    m_ctl.UpdateEarlyA();
    EXPECT_FALSE(m_ready.TestState(FrameBit(10)));
    m_ctl.m_stateFlags |= FrameBit(28);
    m_ctl.UpdateEarlyA();
    EXPECT_TRUE(m_ready.TestState(FrameBit(10)));

    m_ready.ClearState(FrameBit(10));
    m_ctl.m_stateFlags = 0;
    Enter(2, 0.0f, 1.0f);
    m_world.mayDefeat = true;
    m_ctl.UpdateEarlyA();
    EXPECT_TRUE(m_ready.TestState(FrameBit(10)));
    EXPECT_TRUE(m_ready.TestState(FrameBit(35))); // reported to the battle
    EXPECT_EQ(m_world.defeatReports, 1u);
}

TEST_F(MotionNodeReadinessTest, TheArmyHoldKeepsTheUnitUndefeatedUntilReleased) {
    m_world.hp = 0;
    Enter(2, 0.0f, 1.0f);
    m_world.armyFlags[5] = FrameBit(22) | FrameBit(23);
    for (int frame = 0; frame < 3; ++frame) {
        m_ctl.UpdateEarlyA();
        EXPECT_TRUE(m_ready.TestState(FrameBit(35)));
        EXPECT_FALSE(m_ready.TestState(FrameBit(10)));
    }
    m_world.armyFlags[5] = FrameBit(23);
    m_ctl.UpdateEarlyA();
    EXPECT_FALSE(m_ready.TestState(FrameBit(35)));
    EXPECT_TRUE(m_ready.TestState(FrameBit(10) | FrameBit(36)));
    for (std::uint32_t timer : {8u, 9u, 10u}) EXPECT_EQ(m_ctl.GetWorkingTimer(timer), 0.0f) << timer;
}

TEST_F(MotionNodeReadinessTest, EachDefeatKindRunsItsOwnTimer) {
    SetCommonWord(209, 500); // 30 frames
    SetCommonWord(204, 1000);
    struct Case {
        std::int32_t entryClass;
        std::uint32_t timer;
        float frames;
    };
    // Entry class 0 is defeat kind 1, class 1 kind 2, class 2 kind 3.
    for (const Case c : {Case{0, 9, 30.0f}, Case{1, 8, 60.0f}, Case{2, 10, 20.0f * GetFrameRate()}}) {
        m_world.entryClass = c.entryClass;
        m_ctl.SetWorkingTimer(8, 0.0f);
        m_ctl.SetWorkingTimer(9, 0.0f);
        m_ctl.SetWorkingTimer(10, 0.0f);
        m_ctl.m_requestFlags = 0;
        m_ready.ClearState(FrameBit(10));
        m_ctl.StartDefeat();
        EXPECT_TRUE(m_ready.TestState(FrameBit(10)));
        EXPECT_EQ(m_ctl.GetWorkingTimer(c.timer), c.frames) << c.entryClass;
        EXPECT_FALSE(m_ctl.IsDefeatFinished()) << c.entryClass;
        if (c.entryClass == 2) {
            m_ctl.m_requestFlags |= FrameBit(58); // event kind 48 ends it at once
            EXPECT_TRUE(m_ctl.IsDefeatFinished());
        }
        m_ctl.SetWorkingTimer(c.timer, 0.0f);
        EXPECT_TRUE(m_ctl.IsDefeatFinished()) << c.entryClass;
    }
}

TEST_F(MotionNodeReadinessTest, The61stWithdrawalOfAJobIsNotLogged) {
    std::vector<std::unique_ptr<ReadinessStatus>> statuses;
    std::vector<std::unique_ptr<CVeskModuleActionMotNode>> controllers;
    for (std::int32_t id = 0; id < 61; ++id) {
        statuses.push_back(std::make_unique<ReadinessStatus>());
        statuses.back()->SetIdentity(nullptr, 0, id, 0);
        statuses.back()->SetJobIndex(2);
        controllers.push_back(std::make_unique<CVeskModuleActionMotNode>());
        controllers.back()->m_status = statuses.back().get();
        Actors().SetMarkBits(id, 1);
    }
    for (auto& controller : controllers) controller->BeginFrame();
    EXPECT_EQ(GetActionSystem()->m_pairs.GetReleaseCount(2), 60u);
    for (auto& status : statuses) EXPECT_TRUE(status->TestState(0x75880)); // all withdrawn all the same
}

} // namespace
