// Actors of a running battle: a unit actor's figures are its army's, and the units
// whose actors ended reach the battle's entry handler at the next frame start.
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/SpawnWaves.h"
#include "game/action/core/ActorRequests.h"
#include "tests/game/action/ActorFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class BattleActorsTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        CBattle::SetInstance(m_battle.get());
        SetActionWorld(&m_world);
        InitActionSystem();
    }
    void TearDown() override {
        ActionSystemTest::TearDown();
        SetActionWorld(nullptr);
        CBattle::SetInstance(nullptr);
    }
    std::unique_ptr<CBattle> m_battle = std::make_unique<CBattle>();
    CBattleActionWorld m_world;
};

TEST_F(BattleActorsTest, AUnitActorSpendsItsArmysHp) {
    CArmy& army = m_battle->GetArmy(40);
    army.SetMaxHp(100);
    army.SetHp(8);
    army.SetSide(0);
    army.SetFlags(1); // active: only an available unit's HP changes
    m_battle->SetActorArmySlot(12, 40);
    S_VESK_CREATE_REQUEST request;
    request.kind = 12;
    request.id = 12;
    CVeskDataBase* actor = GetActionSystem()->m_actors.CreateFromRequest(request);
    ASSERT_NE(actor, nullptr);
    auto* status = static_cast<CVeskModuleStatusUnitCommon*>(actor->GetStatusModule());
    EXPECT_EQ(status->GetSide(), 0);
    EXPECT_FALSE(status->TryConsumeHp(20, true));
    EXPECT_EQ(army.GetHp(), 1);

    GetActionSystem()->m_actors.AddToUnitActorList(actor);
    BeginActionFrame();
    EXPECT_EQ(m_world.GetEndedUnitCount(), 1u);
}

} // namespace

namespace {

TEST_F(BattleActorsTest, AUnitLeavingASpawnPointAsksForItsArrivalActor) {
    S_SPAWN_POINT point;
    point.position = {1200.0f, 40.0f, 3300.0f, 1.0f};
    point.direction = 1.5f;
    const CUnitKey key = CUnitKey::Make(20, CUnitKey::kEnemyMonster);
    const std::uint32_t before = GetActionSystem()->m_actors.GetCreateQueueCount();
    QueueSpawnPointArrival(point, key);
    ASSERT_EQ(GetActionSystem()->m_actors.GetCreateQueueCount(), before + 1);
    const S_VESK_CREATE_REQUEST* request = GetActionSystem()->m_actors.GetCreateRequest(before);
    EXPECT_EQ(request->kind, 75);
    EXPECT_GE(request->id, 0);
    EXPECT_EQ(request->position.x, 1200.0f);
    EXPECT_EQ(request->position.y, 40.0f); // without the parameter blocks no lift
    EXPECT_EQ(request->rotation.y, 1.5f);
    EXPECT_EQ(request->unitKey.id, 20);
}

} // namespace
