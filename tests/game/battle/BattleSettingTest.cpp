// The battle setting read through the battle environment: its none answers without an
// environment, the set-up's scenario and scene type, the flag word, and the real-time
// updater's battle-time kinds stopping on the environment's flags once bound.
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleSetting.h"
#include "game/action/RealTimeUpdate.h"
#include "source/system/RealTimeUpdater.h"
#include "tests/source/system/EngineSystemFixture.h"

#include <gtest/gtest.h>

namespace {

// Checks that the battle-setting queries answer from the environment last given to
// CBattleEnv::SetInstance, and that the real-time updater, once bound to the setting, obeys the
// same flag word. Each case installs a local environment or none and asks the free functions,
// which look it up at the time of the call. The instance pointer, the updater and its bound test
// are global, so TearDown undoes all three before the base fixture's own teardown.
class BattleSettingTest : public SmallSystemHeapTest {
protected:
    void TearDown() override {
        SetRealTimeBattleSettingTest(nullptr);
        DestroyRealTimeUpdater();
        CBattleEnv::SetInstance(nullptr);
        SmallSystemHeapTest::TearDown();
    }
};

TEST_F(BattleSettingTest, WithoutAnEnvironmentEachAnswerIsItsNoneValue) {
    CBattleEnv::SetInstance(nullptr);
    EXPECT_EQ(GetBattleSettingRecord(), nullptr);
    EXPECT_FALSE(TestBattleSettingFlags(~0ull));
    EXPECT_FALSE(IsBattleSettingInactive());
    EXPECT_EQ(GetCurrentScenarioId(), 0xFFFFFFFFu);
}

TEST_F(BattleSettingTest, TheSetupAndFlagWordAnswer) {
    CBattleEnv env;
    CBattleEnv::SetInstance(&env);
    EXPECT_EQ(GetBattleSettingRecord(), &env.GetSetup());
    EXPECT_EQ(GetCurrentScenarioId(), 0xFFFFFFFFu); // reset: no scenario
    EXPECT_TRUE(IsBattleSettingInactive());         // reset: scene type 0
    env.SetScenarioId(42);
    env.SetScenarioSetupWord(2);
    EXPECT_EQ(GetCurrentScenarioId(), 42u);
    // The record is the environment's own set-up rather than a copy, so the scenario set after the
    // reset shows through it.
    EXPECT_EQ(GetBattleSettingRecord()->scenarioId, 42);
    EXPECT_FALSE(IsBattleSettingInactive());
    env.SetFlags(1ull << 40);
    // One shared bit is enough: bit 0 is clear, yet bit 40 makes the answer true. An empty mask
    // shares none and gives false.
    EXPECT_TRUE(TestBattleSettingFlags(1ull << 40 | 1));
    EXPECT_FALSE(TestBattleSettingFlags(~(1ull << 40)));
    EXPECT_FALSE(TestBattleSettingFlags(0));
}

TEST_F(BattleSettingTest, BillboardScenarios) {
    for (std::uint32_t id = 0; id < 500; ++id) {
        const bool expected = id == 5 || id == 50 || id == 51 || id == 457 || id == 491;
        EXPECT_EQ(IsBillboardScenario(id), expected) << id;
    }
    EXPECT_FALSE(IsBillboardScenario(0xFFFFFFFFu));
}

TEST_F(BattleSettingTest, BoundUpdaterStopsBattleTimeKindsOnTheEnvironmentsFlags) {
    ASSERT_TRUE(CreateRealTimeUpdater());
    // Bound before an environment exists, so the updater has to look the environment up on each
    // update.
    BindRealTimeUpdaterToBattleSetting();
    CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance();
    updater->SetBattleTimeRuns(true);
    CBattleEnv env;
    CBattleEnv::SetInstance(&env);
    SRealTimeTimer kind2, kind3;
    kind2.kind = 2;
    kind3.kind = 3;
    ASSERT_TRUE(StartRealTimeUpdate(&kind2));
    ASSERT_TRUE(StartRealTimeUpdate(&kind3));
    updater->Update(0.5f, 1);
    EXPECT_EQ(kind2.elapsedSeconds, 0.5f);
    EXPECT_EQ(kind3.elapsedSeconds, 0.5f);
    env.SetFlags(1ull << 19); // one of kind 2's stopping flags
    updater->Update(0.5f, 2);
    EXPECT_EQ(kind2.elapsedSeconds, 0.5f);
    EXPECT_EQ(kind3.elapsedSeconds, 1.0f);
    // The new word replaces the old one, so bit 19 is gone: kind 2 runs on from 0.5 to 1.0 while
    // kind 3 stays at 1.0.
    env.SetFlags(1ull << 16); // kind 3's
    updater->Update(0.5f, 3);
    EXPECT_EQ(kind2.elapsedSeconds, 1.0f);
    EXPECT_EQ(kind3.elapsedSeconds, 1.0f);
    CBattleEnv::SetInstance(nullptr); // no environment: no flag counts as set
    updater->Update(0.5f, 4);
    EXPECT_EQ(kind2.elapsedSeconds, 1.5f);
    EXPECT_EQ(kind3.elapsedSeconds, 1.5f);
    // The timers are locals and the updater lives until TearDown, so they are taken out while they
    // still exist.
    StopRealTimeUpdateRaw(&kind2);
    StopRealTimeUpdateRaw(&kind3);
}

} // namespace
