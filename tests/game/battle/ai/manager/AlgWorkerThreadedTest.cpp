// The AI's two phases on their two threads: the pre-update on this thread, the update
// on the real "ThreadUpdateAlgo" worker, alternating as the battle step runs them, over
// a full field of armies. Each member is written by one phase only.
#include "game/battle/BattleUnitWorker.h"
#include "game/battle/CrowdUnits.h"
#include "source/system/FrameStep.h"
#include "source/system/Random.h"
#include "tests/game/battle/ai/AlgFixture.h"
#include "tools/fixtures/AlgbTrees.h"
#include "tools/fixtures/AlgbWriter.h"

namespace {

class AlgWorkerThreaded : public AlgTest {
protected:
    // Every slot an army of alternating sides, the odd ones commanded onto their even
    // neighbour, each with the program given (itself when null: the per-frame step
    // without a tree), and 256 crowds whose movers chase the party on the worker.
    void FillTheField(const void* program) {
        LoadParameterWordsForTest({{{60, 22}, 1500}, {{60, 134}, 50}});
        m_record.distance1 = 20;
        for (std::uint32_t s = 0; s < CAlgManager::kArmyCount; ++s) {
            const float x = 1000.0f + static_cast<float>(s % 40) * 300.0f;
            const float z = 1000.0f + static_cast<float>(s / 40) * 300.0f;
            CAlgArmy& army = Army(s, static_cast<std::int32_t>(s % 2), {x, 0.0f, z, 1.0f});
            army.m_program = program != nullptr ? program : &army;
        }
        for (std::uint32_t s = 1; s < CAlgManager::kArmyCount; s += 2) m_ai->GetArmy(s)->SetCommandTarget(1, s - 1);
        for (std::uint32_t i = 0; i < CAlgManager::kMobCount; ++i) {
            const Vector4 at = {2000.0f + static_cast<float>(i % 16) * 3800.0f, 0.0f, 2000.0f + static_cast<float>(i / 16) * 3800.0f, 1.0f};
            ASSERT_TRUE(SetupCrowdForTest(*m_world->GetMob(i), at, 20, 4));
            m_ai->GetMob(i)->Bind(i);
        }
    }
    // The field with every army walking the fighter tree.
    void FillTheFieldWithTheFighterTree() {
        fixtures::AlgbWriter tree;
        std::string error;
        ASSERT_TRUE(fixtures::ParseAlgbText(fixtures::kAlgbFighterTree, tree, error)) << error;
        const fixtures::Bytes bytes = tree.Build();
        CAlgBehaviourFile& file = m_ai->m_behaviourFiles[0];
        ASSERT_TRUE(file.LoadImage(CAlgBehaviourFile::kFirstFileId + 1, bytes.data(), bytes.size()));
        FillTheField(&file);
    }
    void RunSteps(CBattleUnitWorker& worker, std::uint32_t steps) {
        for (std::uint32_t step = 0; step < steps; ++step) {
            m_ai->PreUpdate(2.0f / 60.0f);
            // Alerts between the phases, as the actors' passes send them.
            m_ai->GetArmy(step % CAlgManager::kArmyCount)->OnAlerted((step + 1) % CAlgManager::kArmyCount, 1);
            worker.Kick(2.0f / 60.0f, nullptr);
            worker.Wait();
        }
    }
};

} // namespace

TEST_F(AlgWorkerThreaded, ThePhasesAlternateOverAFullFieldForSixHundredSteps) {
    FillTheField(nullptr);
    CBattleUnitWorker worker;
    ASSERT_TRUE(worker.Start());
    (void)SetFrameStep(2);
    RunSteps(worker, 600);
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

TEST_F(AlgWorkerThreaded, EveryArmyWalksItsTreeOnTheWorker) {
    FillTheFieldWithTheFighterTree();
    ASSERT_FALSE(HasFatalFailure());
    CBattleUnitWorker worker;
    ASSERT_TRUE(worker.Start());
    (void)SetFrameStep(2);
    RunSteps(worker, 600);
    worker.Stop();
    // Twenty seconds of battle: every army thought, more than once.
    EXPECT_GE(m_ai->GetThinker().m_thinkCount, 2 * CAlgManager::kArmyCount);
    std::uint32_t inNode = 0;
    for (std::uint32_t s = 0; s < CAlgManager::kArmyCount; ++s) inNode += m_ai->GetArmy(s)->m_programNode != nullptr ? 1 : 0;
    EXPECT_EQ(inNode, CAlgManager::kArmyCount); // a branch for a command and one without
    (void)SetFrameStep(1);
    m_ai->FreeBehaviourFiles();
}

// The step draws beside the worker (the stage's wind does, a few numbers a step): what
// it draws is the shared sequence's next numbers, whatever the worker's thinks drew
// meanwhile, so a battle's frames do not depend on how far the worker got.
TEST_F(AlgWorkerThreaded, WhatTheStepDrawsBesideTheWorkerIsTheSharedSequencesNext) {
    FillTheFieldWithTheFighterTree();
    ASSERT_FALSE(HasFatalFailure());
    CBattleUnitWorker worker;
    ASSERT_TRUE(worker.Start());
    (void)SetFrameStep(2);
    std::uint32_t differing = 0;
    for (std::uint32_t step = 0; step < 300; ++step) {
        m_ai->PreUpdate(2.0f / 60.0f);
        const std::uint32_t start = GetRandomState();
        float drawn[4];
        worker.Kick(2.0f / 60.0f, nullptr);
        for (float& value : drawn) value = RandomFloat(1.0f);
        worker.Wait();
        const std::uint32_t after = GetRandomState();
        SetRandomState(start);
        for (float value : drawn) differing += RandomFloat(1.0f) != value ? 1 : 0;
        differing += GetRandomState() != after ? 1 : 0;
        SetRandomState(after);
    }
    worker.Stop();
    EXPECT_EQ(differing, 0u);
    EXPECT_GE(m_ai->GetThinker().m_thinkCount, CAlgManager::kArmyCount) << "the worker thought";
    (void)SetFrameStep(1);
    m_ai->FreeBehaviourFiles();
}
