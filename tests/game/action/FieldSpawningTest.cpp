// The ruler stone, curve objects, cursor and drop items: their refusals, the drop's
// throw values and the reward piece taken whenever no drop can be made.
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActorCommands.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/FieldSpawning.h"
#include "game/action/core/StatusVariants.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/RewardManager.h"
#include "source/system/FrameStep.h"
#include "tests/game/action/ActorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class FieldSpawningTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        InitActionSystem();
        SetFrameStep(1);
        CRewardManager::Create();
        CRewardManager::GetInstance()->Reset();
    }
    void TearDown() override {
        CRewardManager::Destroy();
        if (GameParameterBlocks::GetInstance() != nullptr) GameParameterBlocks::Destroy();
        ActionSystemTest::TearDown();
    }
    // A reward held in manager slot 4 with two pickups to go.
    CRewardItem& Reward(std::uint8_t kind, std::uint8_t forced) {
        CRewardItem& item = *CRewardManager::GetInstance()->GetItem(4);
        item.kind = kind;
        item.forcedFlag = forced;
        item.id = 7;
        item.dropLook = 7;
        item.dropSlot = 4;
        item.pieces = 2;
        return item;
    }
    static std::int32_t* CommonBlock() {
        GameParameterBlocks::Create();
        return const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
    }
};

TEST_F(FieldSpawningTest, PlainSpawnsRefuseOutOfRangeValues) {
    const Vector4 at = {1.0f, 0.0f, 2.0f, 1.0f};
    const Vector4 facing = {0.0f, 0.5f, 0.0f, 0.0f};
    SpawnRulerStone(32, at, facing);
    SpawnCurveIO(at, facing, 536);
    SpawnCurveCharaChange(at, facing, 536);
    EXPECT_EQ(Actors().GetSpawnCount(0), 0u);
    SpawnRulerStoneAt(31, at, facing);
    SpawnCurveIOAt(at, facing, 535);
    SpawnCurveCharaChangeAt(at, facing, 0);
    EXPECT_EQ(Actors().GetSpawnCount(0), 3u);

    SpawnCursorAt(at, facing);
    ASSERT_NE(GetActorById(1092), nullptr);
    SpawnCursorActor({9.0f, 9.0f, 9.0f, 1.0f}, facing); // one cursor only
    EXPECT_EQ(GetActorById(1092)->GetPositionModule()->GetPosition().x, 1.0f);
}

// The world map's marker is the cursor actor: its alpha is kept in 0..1, hidden and
// leaving are its own flags, and without the actor nothing is touched.
TEST_F(FieldSpawningTest, TheMapMarkerIsTheCursorActor) {
    SetMapMarkerAlpha(0.5f); // no actor yet
    SpawnCursorActor({1.0f, 2.0f, 3.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
    auto* marker = static_cast<CVeskModuleStatusCursor*>(GetActorById(1092)->GetStatusModule());
    EXPECT_EQ(marker->m_alpha, 1.0f);
    SetMapMarkerAlpha(1.5f);
    EXPECT_EQ(marker->m_alpha, 1.0f);
    SetMapMarkerAlpha(-0.5f);
    EXPECT_EQ(marker->m_alpha, 0.0f);
    SetMapMarkerHidden(true);
    SetMapMarkerLeaving();
    EXPECT_EQ(marker->m_hidden, 1);
    EXPECT_EQ(marker->m_leaving, 1);
    SetMapMarkerHidden(false);
    ClearMapMarkerLeaving();
    EXPECT_EQ(marker->m_hidden, 0);
    EXPECT_EQ(marker->m_leaving, 0);
}

// The drop's look picks what shows; a reward without one (-1, read as 0xFFFF) or past
// the 100 looks leaves no drop, whatever its kind-specific id (money has none).
TEST_F(FieldSpawningTest, DropsOnlyForDropLooksUpTo99) {
    CRewardItem& item = Reward(3, 0);
    for (const std::int16_t look : {std::int16_t{100}, std::int16_t{-1}}) {
        item.dropLook = look;
        DropRewardItem(item, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 5);
        EXPECT_EQ(Actors().GetSpawnCount(0), 0u) << look;
    }
    item.dropLook = 99;
    item.id = 0xFFFF;
    DropRewardItem(item, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 5);
    EXPECT_EQ(Actors().GetSpawnCount(0), 1u);
}

TEST_F(FieldSpawningTest, MoneyBurstsIntoItsPieces) {
    std::int32_t* common = CommonBlock();
    auto* money = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(1));
    money[26] = 100; // amounts below 100: tier 0
    money[27] = 1000;
    money[28] = 10000;
    money[22] = 1;
    money[23] = 3;
    common[241] = 12;
    common[242] = 6; // g = 4 x 12 / 6 = 8
    CRewardItem& item = Reward(0, 0);
    item.id = 0xFFFF; // money names no item
    item.amount = 500;
    DropRewardItem(item, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 5);
    ASSERT_EQ(Actors().GetSpawnCount(0), 3u);
    Actors().ProcessRequests();
    std::uint32_t drops = 0;
    for (std::int32_t id = 1103; id <= 1202; ++id) {
        const CVeskDataBase* drop = GetActorById(id);
        if (drop == nullptr) continue;
        ++drops;
        EXPECT_EQ(drop->GetStatusModule()->GetKind(), 80);
    }
    EXPECT_EQ(drops, 3u);
}

TEST_F(FieldSpawningTest, ThrowAngleFacesAwayFromThePlayerExceptPlainKinds) {
    std::int32_t* common = CommonBlock();
    common[250] = 150;
    common[236] = 10;
    common[237] = 0; // the speed's divisor 0 gives speed 0
    CRewardItem& item = Reward(1, 0); // kind 1 not forced: thrown away from player 0
    DropRewardItem(item, {3.0f, 0.0f, 4.0f, 1.0f}, 0.0f, 5);
    Actors().ProcessRequests();
    const CVeskDataBase* drop = GetActorById(1063);
    ASSERT_NE(drop, nullptr);
    // No player: the origin stands in for player 0.
    EXPECT_FLOAT_EQ(drop->GetPositionModule()->m_angle, std::atan2(3.0f, 4.0f));
    EXPECT_FLOAT_EQ(drop->GetPositionModule()->m_angleValueA, 1.5f);

    item.kind = 3; // plain: angle 0 and angleValueA 0
    DropRewardItem(item, {3.0f, 0.0f, 4.0f, 1.0f}, 0.0f, 5);
    Actors().ProcessRequests();
    const CVeskDataBase* plain = GetActorById(1064);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetPositionModule()->m_angle, 0.0f);
    EXPECT_EQ(plain->GetPositionModule()->m_angleValueA, 0.0f);
}

TEST_F(FieldSpawningTest, NoDropPossibleTakesOnePieceAtOnce) {
    CRewardItem& item = Reward(3, 1); // forced: kind 79, ids 1093..1102
    for (int i = 0; i < 10; ++i) ASSERT_GE(Actors().AllocateActorId(79), 1093);
    SpawnDropItem(item, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 0.0f, 0.0f, 0.0f, 5, false);
    EXPECT_EQ(item.pieces, 1);
    EXPECT_EQ(Actors().GetSpawnCount(0), 0u);

    // A full spawn list refuses the drop: its id goes back and a piece is taken too.
    item.forcedFlag = 0;
    for (std::uint32_t i = 0; i < CVeskActorManager::kSpawnListCapacity; ++i) {
        S_VESK_SPAWN_REQUEST filler;
        filler.kind = 47;
        filler.id = Actors().AllocateActorId(47);
        ASSERT_TRUE(Actors().QueueSpawnRequest(filler, 0));
    }
    SpawnDropItem(item, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 0.0f, 0.0f, 0.0f, 5, false);
    EXPECT_EQ(item.pieces, 0);
    // The refused drop's id is back: all 29 kind-77 ids are still free.
    for (int i = 0; i < 29; ++i) EXPECT_GE(Actors().AllocateActorId(77), 1063) << i;
    Actors().ClearRequests();
}

} // namespace
