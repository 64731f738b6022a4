// The AI worker stops the battle from its own thread while the stepping thread runs the
// world's steps: the stop waits for the next step, which carries it out on the stepping
// thread, so the two never write the seats or the flags at once.
#include "game/battle/BattleStop.h"
#include "tests/game/battle/UnitLifeFixture.h"

#include <atomic>
#include <thread>

namespace {

using BattleStopThreaded = UnitLifeTest;

TEST_F(BattleStopThreaded, AStopFromTheWorkerIsCarriedOutByTheNextStep) {
    UseCombatScene();
    S_BATTLE_SCENARIO_SETUP setup = m_env.GetSetup();
    setup.started = 1;
    setup.scenarioWord30 = 1;
    m_env.SetScenarioSetupUnchecked(setup);
    CPlayerManager* players = CPlayerManager::GetInstance();
    players->Prepare();
    const CUnitKey key = CUnitKey::Make(3, CUnitKey::kFamilyMember);
    AddType(key, 500);
    (void)Place(0, key, 0);
    MakePlayer(0);
    (void)SetFrameStep(1);
    m_world->Update(); // the stepping thread is this one from now on
    players->GetPlayer(0)->LockTarget(7);

    std::atomic<bool> stepping{true};
    std::atomic<int> asked{0};
    std::thread worker([&] {
        while (stepping.load()) {
            StopBattleForEvent(true);
            asked.fetch_add(1);
            std::this_thread::yield();
        }
    });
    // Enough steps that the worker's calls overlap the seats' and the flags' writes.
    for (int step = 0; step < 200; ++step) {
        m_world->Update();
        m_env.ApplyFlagMasks();
    }
    stepping.store(false);
    worker.join();
    m_world->Update();
    m_env.ApplyFlagMasks();
    EXPECT_GT(asked.load(), 0);
    EXPECT_FALSE(m_world->HasQueuedBattleStop());
    EXPECT_TRUE(m_env.IsBattleFlagSet(8));
    EXPECT_FALSE(players->GetPlayer(0)->HasTarget());
}

} // namespace
