// A unit's counters and its named records: the AI value by role, the display name, the
// warp to a stone marker, the combo, the break, the resource history and attack size.
#include "game/battle/BattleActionWorld.h"
#include "game/battle/CrowdUnits.h"
#include "game/battle/MonsterNames.h"
#include "game/battle/UnitOrders.h"
#include "game/data/AlgoFixData.h"
#include "game/data/QuestFixData.h"
#include "source/system/Random.h"
#include "tools/fixtures/StoredRecords.h"
#include "tests/game/battle/UnitLifeFixture.h"

#include <cstring>

namespace {

const CUnitKey kSlime = CUnitKey::Make(20, CUnitKey::kEnemyMonster);
const CUnitKey kGuard44 = CUnitKey::Make(44, CUnitKey::kEnemyMonster);
const CUnitKey kAlly54 = CUnitKey::Make(54, CUnitKey::kAllyMonster);
const CUnitKey kKnightMember = CUnitKey::Make(3, CUnitKey::kFamilyMember, 0);

using UnitCounters = UnitLifeTest;

TEST_F(UnitCounters, TheAiValueIsTheStanceByteOfTheRoleClass) {
    CAlgoFixData algo{};
    algo.Reset();
    algo.stanceBehaviour[0] = 7;
    algo.stanceBehaviour[1] = 8;
    algo.stanceBehaviour[2] = 9;
    AddType(kGuard44, 100).algo = &algo;
    AddType(kAlly54, 100).algo = &algo;
    AddType(kKnightMember, 100).algo = &algo;
    LifeUnitType& plain = AddType(kSlime, 100);
    EXPECT_EQ(Place(100, kGuard44, 1).GetAlgoValueForRole(), 8); // class 1
    EXPECT_EQ(Place(101, kAlly54, 0).GetAlgoValueForRole(), 7);  // class 0
    EXPECT_EQ(Place(102, kKnightMember, 0).GetAlgoValueForRole(), -1); // no monster, no class
    plain.algo = &algo;
    EXPECT_EQ(Place(103, kSlime, 1).GetAlgoValueForRole(), -1); // no battle entry: no class
    m_types[0]->algo = nullptr;
    EXPECT_EQ(m_world->GetArmy(100).GetAlgoValueForRole(), -1); // no AI record
}

// One memo row naming the slime, as the loaded table would hold it.
void LoadSlimeMemo() {
    CMonsterMemoFixData memo{};
    memo.Reset();
    memo.monsterId = static_cast<std::int16_t>(kSlime.id);
    CAllMonsterMemoFixData::Create();
    ASSERT_TRUE(fixtures::ReadInto(*CAllMonsterMemoFixData::GetInstance(), fixtures::WriteRecord(memo)));
}

TEST_F(UnitCounters, ANamedMonsterKeepsOneNameOthersTakeTheirTypesName) {
    LoadSlimeMemo();
    CMonsterNameManager& names = CMonsterNameManager::Get();
    names.Reset(); // order 0..29
    LifeUnitType& slime = AddType(kSlime, 100);
    slime.name = "Slime";
    AddType(kKnightMember, 100).name = "Knight";
    CArmy& plain = Place(100, kSlime, 1);
    char text[16] = "x";
    plain.GetDisplayName(text, sizeof(text));
    EXPECT_STREQ(text, "Slime");
    plain.GetDisplayName(text, 3);
    EXPECT_STREQ(text, "Sl"); // cut to the buffer
    EXPECT_EQ(names.GetName(100), -1);

    // In the allied-monster slots the unit is named by a variant of its own; without the
    // monster texts loaded the variant's text is empty.
    CArmy& first = Place(470, kSlime, 0);
    CArmy& second = Place(471, kSlime, 0);
    first.GetDisplayName(text, sizeof(text));
    EXPECT_STREQ(text, "");
    second.GetDisplayName(text, sizeof(text));
    first.GetDisplayName(text, sizeof(text));
    EXPECT_EQ(names.GetName(470), 0);
    EXPECT_EQ(names.GetName(471), 1);
    // Flag 29 names a unit outside those slots the same way.
    plain.SetFlags(plain.GetFlags() | (1ull << 29));
    plain.GetDisplayName(text, sizeof(text));
    EXPECT_EQ(names.GetName(100), 2);

    // No name for a unit that is no monster, a monster without a memo row or a slot past
    // the field.
    EXPECT_EQ(names.AssignName(Place(472, kKnightMember, 0).GetSlot()), -1);
    EXPECT_EQ(names.AssignName(536), -1);
    EXPECT_EQ(names.GetName(536), -1);
    CAllMonsterMemoFixData::Destroy();
    EXPECT_EQ(names.AssignName(473), -1);
}

TEST_F(UnitCounters, TwentyFiveMonstersOfOneRowTakeTheShuffledNamesNeverTwiceInTheNamedSlots) {
    LoadSlimeMemo();
    AddType(kSlime, 100);
    CMonsterNameManager& names = CMonsterNameManager::Get();
    names.Reset();
    SetRandomState(1234);
    names.Shuffle();
    std::int32_t order[CMonsterNameManager::kNames];
    bool seen[CMonsterNameManager::kNames] = {};
    bool moved = false;
    for (std::uint32_t i = 0; i < CMonsterNameManager::kNames; ++i) {
        order[i] = names.GetOrder(i);
        ASSERT_GE(order[i], 0);
        ASSERT_FALSE(seen[order[i]]); // a permutation
        seen[order[i]] = true;
        moved = moved || order[i] != static_cast<std::int32_t>(i);
    }
    EXPECT_TRUE(moved);

    for (std::uint32_t slot = 464; slot <= 487; ++slot) {
        Place(slot, kSlime, 1);
        EXPECT_EQ(names.AssignName(slot), order[slot - 464]) << slot;
    }
    Place(100, kSlime, 1);
    EXPECT_EQ(names.AssignName(100), order[24]);
    // Named again, a unit skips the names the others hold and takes the next free one.
    EXPECT_EQ(names.AssignName(464), order[25]);
    for (std::uint32_t a = 464; a <= 487; ++a)
        for (std::uint32_t b = a + 1; b <= 487; ++b) EXPECT_NE(names.GetName(a), names.GetName(b)) << a << " " << b;

    CAllMonsterMemoFixData::Destroy();
}

TEST_F(UnitCounters, AWarpMovesToThePlacedMarkerForItsTime) {
    LoadParameterWordsForTest({{{1, 7}, 5}}); // half a second
    AddType(kSlime, 100);
    AddType(kKnightMember, 100);
    CArmy& slime = Place(100, kSlime, 1);
    CArmy& knight = Place(0, kKnightMember, 0);
    ASSERT_TRUE(m_world->GetStoneMarker(3)->Place(3, {2400.0f, 0.0f, 3100.0f, 1.0f}, 1.25f, 0));
    EXPECT_FALSE(slime.UseWarpPoint(4));  // never placed
    EXPECT_FALSE(slime.UseWarpPoint(32)); // no such marker
    EXPECT_FALSE(slime.UseWarpPoint(-1));
    EXPECT_FALSE(knight.UseWarpPoint(3)); // party members walk
    ASSERT_TRUE(slime.UseWarpPoint(3));
    EXPECT_EQ(slime.GetPosition().x, 2400.0f);
    EXPECT_EQ(slime.GetPosition().z, 3100.0f);
    EXPECT_EQ(slime.GetDirection(), 1.25f);
    EXPECT_EQ(slime.GetWarpPoint(), 3);
    Steps(29);
    EXPECT_EQ(slime.GetWarpPoint(), 3);
    Steps(2);
    EXPECT_EQ(slime.GetWarpPoint(), -1);
    EXPECT_FALSE(slime.GetTimer(9).running);
    m_world->Init(); // a new battle forgets its markers
    EXPECT_FALSE(slime.UseWarpPoint(3));
}

TEST_F(UnitCounters, AComboEndsAfterItsPauseAndAHitRestartsThePause) {
    LoadParameterWordsForTest({{{2, 87}, 10}});
    AddType(kSlime, 100);
    CArmy& slime = Place(100, kSlime, 1);
    slime.AddComboHits(3);
    Steps(8);
    slime.AddComboHits(2); // the pause starts again
    Steps(10);
    EXPECT_EQ(slime.GetComboCount(), 5);
    Steps(1);
    EXPECT_EQ(slime.GetComboCount(), 0); // 11 frames without a hit
    slime.AddComboHits(0x7FFFFFFF);
    slime.AddComboHits(5);
    EXPECT_EQ(slime.GetComboCount(), 0x7FFFFFFF);
}

TEST_F(UnitCounters, LeavingANodeCategoryEndsItsModeOnTheArmyThroughTheActionWorld) {
    AddType(kSlime, 100);
    CArmy& slime = Place(100, kSlime, 1);
    CBattleActionWorld world;
    const auto bit = [](unsigned b) { return std::uint64_t{1} << b; };
    const std::uint64_t mode42to44 = bit(42) | bit(43) | bit(44);
    slime.SetFlags(bit(30) | bit(48));
    world.EndArmyCategory6Mode(100);
    EXPECT_EQ(slime.GetFlags() & (bit(30) | bit(48) | mode42to44), mode42to44);
    EXPECT_EQ(slime.GetLastHitTime(), 0x7FFFFFFF);
    world.EndArmyCategory14Mode(100);
    EXPECT_EQ(slime.GetFlags() & (bit(30) | mode42to44), bit(30));
    world.SetArmyFlag31AndClearCounter(100);
    EXPECT_TRUE((slime.GetFlags() & bit(31)) != 0);
    EXPECT_EQ(slime.GetIdleCounter(1), 0);
    world.ResetArmyHitCounters(100);
    EXPECT_EQ(slime.GetHitCounter(2), 0);
    // An army slot past the battle's changes nothing and does not fault.
    world.EndArmyCategory6Mode(536);
    world.EndArmyCategory14Mode(9999);
}

TEST_F(UnitCounters, TheBreakRatioIsStoredEachStepAndRemembersThePreviousOne) {
    LifeUnitType& type = AddType(kSlime, 100);
    type.breakThreshold = 4;
    CArmy& slime = Place(100, kSlime, 1);
    EXPECT_EQ(slime.GetBreakThreshold(), 4);
    slime.AddBreakHits(3);
    Steps(1);
    EXPECT_EQ(slime.GetStoredBreakRatio(), 0.75f);
    EXPECT_EQ(slime.GetPreviousBreakRatio(), 0.0f);
    slime.AddBreakHits(5); // held at the threshold
    Steps(1);
    EXPECT_TRUE(slime.IsBroken());
    EXPECT_EQ(slime.GetStoredBreakRatio(), 1.0f);
    EXPECT_EQ(slime.GetPreviousBreakRatio(), 0.75f);

    // A type without a threshold never breaks and answers no previous ratio.
    type.breakThreshold = -1;
    CArmy& other = Place(101, kSlime, 1);
    other.AddBreakHits(100);
    Steps(1);
    EXPECT_FALSE(other.IsBroken());
    EXPECT_EQ(other.GetBreakRatio(), 0.0f);
    EXPECT_EQ(slime.GetPreviousBreakRatio(), 0.0f);
}

TEST_F(UnitCounters, HistoriesLagOneAndTwoStepsAndAttackSizeLastsOneStep) {
    AddType(kSlime, 100);
    CArmy& slime = Place(100, kSlime, 1);
    Steps(1);
    (void)slime.AddHp(-30);
    Steps(1);
    EXPECT_EQ(slime.GetHpHistory(1), 70);
    EXPECT_EQ(slime.GetHpHistory(2), 100);
    Steps(1);
    EXPECT_EQ(slime.GetHpHistory(2), 70);
    slime.SetGauge(40);
    EXPECT_EQ(slime.GetGaugePoints(true), 0);
    Steps(1);
    EXPECT_EQ(slime.GetGaugePoints(true), 40);

    slime.AddAttackSizePercent(50);
    slime.AddAttackSizePercent(-20);
    EXPECT_FLOAT_EQ(slime.GetAttackSizeRate(), 1.3f);
    Steps(1);
    EXPECT_FLOAT_EQ(slime.GetAttackSizeRate(), 1.0f);
}

} // namespace

namespace {

TEST_F(UnitCounters, ASummonerUsesUpCounterBOfItsWaveOrElseItsSquad) {
    AddType(kSlime, 100);
    CArmy& ofWave = Place(100, kSlime, 1);
    CArmy& ofSquad = Place(101, kSlime, 1);
    CArmy& ofNone = Place(102, kSlime, 1);
    ofWave.SetSpawnFields(3, -1, 4, -1);
    ofSquad.SetSpawnFields(-1, -1, 4, -1);
    ofNone.SetSpawnFields(-1, -1, 32, -1);
    m_world->SetActorArmySlot(5, 100);
    m_world->SetActorArmySlot(6, 101);
    m_world->SetActorArmySlot(7, 102);
    m_world->GetWave(3)->formationWords[1] = 2;
    m_world->GetSquadCounters(4)[1] = 1;
    CBattleActionWorld actions;
    actions.ReleaseMonsterSlotCount(5);
    actions.ReleaseMonsterSlotCount(6);
    actions.ReleaseMonsterSlotCount(7);   // squad 32: no counter
    actions.ReleaseMonsterSlotCount(316); // no actor
    EXPECT_EQ(m_world->GetWave(3)->formationWords[1], 1);
    EXPECT_EQ(m_world->GetSquadCounters(4)[1], 0); // the wave's unit left the squad's alone
    EXPECT_EQ(m_world->GetSquadCounters(32), nullptr);
}

} // namespace

namespace {

TEST_F(UnitCounters, ARevivedUnitWithoutAnActorIsGivenOneWhereItLies) {
    // The change-unit control places actors in areas 1 and up only.
    SFieldTables field = m_world->GetFieldTables();
    for (std::uint32_t i = 0; i < field::kCells * field::kCells; ++i) field.cells[i].bytes[0] = field.cells[i].bytes[1] = 1;
    field.areas[1].state = 0;
    field.areas[1].kind = 1;
    AddType(kKnightMember, 400);
    CArmy& knight = Place(0, kKnightMember, 0, {1500.0f, 0.0f, 1700.0f, 1.0f});
    m_world->SetPartyUnitSlot(0, 0);
    ASSERT_EQ(knight.GetAreaIndex(), 1u);
    knight.OnDefeated(nullptr);
    knight.StartDeath();
    ASSERT_TRUE(knight.StartRevival());
    knight.CompleteRevival();
    EXPECT_EQ(knight.GetHp(), 400);
    ASSERT_GE(knight.GetActorId(), 0);
    ASSERT_LT(knight.GetActorId(), 300);
    EXPECT_EQ(m_world->GetActorArmySlot(static_cast<std::uint32_t>(knight.GetActorId())), 0u);
    EXPECT_EQ(knight.GetPosition().x, 1500.0f);
    EXPECT_EQ(knight.GetPosition().z, 1700.0f);
}

} // namespace

namespace {

TEST_F(UnitCounters, MotionQueriesWithoutThePackAnswerNothing) {
    AddType(kSlime, 100);
    const CArmy& slime = Place(100, kSlime, 1);
    EXPECT_EQ(slime.GetMotionPack(), nullptr);
    EXPECT_EQ(slime.GetPackWord24(), 0u);
    EXPECT_EQ(slime.GetPackPointer16(), nullptr);
    EXPECT_FALSE(slime.TestPackBit(0, 0));
    EXPECT_FALSE(TestMotionPackBit(nullptr, 0, 0));
    for (const std::int32_t id : {0, 1999, 2000, -1}) {
        EXPECT_EQ(slime.GetMotionEntry(id), nullptr) << id;
        EXPECT_EQ(slime.GetMotionRecord(id), nullptr) << id;
        EXPECT_EQ(slime.GetMotionEntryBlockA(id), nullptr) << id;
        EXPECT_FALSE(slime.IsMotionUsable(id)) << id;
        EXPECT_FALSE(slime.HasUsableLinkedMotion(id)) << id;
        EXPECT_FALSE(slime.IsMotionKind1(id)) << id;
        EXPECT_FALSE(slime.IsMotionFlag6(id) || slime.IsMotionFlag7(id)) << id;
    }
}

} // namespace

namespace {

TEST_F(UnitCounters, AnAttackOrderPicksTheNearestUnitOfTheKeyTheLastOfEqualOnes) {
    // On ground of kind 2 every candidate costs 65535: the distance decides.
    m_world->GetFieldTables().areas[0].kind = 2;
    const CUnitKey kStray = CUnitKey::Make(21, CUnitKey::kEnemyMonster);
    AddType(kKnightMember, 100);
    AddType(kSlime, 100);
    AddType(kStray, 100);
    Place(0, kKnightMember, 0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    Place(100, kSlime, 1, {4000.0f, 0.0f, 1000.0f, 1.0f});
    Place(101, kSlime, 1, {2500.0f, 0.0f, 1000.0f, 1.0f});
    Place(102, kStray, 1, {1200.0f, 0.0f, 1000.0f, 1.0f});
    Place(103, kSlime, 1, {1000.0f, 0.0f, 2500.0f, 1.0f});
    CAlgArmy* record = m_ai->GetArmy(0);
    EXPECT_FALSE(OrderUnitAttackNearest(0, kSlime, false)); // the AI is off
    record->m_flags |= 1u;
    EXPECT_FALSE(OrderUnitAttackNearest(0, CUnitKey{}, false));
    EXPECT_FALSE(OrderUnitAttackNearest(0, CUnitKey::Make(22, CUnitKey::kEnemyMonster), false)); // nobody of it
    ASSERT_TRUE(OrderUnitAttackNearest(0, kSlime, true));
    EXPECT_EQ(record->m_orderKind, 1u);
    EXPECT_EQ(record->m_orderTarget, 103u); // 1500 away as 101 is, and listed after it
    EXPECT_NE(record->GetFlags() & (1ull << 35), 0u);

    // A wave keeps the order for the units it places later, even without units now.
    EXPECT_TRUE(OrderWaveAttackNearest(5, kSlime, true));
    EXPECT_TRUE(m_world->GetWave(5)->orderKey.id == kSlime.id && m_world->GetWave(5)->orderKey.kind == kSlime.kind);
    EXPECT_FALSE(OrderWaveAttackNearest(64, kSlime, true));
}

} // namespace
