// The actor update's notices to the army AIs: queued per job, applied in job order by
// the pre-update, bounded, and safe to fill from two job threads at once.
#include "tests/game/battle/ai/AlgFixture.h"

#include "game/battle/BattleActionWorld.h"
#include "source/system/FrameStep.h"

#include <thread>

namespace {

class AlgNoticesTest : public AlgTest {
protected:
    void SetUp() override {
        AlgTest::SetUp();
        // Actors 0 and 1 are the player side's units 0 and 1, actor 5 the foe in slot 20.
        ArmyWithActor(0, 0, 0);
        ArmyWithActor(1, 1, 0);
        ArmyWithActor(5, 20, 1);
    }
    static SAlgNotice Hit(std::uint32_t attacker, std::uint32_t victim) {
        SAlgNotice n;
        n.kind = SAlgNotice::kAttack;
        n.sourceActor = attacker;
        n.targetActor = victim;
        return n;
    }
};

TEST_F(AlgNoticesTest, QueuedHitsApplyInJobOrderWhateverOrderTheJobsRan) {
    CAlgArmy& victim = *m_ai->GetArmy(20);
    ASSERT_NE(victim.HasFlag(2), m_ai->GetArmy(0)->HasFlag(2));
    // Job 1 finished first, job 0 later: job 0's hit is applied first all the same.
    ASSERT_TRUE(m_ai->m_notices.Push(1, Hit(1, 5)));
    ASSERT_TRUE(m_ai->m_notices.Push(0, Hit(0, 5)));
    EXPECT_FALSE(victim.HasEvent(7));
    EXPECT_EQ(m_ai->m_notices.GetPending(), 2u);
    m_ai->m_notices.Apply();
    EXPECT_TRUE(victim.HasEvent(7));
    EXPECT_EQ(victim.m_eventSources[1], 1u); // the last applied attacker: job 1's
    for (std::uint32_t attacker : {0u, 1u}) {
        EXPECT_TRUE(m_ai->GetArmy(attacker)->HasEvent(14)) << attacker;
        EXPECT_EQ(m_ai->GetArmy(attacker)->m_eventSources[2], 20u) << attacker;
    }
    EXPECT_EQ(m_ai->m_notices.GetPending(), 0u);
    EXPECT_EQ(m_ai->m_notices.GetApplied(), 2u);
    EXPECT_FALSE(m_ai->m_notices.Push(5, Hit(0, 5))); // no such job
}

TEST_F(AlgNoticesTest, TheActionWorldsHitsAndBreakOffsWaitForThePreUpdate) {
    CBattleActionWorld world;
    CAlgArmy& victim = *m_ai->GetArmy(20);
    world.NotifyUnitAttacked(0, 5, true);
    world.NotifyConditionKind18(1, 5);
    world.NotifyUnitAttacked(-1, 5, false); // no unit behind the master: nothing
    EXPECT_EQ(m_ai->m_notices.GetPending(), 3u);
    EXPECT_FALSE(victim.HasEvent(7));
    EXPECT_FALSE(victim.HasEvent(22));
    (void)SetFrameStep(1);
    m_ai->PreUpdate(0.0f);
    EXPECT_EQ(m_ai->m_notices.GetPending(), 0u);
    EXPECT_TRUE(victim.HasEvent(7));
    EXPECT_EQ(victim.m_eventSources[1], 0u);
    EXPECT_TRUE(victim.HasEvent(22));
    EXPECT_EQ(victim.m_eventSources[7], 1u);
}

// From the AI worker's kick to its wait the step thread's actors read the armies as the
// kick left them; the worker (any other thread) and every later read see the records.
TEST_F(AlgNoticesTest, TheStepThreadReadsTheArmiesAsTheWorkersKickLeftThem) {
    CBattleActionWorld world;
    CAlgArmy& army = *m_ai->GetArmy(20);
    army.SetFlags(0x5);
    army.m_orderKind = 2;
    world.FreezeAlgArmies();
    army.SetFlags(0x30); // the worker's rewrite while the step runs
    army.m_orderKind = 7;
    IActionWorld::SAlgArmyView view;
    ASSERT_TRUE(world.GetAlgArmy(20, &view));
    EXPECT_EQ(view.flags, 0x5u);
    EXPECT_EQ(view.commandValue, 2);
    EXPECT_EQ(world.GetArmyOrderState(20), 2);
    EXPECT_FALSE(world.GetAlgArmy(600, &view)); // no such army, frozen or not
    std::uint64_t otherThreadFlags = 0;
    std::thread other([&] {
        IActionWorld::SAlgArmyView live;
        if (world.GetAlgArmy(20, &live)) otherThreadFlags = live.flags;
    });
    other.join();
    EXPECT_EQ(otherThreadFlags, 0x30u);
    world.ThawAlgArmies();
    ASSERT_TRUE(world.GetAlgArmy(20, &view));
    EXPECT_EQ(view.flags, 0x30u);
    EXPECT_EQ(world.GetArmyOrderState(20), 7);
}

TEST_F(AlgNoticesTest, ANodesCueAlertsTheOtherSideAtThePreUpdate) {
    CBattleActionWorld world;
    world.NotifyAiCue(0, 8); // kind 8 needs no perception
    world.NotifyAiCue(0, 9); // no such kind: nothing queued
    EXPECT_EQ(m_ai->m_notices.GetPending(), 1u);
    EXPECT_FALSE(m_ai->GetArmy(20)->HasEvent(8));
    (void)SetFrameStep(1);
    m_ai->PreUpdate(0.0f);
    EXPECT_TRUE(m_ai->GetArmy(20)->HasEvent(8));
    EXPECT_EQ(m_ai->GetArmy(20)->m_eventSources[0], 0u);
    EXPECT_FALSE(m_ai->GetArmy(1)->HasEvent(8));
}

TEST_F(AlgNoticesTest, AFullQueueDropsAndCountsWhileTheOthersStillTakeNotices) {
    for (std::uint32_t i = 0; i < CAlgNoticeQueues::kCapacity; ++i) ASSERT_TRUE(m_ai->m_notices.Push(3, Hit(0, 5)));
    EXPECT_FALSE(m_ai->m_notices.Push(3, Hit(0, 5)));
    EXPECT_FALSE(m_ai->m_notices.Push(3, Hit(0, 5)));
    EXPECT_TRUE(m_ai->m_notices.Push(4, Hit(1, 5)));
    m_ai->m_notices.Apply();
    EXPECT_EQ(m_ai->m_notices.GetApplied(), CAlgNoticeQueues::kCapacity + 1);
    EXPECT_EQ(m_ai->m_notices.GetDropped(), 2u);
    EXPECT_TRUE(m_ai->m_notices.Push(3, Hit(0, 5))); // room again after the join
}

TEST_F(AlgNoticesTest, ARestartForgetsTheNoticesOfTheBattleThatEnded) {
    ASSERT_TRUE(m_ai->m_notices.Push(2, Hit(0, 5)));
    m_ai->ResetBattle();
    EXPECT_EQ(m_ai->m_notices.GetPending(), 0u);
}

// Two job threads fill their own queues at once (the stepping thread's job 0 and the
// worker's job 2); the join applies them in job order.
using AlgNoticesThreaded = AlgNoticesTest;

TEST_F(AlgNoticesThreaded, NoticesOfTwoJobThreadsMeetOnlyAtTheJoin) {
    constexpr std::uint32_t kRounds = 20;
    constexpr std::uint32_t kEach = 200;
    for (std::uint32_t round = 0; round < kRounds; ++round) {
        std::thread worker([this] {
            for (std::uint32_t i = 0; i < kEach; ++i) (void)m_ai->m_notices.Push(2, Hit(1, 5));
        });
        for (std::uint32_t i = 0; i < kEach; ++i) (void)m_ai->m_notices.Push(0, Hit(0, 5));
        worker.join();
        m_ai->m_notices.Apply();
        EXPECT_EQ(m_ai->GetArmy(20)->m_eventSources[1], 1u);
    }
    EXPECT_EQ(m_ai->m_notices.GetApplied(), kRounds * 2u * kEach);
    EXPECT_EQ(m_ai->m_notices.GetDropped(), 0u);
}

} // namespace
