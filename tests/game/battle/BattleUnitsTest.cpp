/*
 * Checks units, sides and the grid in a running world. The fixture loads the parameter words and
 * the monster and family records, then initialises the world. A test adds a unit type, places an
 * army with that type's key, changes the army, and reads the outcome back from the army, its
 * side's lists, the grid and the regular calls. Managers, services and the environment are reached
 * through global instances, so a test that installs a local object there clears the pointer before
 * it ends.
 */
#include "game/battle/Battle.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/RegularCall.h"
#include "game/battle/UnitTypes.h"
#include "game/data/CharacterFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/MonsterFixData.h"
#include "game/data/RewardFixData.h"

#include "tests/game/battle/CommonWords.h"
#include "tests/source/system/EngineSystemFixture.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

constexpr std::int32_t kUnitsGauge = 100;

// A world with its managers, monsters 20 (2000 HP, height offsets 0..50) and 21
// (height offsets 30..40), family 3, and a gauge of 100 points.
class BattleUnitsTest : public SmallSystemHeapTest {
protected:
    // The records have to be loaded before a test adds types, and the instance is set before Init,
    // so code that asks for the world while it initialises finds this one.
    void SetUp() override {
        SmallSystemHeapTest::SetUp();
        LoadGaugeSize();
        CAllMonsterData::Create();
        fixtures::Bytes monsters;
        for (const auto& [id, low, high] : {std::tuple{20, 0, 50}, std::tuple{21, 30, 40}}) {
            CMonsterData m{};
            m.Reset();
            m.id = static_cast<std::int16_t>(id);
            m.maxHp = 2000;
            // The words array starts at the record's word 4, so word n is at index n - 4: the low
            // and high height offsets, words 11 and 12, land at 7 and 8.
            m.words[11 - 4] = static_cast<std::int16_t>(low);
            m.words[12 - 4] = static_cast<std::int16_t>(high);
            // Monster 20 draws its drops from tables 4 and 5 (words 23 and 24).
            if (id == 20) m.words[23 - 4] = 4, m.words[24 - 4] = 5;
            fixtures::Append(monsters, fixtures::WriteRecord(m));
        }
        ASSERT_TRUE(fixtures::ReadInto(*CAllMonsterData::GetInstance(), monsters));
        CAllFamilyData::Create();
        CFamilyData family{};
        family.Reset();
        family.id = 3;
        ASSERT_TRUE(fixtures::ReadInto(*CAllFamilyData::GetInstance(), fixtures::WriteRecord(family)));
        m_world = std::make_unique<CBattle>();
        CBattle::SetInstance(m_world.get());
        m_world->Init();
    }
    // Runs the set-up backwards: the world terminates while its instance pointer and the record
    // tables still stand, and the pointer is cleared before the object it names is freed.
    void TearDown() override {
        m_world->Term();
        CBattle::SetInstance(nullptr);
        m_world.reset();
        CAllFamilyData::Destroy();
        CAllMonsterData::Destroy();
        GameParameterBlocks::Destroy();
        SmallSystemHeapTest::TearDown();
    }
    static void LoadGaugeSize() { LoadCommonWordsForTest({{112, kUnitsGauge}, {123, 100}, {135, 100}}); }
    CUnitTypeManager& Types() { return *CUnitTypeManager::GetInstance(); }
    // The type may be loaded already when several units share an id, so that result is dropped.
    // Place is checked with EXPECT because gtest's ASSERT macros return without a value and cannot
    // stand in a function that returns a reference.
    CArmy& PlaceMonster(std::uint32_t slot, std::uint16_t id, std::int32_t side, Vector4 at) {
        (void)Types().AddUnitType(CUnitKey::Make(id, CUnitKey::kEnemyMonster));
        CArmy& army = m_world->GetArmy(slot);
        EXPECT_TRUE(army.Place(side, at, 0.0f, CUnitKey::Make(id, CUnitKey::kEnemyMonster)));
        return army;
    }

    std::unique_ptr<CBattle> m_world;
};

// A run is a start and a count into the group's slot list, so start 3 and count 2 look at entries
// 3 and 4. An empty run skips the loop and gives false.
bool GridListsSlot(const CUnitGrid& grid, std::uint32_t group, std::uint32_t slot, std::uint32_t cell) {
    const CUnitGrid::SRun run = grid.GetRun(group, cell);
    for (std::uint32_t i = run.start; i < static_cast<std::uint32_t>(run.start) + run.count; ++i)
        if (grid.GetSlot(group, i) == slot) return true;
    return false;
}

} // namespace

TEST_F(BattleUnitsTest, PlacementTakesTheTypesKeyHeightAndResources) {
    ASSERT_TRUE(Types().AddUnitType(CUnitKey::Make(3, CUnitKey::kFamilyMember, 2)));
    CArmy& member = m_world->GetArmy(12);
    // Any id in party slot 2 finds the member standing there.
    ASSERT_TRUE(member.Place(0, {1000.0f, -50.0f, 1000.0f, 1.0f}, 0.5f, CUnitKey::Make(77, CUnitKey::kFamilyMember, 2)));
    EXPECT_EQ(member.GetKey().id, 3);
    EXPECT_EQ(member.GetPosition().y, 0.0f); // lifted to the (flat) terrain
    EXPECT_EQ(member.GetMaxHp(), 40);        // no growth row
    EXPECT_TRUE(member.IsActive());
    EXPECT_TRUE(member.IsPartyMember());
    // Placement enters the unit in the list of all units, its side's list and the grid group with
    // the side's number, and adds one regular call, which later carries out the removal.
    EXPECT_EQ(m_world->GetAllUnits().GetCount(), 1);
    EXPECT_TRUE(m_world->GetSide(0)->units.Contains(12u));
    EXPECT_TRUE(GridListsSlot(m_world->GetUnitGrid(), 0, 12, m_world->GetUnitGrid().GetCellIndex(member.GetPosition())));
    EXPECT_EQ(CRegularCallManager::GetInstance()->GetCount(), 1u);

    // Height offsets: none in the companion slots 464..487, and none from a zero minimum.
    CArmy& lifted = PlaceMonster(100, 21, 1, {3000.0f, 0.0f, 3000.0f, 1.0f});
    EXPECT_GE(lifted.GetPosition().y, 30.0f);
    EXPECT_LE(lifted.GetPosition().y, 40.0f);
    // Same type as the lifted unit, but slot 470 lies in 464..487 and stays on the ground. Monster
    // 20 below has the range 0..50, and its zero minimum turns the offset off although its maximum
    // is not zero.
    EXPECT_EQ(PlaceMonster(470, 21, 1, {3000.0f, 0.0f, 3000.0f, 1.0f}).GetPosition().y, 0.0f);
    EXPECT_EQ(PlaceMonster(101, 20, 1, {3000.0f, 0.0f, 3000.0f, 1.0f}).GetPosition().y, 0.0f);
    EXPECT_EQ(lifted.GetMaxHp(), 2000);

    // The key of player 0's controlled party slot (slot 0): none loaded there yet.
    CArmy& proxy = m_world->GetArmy(103);
    EXPECT_FALSE(proxy.SetKeyOfPlayer(0));
    EXPECT_FALSE(proxy.SetKeyOfPlayer(2));
    // Player 1 now controls party slot 2, where a member type is loaded, so the army takes that
    // type's key: id 3 and party slot 2.
    Types().SetControlledPartySlot(1, 2);
    ASSERT_TRUE(proxy.SetKeyOfPlayer(1));
    EXPECT_EQ(proxy.GetKey().id, 3);
    EXPECT_EQ(proxy.GetKey().partySlot, 2);

    // Refusals: side 2, a key without an index, a type not loaded.
    CArmy& other = m_world->GetArmy(102);
    EXPECT_FALSE(other.Place(2, {}, 0.0f, CUnitKey::Make(20, CUnitKey::kEnemyMonster)));
    EXPECT_FALSE(other.Place(0, {}, 0.0f, CUnitKey::Make(10, CUnitKey::kArms)));
    EXPECT_FALSE(other.Place(0, {}, 0.0f, CUnitKey::Make(22, CUnitKey::kEnemyMonster)));
    EXPECT_FALSE(other.IsActive());
}

TEST_F(BattleUnitsTest, HitPointCapsAndSharedHitPoints) {
    CArmy& a = PlaceMonster(30, 20, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    CArmy& b = PlaceMonster(31, 20, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    CArmy& c = PlaceMonster(32, 20, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    // The caps are tried with values that tell them apart: 5000000 passes the general 999999,
    // 20000 fits under that but not under a commander's 9999, and 5000 fits under both but not
    // under a family member's 999.
    a.SetMaxHp(5000000);
    EXPECT_EQ(a.GetMaxHp(), 999999);
    a.SetFlags2(1u); // commander
    a.SetMaxHp(20000);
    EXPECT_EQ(a.GetMaxHp(), 9999);
    a.ClearFlags2(1u);
    ASSERT_TRUE(Types().AddUnitType(CUnitKey::Make(3, CUnitKey::kFamilyMember)));
    CArmy& family = m_world->GetArmy(13);
    ASSERT_TRUE(family.Place(0, {}, 0.0f, CUnitKey::Make(3, CUnitKey::kFamilyMember)));
    family.SetMaxHp(5000);
    EXPECT_EQ(family.GetMaxHp(), 999);

    for (CArmy* army : {&a, &b, &c}) {
        army->SetMaxHp(1000);
        army->SetHp(500);
        ASSERT_TRUE(army->JoinSharedHp());
    }
    EXPECT_FALSE(a.JoinSharedHp()); // already shares
    c.SetFlags(1ull << 3);          // defeated: skipped
    // 500 + 100 gives 600 in a and b. If the change came back from b to a, it would be added again
    // and a would read 700. The defeated c keeps its 500.
    a.AddHp(100);
    EXPECT_EQ(a.GetHp(), 600);
    EXPECT_EQ(b.GetHp(), 600); // the same delta, applied once
    EXPECT_EQ(c.GetHp(), 500);
    b.SetHp(50);
    EXPECT_EQ(a.GetHp(), 50);
    a.AddHp(-100000);
    EXPECT_EQ(a.GetHp(), 0);
    EXPECT_EQ(b.GetHp(), 0);
}

TEST_F(BattleUnitsTest, TheGaugeIsFullAtGAndNeverPassesIt) {
    ASSERT_TRUE(Types().AddUnitType(CUnitKey::Make(3, CUnitKey::kFamilyMember, 0)));
    CArmy& member = m_world->GetArmy(14);
    ASSERT_TRUE(member.Place(0, {}, 0.0f, CUnitKey::Make(3, CUnitKey::kFamilyMember, 0)));
    CBattleEnv env;
    env.SetScenarioId(67); // unlocked level 4
    CBattleEnv::SetInstance(&env);
    EXPECT_FALSE(member.IsGaugeFullAt(kUnitsGauge - 1));
    EXPECT_TRUE(member.IsGaugeFullAt(kUnitsGauge));
    EXPECT_EQ(member.AddGaugePoints(99), 99);
    EXPECT_FALSE(member.IsGaugeFull());
    // The return value is the gauge after the addition, not the part taken in: 99 + 500 stops at
    // 100, where the part taken in would be 1.
    EXPECT_EQ(member.AddGaugePoints(500), kUnitsGauge);
    EXPECT_TRUE(member.IsGaugeFull());
    member.SetGauge(0);
    member.SetGaugeLevel(-1);
    EXPECT_EQ(member.GetGauge(), 0);
    member.SetGaugeLevel(1);
    EXPECT_EQ(member.GetGauge(), kUnitsGauge);

    member.SetGauge(0);
    member.SetFlags(1ull << 37); // locked
    EXPECT_EQ(member.AddGaugePoints(10), 0);
    CArmy& monster = PlaceMonster(40, 20, 1, {});
    EXPECT_EQ(monster.AddGaugePoints(10), 0); // not a party member

    // No unlocked level: the gauge stays at 0.
    env.SetScenarioId(3);
    // The lock is taken off again, so the missing level is the one reason left for the 0.
    member.ClearFlags(1ull << 37);
    EXPECT_EQ(member.AddGaugePoints(10), 0);
    CBattleEnv::SetInstance(nullptr);
}

TEST_F(BattleUnitsTest, MovesKeepTheGridAndRemovalEmptiesIt) {
    CArmy& unit = PlaceMonster(50, 20, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    CUnitGrid& grid = m_world->GetUnitGrid();
    const std::uint32_t first = grid.GetCellIndex(unit.GetPosition());
    unit.ApplyMove({5000.0f, 0.0f, 1000.0f, 1.0f});
    const std::uint32_t second = grid.GetCellIndex(unit.GetPosition());
    EXPECT_FALSE(GridListsSlot(grid, 1, 50, first));
    EXPECT_TRUE(GridListsSlot(grid, 1, 50, second));
    // Off the grid and back somewhere else: out of the old cell, into the new one.
    unit.ApplyMove({70000.0f, 0.0f, 1000.0f, 1.0f});
    // x = 70000 has no cell, so the group lists nobody while the unit itself lives on. The next
    // move has to work from a unit that is in no cell, and the count of 1 after it rules out a
    // leftover entry.
    EXPECT_EQ(grid.GetCount(1), 0u);
    unit.ApplyMove({9000.0f, 0.0f, 9000.0f, 1.0f});
    EXPECT_FALSE(GridListsSlot(grid, 1, 50, second));
    EXPECT_TRUE(GridListsSlot(grid, 1, 50, grid.GetCellIndex(unit.GetPosition())));
    EXPECT_EQ(grid.GetCount(1), 1u);

    // Marked removed, its regular call completes the removal within ten steps.
    unit.SetFlags(1ull << 6);
    // The flag is a request that the unit's regular call acts on while it is stepped. What
    // placement set up goes again: the grid entry, the side's entry, the entry among all units and
    // the call itself.
    for (int step = 0; step < 10; ++step) CRegularCallManager::GetInstance()->StepAll(1);
    EXPECT_EQ(grid.GetCount(1), 0u);
    EXPECT_FALSE(m_world->GetSide(1)->units.Contains(50u));
    EXPECT_EQ(m_world->GetAllUnits().GetCount(), 0);
    EXPECT_EQ(CRegularCallManager::GetInstance()->GetCount(), 0u);
}

namespace {

// A combat scene (the set-up's word 30) in which player 0 stands on side 0.
void EnterCombatScene(CBattleEnv& env) {
    // Works on a copy and writes it back whole. The caller owns the environment and must clear the
    // instance before env goes out of scope. The player manager must already exist, which the
    // world's Init sees to.
    S_BATTLE_SCENARIO_SETUP setup = env.GetSetup();
    setup.scenarioWord30 = 1;
    env.SetScenarioSetupUnchecked(setup);
    CBattleEnv::SetInstance(&env);
    CPlayerManager::GetInstance()->SetSideIndex(0, 0);
}

} // namespace

TEST_F(BattleUnitsTest, ASideMarksItsKeyUnitOnlyWhileItIsTheOnlyOne) {
    CBattleEnv env;
    EnterCombatScene(env);
    S_BATTLE_SIDE& enemies = *m_world->GetSide(1);
    CArmy& first = PlaceMonster(60, 20, 1, {});
    CArmy& second = PlaceMonster(61, 20, 1, {});
    EXPECT_FALSE(enemies.IsPlayerSide());
    EXPECT_TRUE(m_world->GetSide(0)->IsPlayerSide());
    // The first key unit becomes the lead. After the second add of 60 the list reads 60, 61, 60,
    // and the later steps rely on that.
    ASSERT_TRUE(enemies.AddKeyUnit(60));
    EXPECT_EQ(enemies.lead, 60u);
    ASSERT_TRUE(enemies.AddKeyUnit(61));
    ASSERT_TRUE(enemies.AddKeyUnit(60)); // listed twice
    enemies.RefreshTargetMarks();
    EXPECT_EQ(first.GetFlags2() & 0x60u, 0u); // two commanders: nobody marked
    second.SetFlags(1ull << 3);                // defeated
    // With 61 defeated, 60 is the one key unit still standing. Its two listings count as one unit:
    // it gets bits 5 and 6 and enters the marked list once.
    enemies.RefreshTargetMarks();
    EXPECT_EQ(first.GetFlags2() & 0x60u, 0x60u);
    EXPECT_EQ(enemies.markedTargets.GetCount(), 1);
    // Takes out one listing, so 61 moves up as lead although it is defeated, and 60 is still
    // listed behind it.
    EXPECT_TRUE(enemies.RemoveKeyUnit(60));
    EXPECT_EQ(enemies.lead, 61u);
    EXPECT_TRUE(enemies.RemoveSideUnit(60)); // the second listing leaves with the unit
    EXPECT_FALSE(enemies.keyUnits.Contains(60u));
    EXPECT_EQ(enemies.CountRegularUnits(), 1u);

    CPlayerManager::Destroy();
    EXPECT_TRUE(enemies.IsPlayerSide()); // without a player manager every side is
    CPlayerManager::Create();
    CBattleEnv::SetInstance(nullptr);
}

TEST_F(BattleUnitsTest, TheObjectiveTargetIsMarkedBesideTheKeyUnitsAndLosesItsMarkAfterwards) {
    // Stands in for the game's services and lets the test name the objective's unit. 536 means no
    // unit, the same number an empty party slot reads.
    struct ObjectiveServices : IBattleServices {
        std::uint32_t target = 536;
        std::uint32_t FindObjectiveTargetUnit() override { return target; }
    } services;
    SetBattleServices(&services);
    CBattleEnv env;
    EnterCombatScene(env);
    S_BATTLE_SIDE& enemies = *m_world->GetSide(1);
    CArmy& first = PlaceMonster(60, 20, 1, {});
    CArmy& second = PlaceMonster(61, 20, 1, {});
    ASSERT_TRUE(enemies.AddKeyUnit(60));
    ASSERT_TRUE(enemies.AddKeyUnit(61));
    // 0xE0 is three bits. A marked unit has 0x20; 0x40 is added for the side's sole key unit and
    // 0x80 for the objective's target, so the target below reads 0xA0 and the key unit 0x60.
    constexpr std::uint32_t kMarks = 0xE0u;
    services.target = 61;
    enemies.RefreshTargetMarks(); // two key units mark nobody; the objective still is
    EXPECT_EQ(first.GetFlags2() & kMarks, 0u);
    EXPECT_EQ(second.GetFlags2() & kMarks, 0xA0u);
    EXPECT_TRUE(enemies.markedTargets.Contains(61u));

    services.target = 536;
    enemies.RefreshTargetMarks();
    EXPECT_EQ(second.GetFlags2() & kMarks, 0u);
    EXPECT_EQ(enemies.markedTargets.GetCount(), 0);

    second.SetFlags(1ull << 3); // a fallen unit is not marked again
    services.target = 61;
    enemies.RefreshTargetMarks();
    EXPECT_EQ(second.GetFlags2() & kMarks, 0u);
    EXPECT_EQ(first.GetFlags2() & kMarks, 0x60u); // now the only key unit

    SetBattleServices(nullptr);
    CBattleEnv::SetInstance(nullptr);
}

TEST_F(BattleUnitsTest, TheActorLayerFindsGroupUnitsAndPartyMembersThroughTheWorld) {
    CArmy& near = PlaceMonster(70, 20, 1, {10000.0f, 0.0f, 10000.0f, 1.0f});
    CArmy& far = PlaceMonster(71, 20, 1, {30000.0f, 0.0f, 10000.0f, 1.0f});
    near.SetActorId(5);
    far.SetActorId(6);
    CBattleActionWorld actions;
    std::uint32_t found[4] = {};
    ASSERT_EQ(actions.CollectGroupUnits(1, {10500.0f, 0.0f, 10000.0f, 1.0f}, 2000.0f, found, 4), 1u);
    EXPECT_EQ(found[0], 5u);
    // The far unit stands 19500 from the centre and is listed with a radius of 7000, though not
    // with 2000. The radius is a rough reach, and a caller that needs an exact distance has to
    // measure it.
    EXPECT_EQ(actions.CollectGroupUnits(1, {10500.0f, 0.0f, 10000.0f, 1.0f}, 7000.0f, found, 4), 2u);
    EXPECT_EQ(actions.CollectGroupUnits(0, {10500.0f, 0.0f, 10000.0f, 1.0f}, 7000.0f, found, 4), 0u);
    std::uint32_t actor = 0;
    EXPECT_FALSE(actions.GetPartyMemberUnit(0, &actor));
    m_world->SetPartyUnitSlot(0, 70);
    EXPECT_TRUE(actions.GetPartyMemberUnit(0, &actor));
    EXPECT_EQ(actor, 5u);
    EXPECT_EQ(actions.GetAreaIndexAt({10000.0f, 0.0f, 10000.0f, 1.0f}), 160u); // no stage loaded
}

TEST_F(BattleUnitsTest, ACommanderOutsideThePartyGainsThePartysBonus88) {
    CBattleEnv env;
    S_BATTLE_SCENARIO_SETUP setup = env.GetSetup();
    setup.party[0].key = CUnitKey::Make(3, CUnitKey::kFamilyMember, 0);
    setup.party[0].bonuses.SetWhole(88, 20);
    env.SetScenarioSetupUnchecked(setup);
    CBattleEnv::SetInstance(&env);
    ASSERT_TRUE(Types().AddUnitType(CUnitKey::Make(3, CUnitKey::kFamilyMember, 0)));
    CArmy& commander = PlaceMonster(80, 20, 1, {});
    EXPECT_EQ(commander.GetMaxHp(), 2000); // not a commander yet
    commander.SetFlags2(1u);
    // The 20 in the party record is taken as a percentage: 2000 + 2000 x 20 / 100 = 2400. The
    // current hit points rise with the maximum.
    commander.ApplyCommanderHpBonus();
    EXPECT_EQ(commander.GetMaxHp(), 2400);
    EXPECT_EQ(commander.GetHp(), 2400);

    // Experience saturates at both ends; without growth rows no level is reached.
    auto* member = dynamic_cast<CUnitTypeFamily*>(Types().FindUnitType(CUnitKey::Make(3, CUnitKey::kFamilyMember, 0)));
    ASSERT_NE(member, nullptr);
    EXPECT_FALSE(member->AddExp(20000000));
    EXPECT_EQ(member->GetExp(), 9999999);
    EXPECT_FALSE(member->AddExp(-2147483647));
    EXPECT_EQ(member->GetExp(), 0);
    CBattleEnv::SetInstance(nullptr);
}

// A monster's unit type brings the looks its drops may wear into the battle's
// resources: every look 0..99 of both its reward tables, a look given twice once.
TEST_F(BattleUnitsTest, AMonstersTypePreparesTheLooksOfItsTablesDrops) {
    CAllRewardContentsData::Create();
    CAllRewardTableData::Create();
    fixtures::Bytes contents;
    for (const auto& [id, look] : {std::pair<std::int16_t, std::int16_t>{1, 40}, {2, 41}, {3, -1}, {4, 40}}) {
        CRewardContentsData c{};
        c.Reset();
        c.id = id;
        c.kind = 1;
        c.valueA = 0;
        c.valueB = 1;
        c.valueC = look;
        fixtures::Append(contents, fixtures::WriteRecord(c));
    }
    ASSERT_TRUE(fixtures::ReadInto(*CAllRewardContentsData::GetInstance(), contents));
    fixtures::Bytes tables;
    // Table 4 holds contents 1 and 3, table 5 holds 2 and 4. Monster 20 therefore meets look 40,
    // then -1, which is no look, then 41, and 40 a second time.
    for (const auto& [id, first, second] : {std::tuple<std::int16_t, std::int16_t, std::int16_t>{4, 1, 3}, {5, 2, 4}}) {
        CRewardTableData t{};
        t.Reset();
        t.id = id;
        t.mode = 1;
        t.contentIds[0] = first;
        t.contentIds[1] = second;
        fixtures::Append(tables, fixtures::WriteRecord(t));
    }
    ASSERT_TRUE(fixtures::ReadInto(*CAllRewardTableData::GetInstance(), tables));
    ASSERT_TRUE(Types().AddUnitType(CUnitKey::Make(21, CUnitKey::kEnemyMonster)));
    EXPECT_FALSE(m_world->HasExtraResourceId(40)) << "monster 21 names no table";
    ASSERT_TRUE(Types().AddUnitType(CUnitKey::Make(20, CUnitKey::kEnemyMonster)));
    EXPECT_TRUE(m_world->HasExtraResourceId(40));
    EXPECT_TRUE(m_world->HasExtraResourceId(41));
    CAllRewardTableData::Destroy();
    CAllRewardContentsData::Destroy();
}

// The experience a battle gives goes into the member's type at once; the level it reaches
// waits for the pending level change, which brings the maxima along and refills the
// hit points.
TEST_F(BattleUnitsTest, APendingLevelChangeGivesTheMemberTheLevelItsExperienceReached) {
    // Family 3's growth: level l from 500 (l - 1) experience, 100 l hit and 10 l magic points.
    CGrowFixData growth;
    growth.Reset();
    // Levels count from 1, and row 0 is left as Reset made it. Level 3 starts at 1000 experience
    // and level 4 at 1500, so the 1200 added below ends at level 3. The largest value, 100 x 99 =
    // 9900, fits the 16-bit field.
    for (std::int32_t l = 1; l <= 99; ++l) {
        CGrowRow& row = growth.rows[l];
        row.exp = static_cast<std::uint32_t>(500 * (l - 1));
        row.level = static_cast<std::int8_t>(l);
        row.maxHp = static_cast<std::int16_t>(100 * l);
        row.maxMp = static_cast<std::int16_t>(10 * l);
    }
    fixtures::PackedContainerWriter container(0);
    // The growth record belongs at item 3, the family's id, so three empty items go in front of
    // it.
    for (std::uint32_t i = 0; i < 3; ++i) container.Add(fixtures::Bytes{});
    container.Add(fixtures::WriteRecord(growth));
    fixtures::Bytes stored = container.Build();
    CAllGrowFixData::Create();
    CArchive ar;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(stored.size()), stored.data());
    ASSERT_TRUE(CAllGrowFixData::GetInstance()->ReadAll(ar, true));

    const CUnitKey key = CUnitKey::Make(3, CUnitKey::kFamilyMember, 0);
    ASSERT_TRUE(Types().AddUnitType(key));
    auto* type = dynamic_cast<CUnitTypeFamily*>(Types().FindUnitType(key));
    ASSERT_NE(type, nullptr);
    // Zero experience is row 1, so the member placed next takes its 100 hit points from there, not
    // the 40 of a type without growth rows.
    type->ApplyExperience(0);
    CArmy& member = m_world->GetArmy(12);
    ASSERT_TRUE(member.Place(0, {1000.0f, 0.0f, 1000.0f, 1.0f}, 0.0f, key));
    ASSERT_EQ(member.GetMaxHp(), 100);
    (void)member.SetHp(30);
    member.SetMp(5);
    // True because a level was reached. The type has the experience at once, but the army keeps
    // its old level until ApplyLevelChange, so the two differ in between.
    EXPECT_TRUE(type->AddExp(1200));
    EXPECT_EQ(member.GetLevel(), 1) << "until the change applies";
    member.ApplyLevelChange();
    EXPECT_EQ(member.GetLevel(), 3);
    EXPECT_EQ(member.GetMaxHp(), 300);
    EXPECT_EQ(member.GetHp(), 300) << "refilled";
    EXPECT_EQ(member.GetMaxMp(), 30);
    EXPECT_EQ(member.GetMp(), 5) << "the magic points are not refilled";

    // A monster has no level to reach: nothing changes.
    CArmy& monster = PlaceMonster(80, 20, 1, {});
    (void)monster.SetHp(5);
    monster.ApplyLevelChange();
    EXPECT_EQ(monster.GetMaxHp(), 2000);
    EXPECT_EQ(monster.GetHp(), 5);
    CAllGrowFixData::Destroy();
}
