// Actors of a running battle: a unit actor's figures are its army's, and the units
// whose actors ended reach the battle's entry handler at the next frame start.
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleRewards.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/RewardManager.h"
#include "game/battle/SpawnWaves.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorRequests.h"
#include "tests/game/action/ActorFixture.h"
#include "tests/game/battle/UnitLifeFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Runs the action system against a real battle. The battle and the action world are installed
// before the system is initialised, so actors created in a test find their armies through them.
class BattleActorsTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        CBattle::SetInstance(m_battle.get());
        SetActionWorld(&m_world);
        InitActionSystem();
    }
    void TearDown() override {
        // The base goes first, while the battle and the action world are still installed for
        // whatever its teardown ends.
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
    // The actor must be tied to army 40 before it is created, since its status takes side and HP
    // from that army.
    m_battle->SetActorArmySlot(12, 40);
    S_VESK_CREATE_REQUEST request;
    request.kind = 12;
    request.id = 12;
    CVeskDataBase* actor = GetActionSystem()->m_actors.CreateFromRequest(request);
    ASSERT_NE(actor, nullptr);
    auto* status = static_cast<CVeskModuleStatusUnitCommon*>(actor->GetStatusModule());
    EXPECT_EQ(status->GetSide(), 0);
    // The cost of 20 exceeds the 8 HP left, so the call reports failure, yet it still drains the
    // army and stops at 1 rather than 0.
    EXPECT_FALSE(status->TryConsumeHp(20, true));
    EXPECT_EQ(army.GetHp(), 1);

    // Creation by request does not put the actor in the unit list here, and the frame start looks
    // for ended units there.
    GetActionSystem()->m_actors.AddToUnitActorList(actor);
    BeginActionFrame();
    EXPECT_EQ(m_world.GetEndedUnitCount(), 1u);
}

TEST_F(BattleActorsTest, TheFieldsSeeASidesArmiesAndMoveThoseWithoutAnActorThroughTheirMover) {
    S_BATTLE_SIDE& side = *m_battle->GetSide(1);
    ASSERT_TRUE(S_BATTLE_SIDE::AddUniqueUnit(side.units, 60));
    ASSERT_TRUE(S_BATTLE_SIDE::AddUniqueUnit(side.units, 61));
    // Only army 61 gets an actor, which separates the mover modes below: 1 for an army with an
    // actor, 2 for one without, 0 for a slot that is no army.
    m_battle->GetArmy(61).SetActorId(20);
    std::uint32_t slots[4] = {};
    ASSERT_EQ(m_world.GetSideUnitSlots(1, slots, 4), 2u);
    EXPECT_EQ(slots[0], 60u);
    EXPECT_EQ(slots[1], 61u);
    // The return value is the number of slots written, not the number of armies on the side, so a
    // full buffer may mean there are more.
    EXPECT_EQ(m_world.GetSideUnitSlots(1, slots, 1), 1u); // never beyond the room given
    EXPECT_EQ(m_world.GetArmyMoverMode(60), 2);
    EXPECT_EQ(m_world.GetArmyMoverMode(61), 1);
    EXPECT_EQ(m_world.GetArmyMoverMode(536), 0);
    // Army 60 has no actor to carry it, so the move must land in the army's own position, which is
    // read back next.
    m_world.ApplyArmyMove(60, {750.0f, 0.0f, 500.0f, 1.0f});
    Vector4 at;
    ASSERT_TRUE(m_world.GetArmyPosition(60, &at));
    EXPECT_FLOAT_EQ(at.x, 750.0f);
    EXPECT_FLOAT_EQ(at.z, 500.0f);
    EXPECT_FALSE(m_world.GetArmyPosition(536, &at));
}

} // namespace

namespace {

TEST_F(BattleActorsTest, AUnitLeavingASpawnPointAsksForItsArrivalActor) {
    S_SPAWN_POINT point;
    point.position = {1200.0f, 40.0f, 3300.0f, 1.0f};
    point.direction = 1.5f;
    const CUnitKey key = CUnitKey::Make(20, CUnitKey::kEnemyMonster);
    // New requests go to the end of the queue, so the old count is also the index of the request
    // about to be added.
    const std::uint32_t before = GetActionSystem()->m_actors.GetCreateQueueCount();
    QueueSpawnPointArrival(point, key);
    ASSERT_EQ(GetActionSystem()->m_actors.GetCreateQueueCount(), before + 1);
    const S_VESK_CREATE_REQUEST* request = GetActionSystem()->m_actors.GetCreateRequest(before);
    EXPECT_EQ(request->kind, 75);
    // The id is chosen while queuing; a negative one would mean that no free actor id was found.
    EXPECT_GE(request->id, 0);
    EXPECT_EQ(request->position.x, 1200.0f);
    EXPECT_EQ(request->position.y, 40.0f); // without the parameter blocks no lift
    // The spawn point's single direction angle becomes the turn about the vertical axis.
    EXPECT_EQ(request->rotation.y, 1.5f);
    EXPECT_EQ(request->unitKey.id, 20);
}

} // namespace

namespace {

// A defeated monster's gold is placed as a drop: its pieces become drop actors standing
// for the reward manager's record, and each touch of a unit takes one; the last frees
// the record.
TEST_F(BattleActorsTest, AGoldDropShowsAsItsPiecesAndIsTakenPieceByPiece) {
    CRewardManager::Create();
    CRewardManager::GetInstance()->Reset();
    // The first word is the number of pieces and the second the gold limit for it: 50 is below
    // 1000, so the drop splits into 3.
    LoadParameterWordsForTest({{{1, 22}, 3}, {{1, 26}, 1000}}); // below 1,000 gold: three pieces
    CRewardItem money;
    money.Init();
    money.kind = 0;
    money.amount = 50;
    money.dropLook = 33;
    // The item is passed by pointer because placing it also writes back the dropSlot used below to
    // find the manager's record.
    ASSERT_TRUE(PlaceRewardDrop(&money, {500.0f, 0.0f, 700.0f, 1.0f}, 0.0f));
    CVeskActorManager& actors = GetActionSystem()->m_actors;
    ASSERT_EQ(actors.GetSpawnCount(0), 3u);
    // Until the requests are processed the pieces exist only as queued spawns, and no actor can be
    // looked up.
    actors.ProcessRequests();
    std::vector<std::uint32_t> drops;
    // Drop actors are looked for across the 100 ids from 1103 to 1202, without assuming which of
    // them the pieces received.
    for (std::int32_t id = 1103; id <= 1202; ++id) {
        const CVeskDataBase* drop = GetActorById(id);
        if (drop == nullptr) continue;
        drops.push_back(static_cast<std::uint32_t>(id));
        EXPECT_EQ(drop->GetStatusModule()->GetKind(), 80);
        EXPECT_FLOAT_EQ(drop->GetPositionModule()->GetPosition().x, 500.0f);
    }
    ASSERT_EQ(drops.size(), 3u);
    const CRewardItem* held = CRewardManager::GetInstance()->GetItem(money.dropSlot);
    ASSERT_NE(held, nullptr);
    // A touch returns true only when it takes the last piece. The count goes from 3 to 2 to 1 with
    // false each time, and the third touch ends the drop.
    EXPECT_FALSE(m_world.TryPickUpItem(drops[0], 0));
    EXPECT_FALSE(m_world.TryPickUpItem(drops[1], 0));
    EXPECT_EQ(held->pieces, 1);
    EXPECT_TRUE(m_world.TryPickUpItem(drops[2], 0));
    // The record stays in the manager's storage after it is freed, so the pointer can still be
    // read; a kind above 17 marks it as empty.
    EXPECT_GT(held->kind, 17) << "the last piece frees the record";
    // The parameter words are global. The spawn point test expects no lift in their absence, so
    // they must not survive this test.
    GameParameterBlocks::Destroy();
    CRewardManager::Destroy();
}

} // namespace
