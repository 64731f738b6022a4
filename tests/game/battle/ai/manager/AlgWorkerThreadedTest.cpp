// The AI's two phases on their two threads: the pre-update on this thread, the update
// on the real "ThreadUpdateAlgo" worker, alternating as the battle step runs them, over
// a full field of armies. Each member is written by one phase only.
#include "game/battle/BattleUnitWorker.h"
#include "game/battle/CrowdUnits.h"
#include "source/system/FrameStep.h"
#include "tests/game/battle/ai/AlgFixture.h"

using AlgWorkerThreaded = AlgTest;

TEST_F(AlgWorkerThreaded, ThePhasesAlternateOverAFullFieldForSixHundredSteps) {
    LoadParameterWordsForTest({{{60, 22}, 1500}, {{60, 134}, 50}});
    m_record.distance1 = 20;
    for (std::uint32_t s = 0; s < CAlgManager::kArmyCount; ++s) {
        const float x = 1000.0f + static_cast<float>(s % 40) * 300.0f;
        const float z = 1000.0f + static_cast<float>(s / 40) * 300.0f;
        CAlgArmy& army = Army(s, static_cast<std::int32_t>(s % 2), {x, 0.0f, z, 1.0f});
        army.m_program = &army; // the full per-frame step
    }
    for (std::uint32_t s = 1; s < CAlgManager::kArmyCount; s += 2) m_ai->GetArmy(s)->SetCommandTarget(1, s - 1);
    // 256 crowds, whose movers chase the party on the worker.
    for (std::uint32_t i = 0; i < CAlgManager::kMobCount; ++i) {
        const Vector4 at = {2000.0f + static_cast<float>(i % 16) * 3800.0f, 0.0f, 2000.0f + static_cast<float>(i / 16) * 3800.0f, 1.0f};
        ASSERT_TRUE(SetupCrowdForTest(*m_world->GetMob(i), at, 20, 4));
        m_ai->GetMob(i)->Bind(i);
    }
    CBattleUnitWorker worker;
    ASSERT_TRUE(worker.Start());
    (void)SetFrameStep(2);
    for (std::uint32_t step = 0; step < 600; ++step) {
        m_ai->PreUpdate(2.0f / 60.0f);
        // Alerts between the phases, as the actors' passes send them.
        m_ai->GetArmy(step % CAlgManager::kArmyCount)->OnAlerted((step + 1) % CAlgManager::kArmyCount, 1);
        worker.Kick(2.0f / 60.0f, nullptr);
        worker.Wait();
    }
    worker.Stop();
    EXPECT_EQ(m_ai->GetUpdateStamp(), 1200u);
    EXPECT_EQ(worker.GetRunCount(), 600u);
    std::uint32_t running = 0;
    for (std::uint32_t s = 0; s < CAlgManager::kArmyCount; ++s) running += m_ai->GetArmy(s)->IsRunning() ? 1 : 0;
    EXPECT_EQ(running, CAlgManager::kArmyCount);
    std::uint32_t chasing = 0;
    for (std::uint32_t i = 0; i < CAlgManager::kMobCount; ++i) chasing += m_ai->GetMob(i)->m_command == 1 ? 1 : 0;
    EXPECT_EQ(chasing, CAlgManager::kMobCount);
    (void)SetFrameStep(1);
}
