// The villagers of a scene without combat: loitering around their centre, frozen while
// the camp screen selects a unit.
#include "game/battle/BattleServices.h"
#include "tests/game/battle/ai/AlgFixture.h"

#include <cmath>

namespace {

class CampSelecting final : public IBattleServices {
public:
    bool GetCampSelectedUnit(std::uint32_t* unitSlot) const override {
        *unitSlot = 0;
        return true;
    }
};

} // namespace

class AlgVillagerTest : public UnitLifeTest {
protected:
    void SetUp() override {
        UnitLifeTest::SetUp();
        // A town: scene type 0, so the manager made before it has no villagers; one made
        // now has them.
        m_town = std::make_unique<CAlgManager>();
        CAlgManager::SetInstance(m_town.get());
        AddType(kTownsman, 100);
    }
    void TearDown() override {
        CAlgManager::SetInstance(nullptr);
        m_town.reset();
        UnitLifeTest::TearDown();
    }
    CAlgVillager& Villager(std::uint32_t slot, Vector4 at) {
        Place(slot, kTownsman, 0, at);
        CAlgVillager& v = *m_town->GetVillager(slot);
        v.BindToUnitSlot(slot);
        EXPECT_TRUE(v.IsActive());
        return v;
    }
    static inline const CUnitKey kTownsman = CUnitKey::Make(30, CUnitKey::kEnemyMonster);
    std::unique_ptr<CAlgManager> m_town;
};

TEST_F(AlgVillagerTest, ATownHasVillagersAndACombatSceneNone) {
    ASSERT_NE(m_town->GetVillager(0), nullptr);
    EXPECT_EQ(m_town->GetVillager(536), nullptr);
    EXPECT_EQ(m_ai->GetVillager(0), nullptr); // made before the scene type was known: combat
    m_town->InitBattle(); // the array left behind is used again
    ASSERT_NE(m_town->GetVillager(5), nullptr);
    EXPECT_EQ(m_town->GetVillager(5)->GetUnitSlot(), 5u);
}

TEST_F(AlgVillagerTest, TheFirstWanderPointComesAfterTheWaitAndStaysInsideTheSquare) {
    LoadParameterWordsForTest({{{60, 207}, 20}, {{60, 206}, 300}, {{60, 202}, 1000}, {{60, 209}, 10}, {{60, 128}, 0}});
    CAlgVillager& v = Villager(10, {5000.0f, 0.0f, 5000.0f, 1.0f});
    EXPECT_GE(v.m_waitTimer, 1.0f); // between a half and one and a half of 2 seconds
    EXPECT_LT(v.m_waitTimer, 3.0f);
    v.SetWanderMode(2);
    EXPECT_EQ(v.m_goalPosition.x, 5000.0f);
    v.SetFacing(1.0f, false);
    v.Think();
    EXPECT_EQ(v.m_targetFacing, 6.2831855f); // waiting: standing still
    v.CountDownTimers(5.0f);
    v.Think();
    const float d = std::hypot(v.m_wanderPoint.x - 5000.0f, v.m_wanderPoint.z - 5000.0f);
    EXPECT_NEAR(d, 300.0f, 0.5f);
    EXPECT_LE(std::fabs(v.m_wanderPoint.x - 5000.0f), 500.0f);
    EXPECT_EQ(v.m_moveSpeed, 0);
    EXPECT_FLOAT_EQ(v.m_walkTimer, 1.0f); // speed 0: the extra time alone, no division by it
    EXPECT_GE(v.m_waitTimer, v.m_walkTimer);
}

TEST_F(AlgVillagerTest, ACircleOfNoSizeSendsTheVillagerStraightToItsCentre) {
    LoadParameterWordsForTest({{{60, 206}, 200}, {{60, 203}, 0}, {{60, 207}, 0}});
    CAlgVillager& v = Villager(11, {5000.0f, 0.0f, 5000.0f, 1.0f});
    v.SetWanderMode(3);
    v.m_goalPosition = {5000.0f, 0.0f, 6000.0f, 1.0f};
    v.m_waitTimer = 0.0f;
    v.Think();
    EXPECT_NEAR(v.m_wanderPoint.x, 5000.0f, 0.01f);
    EXPECT_NEAR(v.m_wanderPoint.z, 5200.0f, 0.01f);
    // A unit that cannot move walks for the extra time alone, never for an infinite one.
    EXPECT_TRUE(std::isfinite(v.m_walkTimer));
}

TEST_F(AlgVillagerTest, WanderModeZeroOnlyRestartsTheThinkTimer) {
    LoadParameterWordsForTest({{{60, 128}, 15}, {{60, 207}, 0}});
    CAlgVillager& v = Villager(12, {5000.0f, 0.0f, 5000.0f, 1.0f});
    v.m_waitTimer = 0.0f;
    v.Think();
    EXPECT_FLOAT_EQ(v.m_thinkTimer, 1.5f);
    EXPECT_EQ(v.m_wanderPoint.x, 0.0f);
    EXPECT_EQ(v.m_targetFacing, 6.2831855f);
}

TEST_F(AlgVillagerTest, TheCampSelectionFreezesEveryVillager) {
    CAlgVillager& v = Villager(13, {5000.0f, 0.0f, 5000.0f, 1.0f});
    v.m_waitTimer = 4.0f;
    CampSelecting camp;
    SetBattleServices(&camp);
    m_town->PreUpdate(1.0f);
    EXPECT_EQ(v.m_waitTimer, 4.0f);
    SetBattleServices(nullptr);
    m_town->PreUpdate(1.0f);
    EXPECT_EQ(v.m_waitTimer, 3.0f);
}

TEST_F(AlgVillagerTest, ASeventhWaypointIsIgnored) {
    CAlgVillager& v = *m_town->GetVillager(14);
    for (std::uint32_t i = 0; i < 7; ++i) v.AddWaypoint({static_cast<float>(i), 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(v.m_waypointCount, 6u);
    EXPECT_EQ(v.GetWaypoint(5).x, 5.0f);
    v.ClearWaypoints();
    EXPECT_EQ(v.m_waypointCount, 0u);
}

TEST_F(AlgVillagerTest, ARestartResetsTheVillagersAndTheBattleEndFreesThem) {
    CAlgVillager& v = Villager(10, {5000.0f, 0.0f, 5000.0f, 1.0f});
    ASSERT_TRUE(v.IsActive());
    m_town->ResetBattle();
    ASSERT_NE(m_town->GetVillager(10), nullptr);
    EXPECT_FALSE(m_town->GetVillager(10)->IsActive());
    EXPECT_EQ(m_town->GetVillager(10)->GetUnitSlot(), 10u);
    m_town->TermBattle();
    EXPECT_EQ(m_town->GetVillager(10), nullptr);
    m_town->TermBattle(); // nothing left to free
    EXPECT_EQ(m_town->GetVillager(0), nullptr);
}
