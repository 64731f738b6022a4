// Actor assignment: the ring's order, the reserve against the fixed slots, the spawn
// search from the start through the rings to the area's cells, the unit's AI bound to
// the actor and let go of it, and a detached unit walking off unusable ground.
#include "game/battle/BattleServices.h"
#include "game/battle/ChangeUnitCtrl.h"
#include "game/battle/FieldGrid.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "tests/game/battle/UnitLifeFixture.h"

namespace {

class ChangeUnitCtrlTest : public UnitLifeTest {
protected:
    void SetUp() override {
        UnitLifeTest::SetUp();
        ASSERT_NE(CChangeUnitCtrl::GetInstance(), nullptr);
        AddType(kChangeEnemy, 100);
    }
    CChangeUnitCtrl& Ctrl() { return *CChangeUnitCtrl::GetInstance(); }
    static constexpr CUnitKey kChangeEnemy = {101, CUnitKey::kEnemyMonster, 0xFF};
};

TEST_F(ChangeUnitCtrlTest, TheRingGivesTheOldestFreeIndexAndKeepsTheFixedOnesOut) {
    EXPECT_EQ(Ctrl().GetFreeCount(), 300u);
    EXPECT_EQ(Ctrl().PopActorIndex(), 0u);
    EXPECT_EQ(Ctrl().PopActorIndex(), 1u);
    Ctrl().PushActorIndex(0); // back at the end
    for (std::uint32_t i = 2; i < 300; ++i) ASSERT_EQ(Ctrl().PopActorIndex(), i);
    EXPECT_EQ(Ctrl().PopActorIndex(), 0u);
    EXPECT_EQ(Ctrl().PopActorIndex(), 316u); // empty
    EXPECT_TRUE(Ctrl().IsActorPoolExhausted());
    Ctrl().PushActorIndex(305); // a fixed index never enters the ring
    EXPECT_EQ(Ctrl().GetFreeCount(), 0u);
}

TEST_F(ChangeUnitCtrlTest, TheReserveHoldsBack158IndicesButNotTheFixedSlots) {
    Place(100, kChangeEnemy, 1);
    Place(520, kChangeEnemy, 1);
    m_world->GetArmy(100).SetActorId(-1);
    m_world->GetArmy(520).SetActorId(-1);
    for (std::uint32_t i = 0; i < 300 - 158; ++i) (void)Ctrl().PopActorIndex();
    m_env.SetActorReserve(true);
    EXPECT_TRUE(Ctrl().IsActorPoolExhausted());
    bool failed = true;
    EXPECT_EQ(Ctrl().AttachActorToUnitSlot(100, {1000.0f, 0.0f, 1000.0f, 1.0f}, 0.0f, &failed), 316u);
    EXPECT_FALSE(failed); // the pool, not the search
    // Fewer than 158 free: none usable, never a wrapped count.
    (void)Ctrl().PopActorIndex();
    EXPECT_EQ(Ctrl().AttachActorToUnitSlot(100, {1000.0f, 0.0f, 1000.0f, 1.0f}, 0.0f, &failed), 316u);
    EXPECT_EQ(Ctrl().GetFreeCount(), 157u);
    EXPECT_EQ(Ctrl().AttachActorToUnitSlot(536, {}, 0.0f, &failed), 316u);
    // A player whose record names no unit gets nothing, and no index leaves the ring.
    CPlayerManager::GetInstance()->SetPlayer(0, 0, 316);
    CPlayerManager::GetInstance()->SetPlayerArmies(0, 536, 536);
    Ctrl().AttachActorForPlayer(0);
    EXPECT_EQ(Ctrl().GetFreeCount(), 157u);
    EXPECT_EQ(CPlayerManager::GetInstance()->GetPlayerUnitId(0), 316u);
}

// Ground the stage marks unusable (30000) west of x 1000.
class WestIsOffGround final : public IBattleServices {
public:
    float GetAreaCellValue(float x, float) const override { return x < 1000.0f ? 30000.0f : 0.0f; }
};

TEST_F(ChangeUnitCtrlTest, ABlockedStartTriesTheRingsThenTheNearestCellsAndTheActorComesBack) {
    // Area 1 everywhere but cells (2..4, 2..4), which are area 2, closed.
    SFieldTables field = m_world->GetFieldTables();
    for (std::uint32_t x = 0; x < field::kCells; ++x)
        for (std::uint32_t z = 0; z < field::kCells; ++z)
            field.cells[FieldRecordIndex(x, z)].bytes[1] = (x >= 2 && x <= 4 && z >= 2 && z <= 4) ? 2 : 1;
    for (std::uint32_t a : {1u, 2u}) {
        field.areas[a].state = 0;
        field.areas[a].kind = 1;
        field.areas[a].mark = a == 2 ? 3 : 0;
    }
    // Area 1's cells in list order: (0, 0), (5, 3), (1, 3).
    static const std::uint16_t kCellsOfArea1[3] = {0, 3 * 128 + 5, 3 * 128 + 1};
    field.areas[1].entries = kCellsOfArea1;
    field.areas[1].entryCount = 3;
    CArmy& unit = Place(100, kChangeEnemy, 1, {1750.0f, 0.0f, 1750.0f, 1.0f});
    unit.SetAreaIndex(1);
    unit.SetActorId(-1);
    bool failed = true;
    const std::uint32_t index = Ctrl().AttachActorToUnitSlot(100, {1750.0f, 0.0f, 1750.0f, 1.0f}, 0.0f, &failed);
    ASSERT_EQ(index, 0u);
    EXPECT_FALSE(failed);
    // (5, 3) and (1, 3) are both two cells away: the list's order decides.
    EXPECT_EQ(unit.GetPosition().x, 2750.0f);
    EXPECT_EQ(unit.GetPosition().z, 1750.0f);
    EXPECT_EQ(unit.GetActorId(), 0);
    EXPECT_EQ(m_world->GetActorArmySlot(0), 100u);
    // The unit's AI now steers the actor (its thinks go to the actor's input).
    const CAlgArmy& ai = *m_ai->GetArmy(100);
    EXPECT_TRUE(ai.HasActor());
    EXPECT_EQ(ai.m_actorIndex, 0u);
    // A second attach keeps the unit's actor; the ring gives nothing more.
    EXPECT_EQ(Ctrl().AttachActorToUnitSlot(100, unit.GetPosition(), 0.0f, &failed), 0u);
    EXPECT_EQ(Ctrl().GetFreeCount(), 299u);
    // The reserve leaves slot 520 its own index.
    m_env.SetActorReserve(true);
    CArmy& fixed = Place(520, kChangeEnemy, 1, {3250.0f, 0.0f, 250.0f, 1.0f});
    fixed.SetAreaIndex(1);
    fixed.SetActorId(-1);
    EXPECT_EQ(Ctrl().AttachActorToUnitSlot(520, fixed.GetPosition(), 0.0f, &failed), 300u);
    m_env.SetActorReserve(false);

    // Detached on unusable ground, the unit walks off it; its index goes to the back.
    WestIsOffGround stage;
    SetBattleServices(&stage);
    unit.ApplyMove({500.0f, 0.0f, 250.0f, 1.0f});
    Ctrl().DetachActor(0);
    SetBattleServices(nullptr);
    EXPECT_EQ(unit.GetActorId(), -1);
    EXPECT_FALSE(ai.HasActor());
    EXPECT_TRUE(unit.IsActive());
    EXPECT_GE(unit.GetPosition().x, 1000.0f);
    EXPECT_EQ(Ctrl().GetFreeCount(), 300u);
    for (std::uint32_t i = 1; i < 300; ++i) ASSERT_EQ(Ctrl().PopActorIndex(), i);
    EXPECT_EQ(Ctrl().PopActorIndex(), 0u);
}

} // namespace
