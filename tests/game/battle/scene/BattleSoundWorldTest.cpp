// The battle's sound world answers the stage's questions from the stage's accessors once
// the battle's step runs, so that the ambience follows the cells, the time of day and
// the weather; before that (the stage still loading) it answers "none".
#include "engine/core/SafeMemoryAllocator.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/scene/BattleSoundWorld.h"
#include "game/stage/StageAccessors.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageEnvSystem.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/fixtures/StageAreaWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class BattleSoundWorldTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        m_heap.Initialize(m_memory.data(), m_memory.size(), 4, 4, 20);
        // Column 0 code 5 (sound 269), column 1 code 12 (none); one point of kind 2.
        fixtures::StageAreaWriter w;
        w.Size(2, 2);
        fixtures::StageAreaWriter::SCell a, b;
        a.soundKind = 5;
        b.soundKind = 12;
        w.Cells(0, 0, 0, 1, a).Cells(1, 0, 1, 1, b).SoundPoint(1, 1, 2);
        const fixtures::Bytes package = w.Build();
        CStageAreaData* area = CreateStageAreaData();
        ASSERT_TRUE(area->Setup(&m_heap));
        ASSERT_TRUE(area->LoadPackage(3, package.data(), package.size()));
        ASSERT_TRUE(CreateStageEnvSystem());
        GetStageEnvSystem()->SetArea(area);
    }
    void TearDown() override {
        EndBattleSceneSound();
        DestroyStageEnvSystem();
        DestroyStageAreaData();
        ArchiveFixture::TearDown();
    }
    std::vector<std::uint8_t> m_memory = std::vector<std::uint8_t>(4u << 20);
    fzgl::CSafeMemoryAllocator m_heap;
    CBattleSoundWorld m_world;
};

TEST_F(BattleSoundWorldTest, StageAnswersFollowTheAccessorsOnceTheStepRuns) {
    SetStageTimeOfDay(1);
    SetStageWeather(1);
    std::uint8_t main = 0, neighbours[4] = {};
    // The stage may still be loading: none.
    EXPECT_FALSE(m_world.GetFieldAreaCodes(0, 0, &main, neighbours));
    EXPECT_EQ(main, 255);
    EXPECT_EQ(m_world.GetStageTimeOfDay(), 0xFFFFFFFFu);
    EXPECT_FALSE(m_world.IsStageWeatherHolding());
    EXPECT_EQ(m_world.GetSoundPointCount(), 0u);
    StepBattleSceneSound();
    ASSERT_TRUE(m_world.GetFieldAreaCodes(0, 1, &main, neighbours));
    EXPECT_EQ(main, 5);
    EXPECT_EQ(neighbours[0], 0) << "the layer bytes are zero: code 0";
    ASSERT_TRUE(m_world.GetFieldAreaCodes(1, 0, &main, neighbours));
    EXPECT_EQ(main, 255) << "code 12 has no sound";
    EXPECT_EQ(m_world.GetStageTimeOfDay(), 1u);
    EXPECT_TRUE(m_world.IsStageWeatherHolding());
    SetStageWeather(0);
    EXPECT_FALSE(m_world.IsStageWeatherHolding());
    ASSERT_EQ(m_world.GetSoundPointCount(), 1u);
    std::uint32_t id = 0;
    Vector4 at{};
    ASSERT_TRUE(m_world.GetSoundPoint(0, &id, &at));
    EXPECT_EQ(id, 292u);
    EXPECT_EQ(at.x, 750.0f);
    EXPECT_FALSE(m_world.GetSoundPoint(1, &id, &at));
    // No player in play: no point near one.
    float distance = 0.0f;
    EXPECT_FALSE(m_world.GetNearSoundPoint(0, 0, &id, &at, &distance));
}

TEST_F(BattleSoundWorldTest, APlayersActorIsTheActorIndexItsRecordKeeps) {
    CPlayerManager::Create();
    CPlayerManager::GetInstance()->SetPlayer(0, 0, 7);
    CPlayerManager::GetInstance()->SetPlayer(1, 1, 316);
    EXPECT_EQ(m_world.GetPlayerActor(0), -1) << "not before the battle's step";
    StepBattleSceneSound();
    EXPECT_EQ(m_world.GetPlayerActor(0), 7);
    EXPECT_EQ(m_world.GetPlayerActor(1), -1) << "316: no actor";
    EXPECT_EQ(m_world.GetPlayerActor(2), -1);
    CPlayerManager::Destroy();
}

} // namespace
