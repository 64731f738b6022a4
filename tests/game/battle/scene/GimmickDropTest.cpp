// A broken wall's reward: the drop record the wall keeps, the battle's drop made from it
// once the wall's removal time is up, and what a hit and a break leave in player 0's
// record.
#include "game/battle/ArmySpawn.h"
#include "game/battle/BattleDropRecord.h"
#include "game/battle/BattleRewards.h"
#include "game/battle/ScenarioObjects.h"
#include "game/battle/scene/BattleScene.h"
#include "game/stage/GimmickBasic.h"
#include "game/data/RewardManager.h"
#include "game/stage/GimmickBreak.h"
#include "game/stage/StageObjectManager.h"
#include "source/system/Random.h"
#include "tests/game/battle/UnitLifeFixture.h"
#include "tests/game/stage/GimmickStandIns.h"

#include <gtest/gtest.h>

namespace {

// Type 3 of the member family. SetUp puts it in unit slot 0, player 0's unit, so a drop credited
// to player 0 must carry this key.
const CUnitKey kBreaker = CUnitKey::Make(3, CUnitKey::kFamilyMember, 0);

// A two-object wall group (group index 7, its centre at (500, 0, 600)), 50 points of
// durability, every attack accepted.
struct SDropWall {
    // The group keeps plain pointers to this array and to objects, and the wall is initialised
    // from the group, so they live together in one struct. A copied SDropWall would still point
    // into the one it was copied from.
    std::uint8_t definition[64] = {};
    SStageObject objects[2];
    SStageObjectGroup group{};
    CGimmickBreak wall;

    // The list index is the container flag a type-45 break sets in the player's record: a wall
    // made with 45 and 3 leaves flag 3 at 1. A null contents leaves the drop record as
    // InitFromData left it.
    SDropWall(std::int32_t type, std::int32_t listIndex, const CRewardItem* contents) {
        group.Clear();
        group.definition = definition;
        group.index = 7;
        group.centre = Vector4{500.0f, 0.0f, 600.0f, 1.0f};
        definition[59] = 2;
        definition[60] = 1;
        for (SStageObject& o : objects) {
            // Clear comes first, so the unit scale and the identity rotation set after it survive.
            o.Clear();
            o.scale = Vector4{1.0f, 1.0f, 1.0f, 0.0f};
            o.rotation = Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
        }
        group.firstObject = objects;
        group.objectCount = 2;
        wall.type = type;
        wall.listIndex = listIndex;
        wall.InitFromData(&group);
        // Packed after InitFromData, so that call cannot replace the contents, and before Start,
        // so the wall starts with its reward in place.
        if (contents != nullptr) PackDropRecord(*contents, wall.dropRecord);
        wall.Start();
    }
    void Run(float seconds) {
        // The 1e-4 slack absorbs float rounding in the running sum. Run(0.7f) stops against 0.6999
        // and takes 14 steps of 0.05; without the slack a sum landing just under 0.7 would add a
        // 15th.
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.05f) wall.Update(0.05f);
    }
};

class GimmickDrop : public UnitLifeTest {
protected:
    void SetUp() override {
        UnitLifeTest::SetUp();
        // The 500 is the type's hit points. The type is registered before a unit of it is placed,
        // and the unit stands in slot 0 before player 0 is tied to that slot.
        AddType(kBreaker, 500);
        Place(0, kBreaker, 0);
        MakePlayer(0);
        // Walls are removed 0.5 s (type 10) and 0.8 s (types 40, 45) after a loud break;
        // money of up to 1000 is thrown as three coins.
        LoadParameterWordsForTest({{{61, 1}, 50}, {{61, 2}, 80}, {{1, 22}, 3}, {{1, 26}, 1000}});
        // The counts are global, so they are zeroed here to let each test compare against absolute
        // numbers.
        ResetRewardDropCounts();
    }
};

TEST(DropRecord, IsTheRewardItemFieldByFieldLittleEndian) {
    CRewardItem none;
    none.Init();
    std::uint8_t record[kBattleDropRecordBytes];
    PackDropRecord(none, record);
    // An empty item: unit slot 536, no unit key (0xFFFF, 255, 255), kind 255.
    EXPECT_EQ(record[0], 0x18);
    // Slot 536 is 0x0218, so the low byte 0x18 comes first and 0x02 second.
    EXPECT_EQ(record[1], 0x02);
    for (std::uint32_t i = 12; i < 16; ++i) EXPECT_EQ(record[i], 0xFF) << i;
    EXPECT_EQ(record[28], 0xFF);

    // The arguments are kind, item id and amount. The numeric fields all get different values, so
    // two swapped fields cannot pass the round trip below.
    CRewardItem item = MakeRewardForTest(7, 0x1234, -5);
    item.unitSlot = 0x01020304;
    item.sourceValue = 9;
    item.unitKey = CUnitKey::Make(0xBEEF, CUnitKey::kAllyMonster, 2);
    item.unitNameIndex = -2;
    item.dropLook = 30;
    item.dropSlot = 17;
    item.dropLifetime = 600;
    // The top bit of this 16-bit value is set, so reading it back as signed would give a negative
    // number and fail the comparison.
    item.extraValue = 0xABCD;
    item.noticeFlag = 0;
    item.pieces = -3;
    item.forcedFlag = 1;
    item.managerFlagIndex = 5;
    PackDropRecord(item, record);
    EXPECT_EQ(record[0], 0x04);
    EXPECT_EQ(record[3], 0x01);
    // -5 is 0xFFFFFFFB in 32 bits, and its lowest byte is stored first.
    EXPECT_EQ(record[4], 0xFB) << "amount -5";
    EXPECT_EQ(record[12], 0xEF);
    EXPECT_EQ(record[13], 0xBE);
    EXPECT_EQ(record[14], CUnitKey::kAllyMonster);
    EXPECT_EQ(record[15], 2);
    EXPECT_EQ(record[18], 0x34) << "the item id after the name index";
    // The unit key ends at byte 15 and six 16-bit words take bytes 16 to 27, which puts the kind
    // at 28.
    EXPECT_EQ(record[28], 7) << "the kind after the six 16-bit words";
    EXPECT_EQ(record[32], 5);
    // Unpacking must also restore the signs: -5, -2 and -3 were stored as raw bytes of different
    // widths.
    const CRewardItem back = UnpackDropRecord(record);
    EXPECT_EQ(back.unitSlot, item.unitSlot);
    EXPECT_EQ(back.amount, -5);
    EXPECT_EQ(back.sourceValue, 9);
    EXPECT_EQ(back.unitKey, item.unitKey);
    EXPECT_EQ(back.unitNameIndex, -2);
    EXPECT_EQ(back.id, 0x1234);
    EXPECT_EQ(back.dropLook, 30);
    EXPECT_EQ(back.dropSlot, 17);
    EXPECT_EQ(back.dropLifetime, 600);
    EXPECT_EQ(back.extraValue, 0xABCD);
    EXPECT_EQ(back.kind, 7);
    EXPECT_EQ(back.noticeFlag, 0);
    EXPECT_EQ(back.pieces, -3);
    EXPECT_EQ(back.forcedFlag, 1);
    EXPECT_EQ(back.managerFlagIndex, 5);
}

TEST_F(GimmickDrop, ABrokenWallThrowsItsRewardWhenItsRemovalTimeIsUp) {
    CRewardItem money = MakeRewardForTest(0, 0xFFFF, 50);
    money.dropLook = 2;
    SDropWall event(45, 3, &money);
    ASSERT_EQ(event.wall.state, 0);
    // A known state set just before the break lets the check near the end show that the shared
    // generator was not advanced.
    SetRandomState(1234);
    ASSERT_TRUE(event.wall.RequestState(1)) << "the loud break";
    EXPECT_EQ(event.wall.state, 1);
    // Type 45 waits 0.8 s. This stops at 0.7 s, and the next run of 0.2 s reaches 0.9 s, so the
    // drop must fall between the two checks.
    event.Run(0.7f);
    EXPECT_EQ(GetRewardDropCounts().moneyDrops, 0u) << "not before the removal time";
    event.Run(0.2f);
    const SRewardDropCounts counts = GetRewardDropCounts();
    EXPECT_EQ(counts.moneyDrops, 1u);
    // 50 is within the 1000 limit loaded in SetUp, so the sum is thrown as three coins and still
    // counts as one money drop.
    EXPECT_EQ(counts.coins, 3u);
    // The drop writes back into the wall's own record, which now names the credited unit and the
    // reward manager slot holding the item.
    const CRewardItem dropped = UnpackDropRecord(event.wall.dropRecord);
    EXPECT_EQ(dropped.unitSlot, 0u) << "credited to player 0's unit";
    EXPECT_EQ(dropped.unitKey, kBreaker);
    // Asserted rather than expected, because the value is used as a reward manager slot on the
    // next line.
    ASSERT_LE(dropped.dropSlot, 254);
    const CRewardItem* held = CRewardManager::GetInstance()->GetItem(dropped.dropSlot);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->amount, 50);
    EXPECT_EQ(event.wall.state, 1) << "coins are no unit: the broken wall stays";
    EXPECT_EQ(CPlayerManager::GetInstance()->GetPlayer(0)->GetContainerFlag(3), 1) << "a type-45 break is noted";
    EXPECT_EQ(GetRandomState(), 1234u) << "the drop's draws are the wall's own";
    event.Run(2.0f);
    EXPECT_EQ(GetRewardDropCounts().moneyDrops, 1u) << "one drop";
}

TEST_F(GimmickDrop, AWallOfNoContentsOrWithoutAPlayerUnitDropsNothing) {
    SDropWall bare(10, 0, nullptr);
    ASSERT_TRUE(bare.wall.RequestState(1));
    // One second is longer than both the 0.5 s and the 0.8 s removal times, so a count of zero
    // cannot come from stopping too early.
    bare.Run(1.0f);
    CRewardItem none;
    none.Init();
    SDropWall emptied(40, 1, &none);
    ASSERT_TRUE(emptied.wall.RequestState(1));
    emptied.Run(1.0f);
    CRewardItem money = MakeRewardForTest(0, 0xFFFF, 50);
    money.dropLook = 2;
    // Slot 536 stands for no unit. The change comes after the first two walls have run, so those
    // stay empty for lack of contents and only the third for lack of a unit.
    MakePlayer(536);
    SDropWall unmanned(10, 2, &money);
    ASSERT_TRUE(unmanned.wall.RequestState(1));
    unmanned.Run(1.0f);
    const SRewardDropCounts counts = GetRewardDropCounts();
    EXPECT_EQ(counts.moneyDrops + counts.itemDrops + counts.grantedAtOnce, 0u);
    EXPECT_EQ(CPlayerManager::GetInstance()->GetPlayer(0)->GetContainerFlag(0), 0) << "only type 45 notes a break";
}

TEST_F(GimmickDrop, APlayersHitLeavesTheWallAsItsLastTarget) {
    SDropWall wall(10, 0, nullptr);
    const CBattlePlayer* player = CPlayerManager::GetInstance()->GetPlayer(0);
    // The blow starts with neither an attacking unit (536) nor a player (-1) and takes 5 points of
    // durability.
    SGimmickAttack blow{Vector4{500.0f, 0.0f, 600.0f, 1.0f}, Vector4{1.0f, 0.0f, 0.0f, 0.0f}, 536, -1, 5.0f, 0x3F, 1};
    wall.wall.OnAttackHit(0, &blow);
    EXPECT_EQ(player->GetLastHitGroup(), -1) << "nobody's blow";
    blow.player = 0;
    wall.wall.OnAttackHit(0, &blow);
    // Both blows count: 50 - 5 - 5 = 40. A blow that belongs to no player still wears the wall
    // down; it is just not remembered as a player's target.
    EXPECT_FLOAT_EQ(wall.wall.hp, 40.0f);
    EXPECT_EQ(player->GetLastHitGroup(), 7);
    // The target is the wall's group, 7, so no actor is recorded beside it.
    EXPECT_EQ(player->GetLastHitActor(), CBattlePlayer::kNoActor);
}

TEST_F(GimmickDrop, TheScenariosContainersFillTheWallsDropRecords) {
    SStandInGimmicks standIns({10, 45});
    CGimmickManager& gimmicks = MakeGimmickManager();
    // The last argument is the container number by which the services find the wall: 2 here for
    // family 0, and 1 for the type 10 wall of family 1.
    CGimmickBasic& event = *gimmicks.AddGimmick(45, 32, 2);
    CGimmickBasic& wall = *gimmicks.AddGimmick(10, 30, 1);
    CBattleSceneServices services;
    // Two items of different kinds show that only the first one given reaches the record.
    CRewardItem coins[2] = {MakeRewardForTest(0, 0xFFFF, 150), MakeRewardForTest(1, 4, 1)};
    coins[0].dropLook = 33;
    // Family A is the three-part walls: the first item is the record, the part shown.
    services.SetTreasureContainer(0, 2, 1, coins, 2);
    EXPECT_EQ(event.activePart, 1);
    EXPECT_EQ(event.state, 0);
    EXPECT_EQ(UnpackDropRecord(event.dropRecord).amount, 150);
    EXPECT_EQ(UnpackDropRecord(event.dropRecord).dropLook, 33);
    // Family B the two-part ones; an emptied container holds no reward and shows none.
    services.SetTreasureContainer(1, 1, 0, &coins[1], 1);
    EXPECT_EQ(UnpackDropRecord(wall.dropRecord).kind, 1);
    // Part -1 with no items empties the container: the record goes back to kind 255 and the wall
    // to state 3.
    services.SetTreasureContainer(1, 1, -1, nullptr, 0);
    EXPECT_EQ(UnpackDropRecord(wall.dropRecord).kind, 0xFF);
    EXPECT_EQ(wall.state, 3);
    // Both calls offer kind 0 after the wall was emptied, so a record still at 255 shows that
    // neither reached it.
    services.SetTreasureContainer(2, 1, 0, coins, 1);
    services.SetTreasureContainer(1, 2, 0, coins, 1);
    EXPECT_EQ(UnpackDropRecord(wall.dropRecord).kind, 0xFF) << "no family 2, no container 2 of family B";
    CGimmickManager::Destroy();
}

// A starting unit placed with a gate link is bound to the gimmick of that id: the gate's
// blows reach it (and not the gate) and fell it, as felled by the blow's attacker; a blow
// from its own side deals nothing. A restart's second placement binds it once; a link of
// -1 binds nothing.
TEST_F(GimmickDrop, AUnitPlacedWithAGateLinkIsTheGatesGuardUntilItFalls) {
    const CUnitKey guardKey = CUnitKey::Make(4, CUnitKey::kEnemyMonster, 255);
    AddType(guardKey, 100);
    SStandInGimmicks standIns({55});
    CGimmickManager& gimmicks = MakeGimmickManager();
    ASSERT_NE(gimmicks.AddGimmick(55, 95), nullptr);
    CBattleSceneServices services;
    // The global pointer refers to a local object, so it must be cleared again before this test
    // returns.
    SetBattleServices(&services);
    S_PLACEMENT_RECORD guard;
    guard.key = guardKey;
    guard.side = 1;
    guard.position = Vector4{1000.0f, 0.0f, 1000.0f, 1.0f};
    guard.valueA = -1;
    // This is the gate link, and it matches the id 95 given to AddGimmick above.
    guard.valueB = 95;
    ASSERT_EQ(SpawnIntoSlot(16, guard), 16u);
    ASSERT_EQ(SpawnIntoSlot(16, guard), 16u);
    S_PLACEMENT_RECORD plain = guard;
    plain.valueB = -1;
    ASSERT_EQ(SpawnIntoSlot(17, plain), 17u);
    EXPECT_EQ(m_world->GetArmy(16).GetLinkedGimmickId(), 95);
    EXPECT_EQ(gimmicks.GetAttachedUnit(95, 0), 16u);
    EXPECT_EQ(gimmicks.GetAttachedUnit(95, 1), CGimmickManager::kNoUnit) << "bound once";
    EXPECT_TRUE(m_world->GetArmy(17).HasNoLinkedGimmick());

    // The guard's own blow on its gate, and its side's other unit's, reach it and deal nothing.
    EXPECT_TRUE(DamageGroupArmies(95, 16, 60));
    // The answer is true because a guard was reached, even though no damage is dealt. A blow of
    // 160 would have felled a unit of 100 hit points.
    EXPECT_TRUE(DamageGroupArmies(95, 17, 160));
    EXPECT_EQ(m_world->GetArmy(16).GetHp(), 100);
    // Slot 0 holds the player's unit, which is not on the guard's side, so this blow counts: 100 -
    // 60 = 40. The second 60 exceeds what is left and fells it.
    EXPECT_TRUE(DamageGroupArmies(95, 0, 60));
    EXPECT_EQ(m_world->GetArmy(16).GetHp(), 40);
    EXPECT_TRUE(DamageGroupArmies(95, 0, 60));
    EXPECT_FALSE(m_world->GetArmy(16).IsAlive());
    EXPECT_EQ(m_world->GetArmy(16).GetKillerSlot(), 0u);
    SetBattleServices(nullptr);
    CGimmickManager::Destroy();
}

} // namespace
