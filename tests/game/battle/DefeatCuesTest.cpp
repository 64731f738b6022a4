/*
 * Follows a unit's fall through the battle: defeat, death, dropped rewards, and what the HUD,
 * sound player, trophy list, spawn waves and save data hear of it. The fixture installs recorders
 * for effects, services and sounds as program-wide pointers, then places a knight that player 0
 * controls as the usual killer. Tests call the real steps, such as OnDefeated followed by
 * DropRewards or StartDeath, and read the recorders or the battle state. Later tests enter further
 * down, at granting, committing or checking a single reward, and detach their save data before it
 * is freed.
 */
#include "game/battle/ArmySpawn.h"
#include "game/battle/BattleCues.h"
#include "game/battle/BattleRewards.h"
#include "game/battle/BattleServices.h"
#include "game/battle/SpawnWaves.h"
#include "game/data/BattleFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/IdExclusion.h"
#include "game/data/ItemFixData.h"
#include "game/data/RewardFixData.h"
#include "game/data/RewardManager.h"
#include "source/system/Random.h"
#include "game/main/TrophyManager.h"
#include "tests/game/battle/BattleCueRecorders.h"
#include "tests/game/battle/UnitLifeFixture.h"
#include "tools/fixtures/BattleSetupWriter.h"
#include "tools/fixtures/StoredRecords.h"

namespace {

// Id 20 ties the tests together: battle entries, the allied record, the exclusion flag and the
// monster record below all use it to find this foe.
const CUnitKey kFoe = CUnitKey::Make(20, CUnitKey::kEnemyMonster);
const CUnitKey kKnight = CUnitKey::Make(3, CUnitKey::kFamilyMember, 0);

// A stage whose blocking grid may be closed everywhere, and a HUD that records.
class DefeatStage final : public IBattleServices {
public:
    // One answer for every area and bit, so a test closes or opens the whole field with a single
    // switch.
    bool IsAreaBitSet(std::uint32_t, std::uint32_t) const override { return blocked; }
    void ShowDamagePopup(std::uint32_t slot, std::int32_t amount, const Vector4&, bool isMp, bool healStyle) const override {
        popups.push_back({slot, amount, isMp, healStyle});
    }
    void ShowAllyMonsterDefeat(std::uint32_t killer) const override { allyDefeats.push_back(killer); }
    void PostRewardLine(std::uint32_t kind, std::int32_t count, std::int32_t id) override {
        rewardLines.push_back({kind, count, id});
    }
    void AddDefeatedUnit(std::uint32_t slot) override { defeated.push_back(slot); }
    struct SRewardLine {
        std::uint32_t kind;
        std::int32_t count, id;
        bool operator==(const SRewardLine&) const = default;
    };
    std::vector<SRewardLine> rewardLines;
    std::vector<std::uint32_t> defeated;

    struct SPopup {
        std::uint32_t slot;
        std::int32_t amount;
        bool isMp, healStyle;
        bool operator==(const SPopup&) const = default;
    };
    bool blocked = false;
    mutable std::vector<SPopup> popups;
    mutable std::vector<std::uint32_t> allyDefeats;
};

class DefeatCues : public UnitLifeTest {
protected:
    void SetUp() override {
        UnitLifeTest::SetUp();
        m_foe = &AddType(kFoe, 100);
        AddType(kKnight, 500);
        SetActionEffects(&m_effects);
        SetBattleServices(&m_stage);
        // The sound lists are globals that outlive a test, so they are emptied before the recorder
        // is attached.
        g_battleSounds.clear();
        g_battleSoundsPlaced.clear();
        SetBattleSoundObserver(&RecordBattleSound);
        m_knight = &Place(0, kKnight, 0);
        MakePlayer(0);
    }
    // The installed pointers lead to members of this fixture, so they are cleared before the base
    // tears down and the members go away.
    void TearDown() override {
        SetBattleSoundObserver(nullptr);
        SetBattleServices(nullptr);
        SetActionEffects(nullptr);
        UnitLifeTest::TearDown();
    }
    std::uint32_t CountDrops(std::uint8_t kind) const {
        std::uint32_t n = 0;
        for (std::uint32_t i = 0; i < CRewardManager::kItemCount; ++i) n += CRewardManager::GetInstance()->GetItem(i)->kind == kind ? 1 : 0;
        return n;
    }
    // Defeats the foe but leaves its drops to the caller, who can still set the death state or the
    // guardian flag that DropRewards goes by.
    CArmy& FallenFoe(std::uint32_t slot) {
        CArmy& foe = Place(slot, kFoe, 1);
        foe.OnDefeated(m_knight);
        return foe;
    }

    RecordingBattleEffects m_effects;
    DefeatStage m_stage;
    LifeUnitType* m_foe = nullptr;
    CArmy* m_knight = nullptr;
};

} // namespace

TEST_F(DefeatCues, CoinsShowTheTierOfTheGoldPaid) {
    // Tiers end below 50, 100 and 200 gold; their drops are thrown as 2, 3, 4 and 5 coins.
    LoadParameterWordsForTest({{{1, 26}, 50},
                               {{1, 27}, 100},
                               {{1, 28}, 200},
                               {{1, 22}, 2},
                               {{1, 23}, 3},
                               {{1, 24}, 4},
                               {{1, 25}, 5}});
    ResetRewardDropCounts();
    struct SCase {
        std::int16_t gold;
        std::int32_t effect;
        std::uint32_t sound;
    };
    // Effect and sound change at different limits. The effect moves to 743 at 50 and has reached
    // 744 by 199, while the sound stays at 35 until 200. So 199 gives 744 with sound 35 and four
    // coins, and 200 gives 744 with sound 36 and five.
    const SCase cases[] = {{0, 742, 34}, {49, 742, 34}, {50, 743, 35}, {199, 744, 35}, {200, 744, 36}, {900, 744, 36}};
    for (const SCase& c : cases) {
        m_foe->SetRewards(c.gold, 0);
        m_effects.plays.clear();
        g_battleSounds.clear();
        CArmy& foe = Place(100, kFoe, 1);
        foe.AwardGold(0, 100);
        EXPECT_EQ(m_effects.plays, (std::vector<std::int32_t>{c.effect})) << c.gold;
        EXPECT_EQ(g_battleSounds, (std::vector<std::uint32_t>{c.sound})) << c.gold;
        // Frees slot 100 so that the next case can place a new foe there with its own gold.
        foe.Reset(100);
    }
    // Every case's gold became a drop: 0 and 49 gold 2 coins each, 50 3, 199 4, 200 and
    // 900 5.
    SRewardDropCounts counts = GetRewardDropCounts();
    EXPECT_EQ(counts.moneyDrops, 6u);
    EXPECT_EQ(counts.coins, 2u + 2u + 3u + 4u + 5u + 5u);
    EXPECT_EQ(counts.itemDrops, 0u);
    EXPECT_EQ(counts.grantedAtOnce, 0u);
    // Money taken at once shows no coins.
    m_env.SetFlags(m_env.GetFlags() | (1ull << 8));
    // With flag bit 8 set the gold skips the thrown drop: the drop count stays at 6 and the
    // at-once count goes from 0 to 1.
    m_effects.plays.clear();
    Place(101, kFoe, 1).AwardGold(0, 100);
    EXPECT_TRUE(m_effects.plays.empty());
    counts = GetRewardDropCounts();
    EXPECT_EQ(counts.moneyDrops, 6u);
    EXPECT_EQ(counts.grantedAtOnce, 1u);
}

TEST_F(DefeatCues, ARecruitDropFallsOnOpenGroundOrNowhere) {
    CAllyMonsterData ally{};
    ally.Reset();
    ally.id = 20;
    ally.word12 = 7;
    m_foe->allyRecord = &ally;

    // The drop point is blocked and no one has open ground: nothing drops.
    m_stage.blocked = true;
    CArmy& first = FallenFoe(100);
    first.SetDeathState23();
    first.DropRewards();
    // Flag bit 11 is set even though nothing fell, so it tells that the drop step ran, not that a
    // reward exists.
    EXPECT_NE(first.GetFlags() & (1ull << 11), 0u);
    EXPECT_EQ(CountDrops(17), 0u);

    // The killer's open ground takes it: one recruit of the allied record's value.
    m_knight->SetFlags(1ull << 50);
    // Flag bit 50 on the killer marks its ground as open; the field itself is still blocked, so
    // the drop must have moved to the knight.
    CArmy& second = FallenFoe(101);
    second.SetDeathState23();
    second.DropRewards();
    ASSERT_EQ(CountDrops(17), 1u);
    for (std::uint32_t i = 0; i < CRewardManager::kItemCount; ++i) {
        const CRewardItem* item = CRewardManager::GetInstance()->GetItem(i);
        if (item->kind != 17) continue;
        EXPECT_EQ(item->id, 20);
        EXPECT_EQ(item->extraValue, 7);
        EXPECT_EQ(item->sourceValue, 20);
    }
    // Without death state 23 there is no recruit.
    CArmy& third = FallenFoe(102);
    third.DropRewards();
    EXPECT_EQ(CountDrops(17), 1u);

    // Open ground, but an arms unit stands within 300 and the killer has no open
    // ground: nothing drops.
    m_stage.blocked = false;
    // The fallback used by the second foe has to go, or the arms unit could merely push the drop
    // over to the knight.
    m_knight->ClearFlags(1ull << 50);
    const CUnitKey arms = CUnitKey::Make(2, CUnitKey::kArms);
    AddType(arms, 50);
    Place(200, arms, 0, {1200.0f, 0.0f, 1000.0f, 1.0f});
    CArmy& fourth = FallenFoe(103);
    fourth.SetDeathState23();
    fourth.DropRewards();
    EXPECT_EQ(CountDrops(17), 1u);
}

TEST_F(DefeatCues, AMonsterDefeatAsksForItsTrophyUnlessItsIdIsExcluded) {
    CTrophyManager::Create();
    (void)FallenFoe(100);
    EXPECT_TRUE(CTrophyManager::GetInstance()->IsRequested(2));
    // Requests stay set until cleared, so without this the next check would see the one from slot
    // 100.
    CTrophyManager::GetInstance()->ClearRequests();
    // The table is a global indexed by monster id; the flag is put back to 0 below so that other
    // tests see monster 20 as usual.
    g_monsterExclusionFlags[20] = 1;
    (void)FallenFoe(101);
    EXPECT_FALSE(CTrophyManager::GetInstance()->IsRequested(2));
    g_monsterExclusionFlags[20] = 0;
    // Killed by its own side: no record, no trophy.
    CArmy& a = Place(102, kFoe, 1);
    // Both units are on side 1, and the requests were last cleared before slot 101 fell, so a
    // request found here would come from this kill.
    CArmy& b = Place(103, kFoe, 1);
    b.OnDefeated(&a);
    EXPECT_FALSE(CTrophyManager::GetInstance()->IsRequested(2));
    // The manager goes before the helper's kill below, so that defeat runs without one.
    CTrophyManager::Destroy();

    // An allied monster's kill reaches the HUD.
    const CUnitKey friendKey = CUnitKey::Make(30, CUnitKey::kAllyMonster);
    AddType(friendKey, 80);
    CArmy& helper = Place(104, friendKey, 0);
    Place(105, kFoe, 1).OnDefeated(&helper);
    // The HUD is told the killer's slot, 104, and not the fallen foe's 105.
    EXPECT_EQ(m_stage.allyDefeats, (std::vector<std::uint32_t>{104}));
}

TEST_F(DefeatCues, RoleCountsFollowPlacementAndDefeat) {
    CAllBattleEntryFixData::Create();
    CBattleEntryFixData entry{};
    entry.Reset();
    entry.id = 5;
    entry.scenarioId = 0;
    entry.unitId = 20;
    entry.kind = 1;
    entry.role = 4;
    entry.stance = 1;
    ASSERT_TRUE(fixtures::ReadInto(*CAllBattleEntryFixData::GetInstance(), fixtures::WriteRecord(entry)));
    // A unit takes its role from the collected entries when it is placed, so reading and
    // collecting come before Place.
    ASSERT_TRUE(CAllBattleEntryFixData::GetInstance()->CollectScenarioEntries(0));
    CArmy& foe = Place(100, kFoe, 1);
    EXPECT_EQ(foe.GetRoleClass(), 1);
    EXPECT_EQ(m_world->GetRoleCount(1), 1u);
    EXPECT_EQ(m_world->GetRole4Standing(), 1u);
    foe.OnDefeated(m_knight);
    foe.ClearRecords();
    // The second call has to change nothing: the standing counts must not drop below 0, nor the
    // fallen count reach 2.
    foe.ClearRecords();
    EXPECT_EQ(m_world->GetRoleCount(1), 0u);
    EXPECT_EQ(m_world->GetRole4Standing(), 0u);
    EXPECT_EQ(m_world->GetRole4Fallen(), 1u);
    CAllBattleEntryFixData::Destroy();
}

// A fallen unit counts once against its wave, and the wave finishes only when it has
// stopped and its last placed unit is down; a fallen guardian closes its spawn point.
TEST_F(DefeatCues, AFallCountsOnceAgainstItsWaveAndAGuardiansClosesItsPoint) {
    S_SPAWN_WAVE* wave = m_world->GetWave(3);
    wave->flags = S_SPAWN_WAVE::kStopped;
    // The wave has placed two units and has stopped, so it finishes exactly when defeated reaches
    // 2.
    wave->placed = 2;
    CArmy& first = Place(100, kFoe, 1);
    CArmy& second = Place(101, kFoe, 1);
    // The first field is the wave index and the second, used further down, the spawn point; -1
    // means none.
    first.SetSpawnFields(3, -1, -1, -1);
    second.SetSpawnFields(3, -1, -1, -1);
    first.ClearRecords();
    first.ClearRecords();
    EXPECT_EQ(wave->defeated, 1);
    EXPECT_EQ(wave->flags & S_SPAWN_WAVE::kFinished, 0);
    second.ClearRecords();
    EXPECT_EQ(wave->defeated, 2);
    EXPECT_NE(wave->flags & S_SPAWN_WAVE::kFinished, 0);

    S_SPAWN_POINT* point = m_world->GetSpawnPointRecord(5);
    point->state = 1;
    CArmy& plain = Place(102, kFoe, 1);
    plain.SetSpawnFields(-1, 5, -1, -1);
    plain.ClearRecords();
    EXPECT_EQ(point->state, 1);
    CArmy& guardian = Place(103, kFoe, 1);
    // Bit 8 of the second flag set makes the unit a guardian. The plain unit above names the same
    // point 5, yet its fall leaves the state at 1.
    guardian.SetFlags2(1u << 8);
    guardian.SetSpawnFields(-1, 5, -1, -1);
    point->guardianSlot = 103;
    guardian.ClearRecords();
    EXPECT_EQ(point->state, 2);
    // The closed point gives up its guardian and holds 536, the number that also answers for no
    // unit in SpawnArmsUnit below.
    EXPECT_EQ(point->guardianSlot, 536u);
}

// The battle's load collects its own scenario's entries, whatever another screen left
// collected, so a unit it names as a guard is placed as one: a key unit of its side,
// whose fall the battle stages as a notable defeat.
TEST_F(DefeatCues, TheBattlesLoadGivesItsScenariosUnitsTheirRoles) {
    CAllBattleEntryFixData::Create();
    CBattleEntryFixData entry{};
    entry.Reset();
    entry.id = 9;
    entry.scenarioId = 1;
    entry.unitId = 20;
    entry.kind = 1;
    entry.role = 3;
    ASSERT_TRUE(fixtures::ReadInto(*CAllBattleEntryFixData::GetInstance(), fixtures::WriteRecord(entry)));
    CAllBattleEntryFixData& entries = *CAllBattleEntryFixData::GetInstance();
    // The sole entry belongs to scenario 1, so collecting for scenario 0 leaves it out of the
    // list. The count of 1 checked after Load therefore proves that Load collected again.
    ASSERT_TRUE(entries.CollectScenarioEntries(0)); // as the world map leaves them
    UseCombatScene();
    // Load reports failure here, but it has collected the entries before giving up; the placement
    // below relies on that.
    EXPECT_FALSE(m_world->Load()) << "no scenario table";
    EXPECT_EQ(entries.GetScenarioEntryCount(), 1);
    CArmy& guard = Place(100, kFoe, 1);
    EXPECT_NE(guard.GetFlags2() & (1u << 1), 0u);
    EXPECT_EQ(m_world->GetSide(1)->keyUnits.GetCount(), 1);
    CAllBattleEntryFixData::Destroy();
}

TEST_F(DefeatCues, AShownChangeOfAUnitWithAnActorPopsUpAndSounds) {
    CArmy& foe = Place(100, kFoe, 1);
    (void)foe.AddHp(-50);
    EXPECT_EQ(foe.ShowHpChange(20, false, true, true), 20);
    EXPECT_TRUE(m_stage.popups.empty()); // no actor entry: only the flag
    EXPECT_NE(foe.GetFlags() & (1ull << 49), 0u);
    EXPECT_TRUE(g_battleSounds.empty());

    // The link has two halves, the unit's actor id and the world's map from actor 7 back to slot
    // 100; the popup is expected once both are set.
    foe.SetActorId(7);
    m_world->SetActorArmySlot(7, 100);
    EXPECT_EQ(foe.ShowHpChange(100, false, true, true), 30); // up to the maximum
    ASSERT_EQ(m_stage.popups.size(), 1u);
    // The popup shows the 100 that was asked for, while the return value is the 30 really gained
    // from 70 to the maximum.
    EXPECT_EQ(m_stage.popups[0], (DefeatStage::SPopup{100, 100, false, true}));
    EXPECT_EQ(g_battleSounds, (std::vector<std::uint32_t>{12}));
    EXPECT_EQ(g_battleSoundsPlaced, (std::vector<bool>{true}));
    m_world->SetActorArmySlot(7, CBattle::kArmyCount);
}

TEST_F(DefeatCues, AnArmsUnitStandsAtItsGuardAnchorForAnUsedEntry) {
    const CUnitKey catapult = CUnitKey::Make(3, CUnitKey::kArms);
    AddType(catapult, 400);
    fixtures::AreaGroupWriter groups;
    groups.GuardAnchor(2, 7000, 50, 9000, 270).GuardAnchor(3, 7500, 0, 9000, 90);
    const fixtures::Bytes bytes = groups.Build();
    ASSERT_TRUE(m_world->LoadAreaGroupBytes(bytes.data(), bytes.size()));
    S_ARMS_ENTRY* arms = m_world->GetScenarioObjects().arms;
    // The fields are the entry id, its state and the arms id; 3 is the id of the catapult type
    // added above.
    arms[2] = {2, 0, 3};
    arms[3] = {3, 1, 3};  // state 1: not used
    arms[4] = {4, 0, 10}; // no such arms id
    // A spawn answers with the army slot it filled, or with 536 when the entry gives no unit.
    ASSERT_EQ(SpawnArmsUnit(2), 490u);
    const CArmy& unit = m_world->GetArmy(490);
    EXPECT_TRUE(unit.IsArms());
    EXPECT_EQ(unit.GetSide(), 0);
    EXPECT_FLOAT_EQ(unit.GetPosition().x, 7000.0f);
    EXPECT_FLOAT_EQ(unit.GetPosition().z, 9000.0f);
    EXPECT_NEAR(unit.GetDirection(), -1.5707964f, 1e-6f); // 270 degrees is -90
    EXPECT_EQ(SpawnArmsUnit(3), 536u);
    EXPECT_EQ(SpawnArmsUnit(4), 536u);
    EXPECT_EQ(SpawnArmsUnit(16), 536u);
}

TEST_F(DefeatCues, AFollowerKeepsItsHeightFirstThenTheGroundsUnderThePoint) {
    SetBattleServices(nullptr); // a flat field at 0
    CArmy& foe = Place(100, kFoe, 1, {1000.0f, 100.0f, 1000.0f, 1.0f});
    foe.GetTimer(0).Start(10.0f);
    // At 3.0 seconds the unit still answers with its own height of 100; by 3.5 the ground decides,
    // so the change lies after 3.0.
    foe.GetTimer(0).elapsedSeconds = 3.0f;
    EXPECT_FLOAT_EQ(foe.GetFollowHeight({0.0f, -50.0f, 0.0f, 1.0f}), 100.0f);
    foe.GetTimer(0).elapsedSeconds = 3.5f;
    EXPECT_FLOAT_EQ(foe.GetFollowHeight({0.0f, -50.0f, 0.0f, 1.0f}), 0.0f); // ground above the point
    EXPECT_FLOAT_EQ(foe.GetFollowHeight({0.0f, 10.0f, 0.0f, 1.0f}), 0.0f);  // terrain below it
    // Navigation mode 2 overrides the timer, which still stands at 3.5.
    foe.SetNavMode(2);
    EXPECT_FLOAT_EQ(foe.GetFollowHeight({0.0f, 10.0f, 0.0f, 1.0f}), 100.0f); // a flyer keeps its own
}

// What the battle grants reaches the HUD's reward log (a refused grant does not); a
// defeated unit reaches the card strip once.
TEST_F(DefeatCues, GrantsPostRewardLinesAndADefeatReachesTheCardStripOnce) {
    CRewardItem gold = MakeRewardForTest(0, 0, 50);
    EXPECT_TRUE(GrantRewardItem(gold, 0, kKnight, -1));
    CRewardItem unknown = MakeRewardForTest(18, 3, 1); // past the kinds the battle grants
    EXPECT_TRUE(GrantRewardItem(unknown, 0, kKnight, -1));
    // Slot 536 is no unit, so the grant is refused and no line is posted.
    CRewardItem nobody = MakeRewardForTest(0, 0, 9);
    EXPECT_FALSE(GrantRewardItem(nobody, 536, kKnight, -1));
    using Line = DefeatStage::SRewardLine;
    // A line is ordered kind, count, id, whereas the maker takes kind, id, amount: (18, 3, 1)
    // arrives as {18, 1, 3}.
    EXPECT_EQ(m_stage.rewardLines, (std::vector<Line>{{0, 50, 0}, {18, 1, 3}}));
    CArmy& foe = Place(110, kFoe, 1);
    foe.OnDefeated(m_knight);
    foe.OnDefeated(m_knight);
    EXPECT_EQ(m_stage.defeated, std::vector<std::uint32_t>{110});
}

TEST_F(DefeatCues, CommittedRewardsReachTheSaveData) {
    auto save = std::make_unique<CGameSaveData>();
    SetCurrentGameData(save.get());
    auto* reward = &MakeRewardForTest;
    struct SCase {
        CRewardItem item;
        std::int32_t result;
    };
    // The rows that answer 0 are refusals: content flag 49 is taken and 50 is not, recipe 37 is
    // taken and 200 is not, and a recruit of kind 17 is not committed by this call.
    SCase cases[] = {{reward(3, 12, 2), 1}, {reward(5, 0, 7), 1},   {reward(9, 37, 1), 1}, {reward(9, 200, 1), 0},
                     {reward(16, 49, 1), 1}, {reward(16, 50, 1), 0}, {reward(17, 20, 1), 0}};
    for (SCase& c : cases) EXPECT_EQ(CommitRewardItem(c.item), c.result) << int(c.item.kind) << " " << c.item.id;
    EXPECT_EQ(save->equipmentBag.CountHeldWeapons(12), 2u); // one entry per piece
    EXPECT_EQ(save->GetMedals(), 7u);
    EXPECT_TRUE(save->IsRecipeKnown(37));
    // The neighbour is checked as well, to catch a write that is off by one or marks more than one
    // recipe.
    EXPECT_FALSE(save->IsRecipeKnown(36));
    EXPECT_TRUE(save->GetContentFlag(49));
    SetCurrentGameData(nullptr);
}

TEST_F(DefeatCues, TheDropRuleRaisesItemWeightsExceptForGuardians) {
    // One item entry of weight 1 is drawn only when its weight is raised past the draw.
    LoadParameterWordsForTest({{{1, 20}, 1000000}});
    CAllItemFixData::Create();
    CAllRewardContentsData::Create();
    CAllRewardTableData::Create();
    CItemFixData item{};
    item.Reset();
    item.id = 7;
    item.bag = 0;
    item.rank = 0;
    ASSERT_TRUE(fixtures::ReadInto(*CAllItemFixData::GetInstance(), fixtures::WriteRecord(item)));
    CRewardContentsData contents{};
    contents.Reset();
    contents.id = 1;
    contents.kind = 1;
    // The records form a chain: the foe names table 1, the table names contents 1, and valueA
    // there names item 7.
    contents.valueA = 7;
    contents.valueB = 1;
    contents.valueC = 3;
    ASSERT_TRUE(fixtures::ReadInto(*CAllRewardContentsData::GetInstance(), fixtures::WriteRecord(contents)));
    CRewardTableData table{};
    table.Reset();
    table.id = 1;
    table.contentIds[0] = 1;
    table.weights[0] = 1;
    table.mode = 0;
    ASSERT_TRUE(fixtures::ReadInto(*CAllRewardTableData::GetInstance(), fixtures::WriteRecord(table)));
    m_foe->SetRewardTable(1);
    RegisterBattleRewardHooks();
    auto save = std::make_unique<CGameSaveData>();
    SetCurrentGameData(save.get());
    struct SCase {
        std::uint8_t dropRule;
        bool guardian;
        bool saved;
        std::uint32_t drops;
    };
    // Rules 0 and 2 raise the weight of 1 and the item drops; rule 3, a guardian or absent save
    // data leaves the weight as it is and the draw passes it by.
    const SCase cases[] = {{0, false, true, 1}, {2, false, true, 1}, {3, false, true, 0}, {0, true, true, 0}, {0, false, false, 0}};
    std::uint32_t slot = 100;
    for (const SCase& c : cases) {
        save->dropRule = c.dropRule;
        SetCurrentGameData(c.saved ? save.get() : nullptr);
        // Empties the pool so that the count covers this case alone.
        for (std::uint32_t i = 0; i < CRewardManager::kItemCount; ++i) CRewardManager::GetInstance()->GetItem(i)->Init();
        SetRandomState(5); // a first draw other than 0
        CArmy& foe = FallenFoe(slot++);
        if (c.guardian) foe.SetFlags2(1u << 8);
        foe.DropRewards();
        EXPECT_EQ(CountDrops(1), c.drops) << int(c.dropRule) << " " << c.guardian << " " << c.saved;
    }
    SetCurrentGameData(nullptr);
    UnregisterBattleRewardHooks();
    CAllRewardTableData::Destroy();
    CAllRewardContentsData::Destroy();
    CAllItemFixData::Destroy();
}

TEST_F(DefeatCues, AFallenCommanderPostsItsEventOnlyWithAParagraphManager) {
    struct SScene final : IBattleServices {
        bool HasParagraphManager() const override { return present; }
        bool PostParagraphEvent(const SParagraphEventRecord& record) override {
            posted.push_back(record);
            return true;
        }
        void NotifyCommanderDown(std::uint32_t slot) override { told.push_back(slot); }
        bool present = false;
        std::vector<SParagraphEventRecord> posted;
        std::vector<std::uint32_t> told;
    } scene;
    // Replaces the fixture's stage for this test; scene is a local, so m_stage is put back before
    // it ends.
    SetBattleServices(&scene);
    CArmy& first = Place(100, kFoe, 1);
    first.SetFlags2(1u);
    first.StartDeath();
    EXPECT_TRUE(scene.posted.empty());
    // The masks are applied before the flag is read, both here and after the second death, so that
    // a change still waiting would show.
    m_env.ApplyFlagMasks();
    EXPECT_FALSE(m_env.IsBattleFlagSet(21));

    scene.present = true;
    CArmy& second = Place(101, kFoe, 1);
    second.SetFlags2(1u);
    second.StartDeath();
    second.StartDeath(); // once
    ASSERT_EQ(scene.posted.size(), 1u);
    const SParagraphEventRecord& record = scene.posted[0];
    EXPECT_EQ(record.id, -1);
    EXPECT_EQ(record.code, 257);
    EXPECT_EQ(record.value, 7000);
    EXPECT_EQ(record.parameters[0][0], 300);
    EXPECT_EQ(record.parameters[0][1], 1);
    EXPECT_EQ(record.parameters[1][0], 310);
    EXPECT_EQ(record.parameters[1][1], 2);
    EXPECT_EQ(record.size, 96u);
    // Slot 100 is absent, so without a paragraph manager the commander's fall is not reported this
    // way either.
    EXPECT_EQ(scene.told, (std::vector<std::uint32_t>{101}));
    m_env.ApplyFlagMasks();
    EXPECT_TRUE(m_env.IsBattleFlagSet(21));

    // Battle flag 10 holds the battle's end back: nothing is posted.
    m_env.SetFlags(m_env.GetFlags() | (1ull << 10));
    CArmy& third = Place(102, kFoe, 1);
    third.SetFlags2(1u);
    third.StartDeath();
    EXPECT_EQ(scene.posted.size(), 1u);
    SetBattleServices(&m_stage);
}

TEST_F(DefeatCues, ADownPlayerAsksToSwitchToTheNextStandingMember) {
    const CUnitKey second = CUnitKey::Make(4, CUnitKey::kFamilyMember, 1);
    const CUnitKey third = CUnitKey::Make(5, CUnitKey::kFamilyMember, 2);
    AddType(second, 300);
    AddType(third, 300);
    S_BATTLE_SCENARIO_SETUP setup = m_env.GetSetup();
    setup.scenarioWord30 = 1;
    m_env.SetScenarioSetupUnchecked(setup);
    CArmy& b = Place(1, second, 0);
    CArmy& c = Place(2, third, 0);
    m_world->SetPartyUnitSlot(0, 0);
    m_world->SetPartyUnitSlot(1, 1);
    m_world->SetPartyUnitSlot(2, 2);
    ASSERT_TRUE(m_knight->IsPlayerControlled());
    b.SetFlags2(1u << 15); // kept from taking control
    // Member 1 stands but carries bit 15, so the search passes over it and answers 2.
    EXPECT_EQ(m_world->FindNextSwitchablePartyMember(), 2);
    m_knight->OnDefeated(nullptr);
    m_knight->StartDeath();
    ASSERT_TRUE(m_world->IsPartySwitchPending());
    EXPECT_EQ(m_world->GetPendingPartySwitch().source, 0);
    EXPECT_EQ(m_world->GetPendingPartySwitch().target, 2);
    // Refused because a request is waiting, even though this one names another target.
    EXPECT_FALSE(m_world->RequestPartySwitch(0, 1, 0)); // one waits already
    m_world->ClearPartySwitch();

    // Nobody left standing: no request.
    c.OnDefeated(nullptr);
    EXPECT_EQ(m_world->FindNextSwitchablePartyMember(), -1);
    // Without scenario word 30 the party cannot switch.
    setup.scenarioWord30 = 0;
    m_env.SetScenarioSetupUnchecked(setup);
    EXPECT_FALSE(m_world->CanRequestPartySwitch());
}

TEST_F(DefeatCues, PendingRewardsWaitInThePlayersCollectedItems) {
    auto save = std::make_unique<CGameSaveData>();
    save->Reset();
    SetCurrentGameData(save.get());
    S_BATTLE_SCENARIO_SETUP setup = m_env.GetSetup();
    setup.scenarioWord30 = 1; // a combat scene
    m_env.SetScenarioSetupUnchecked(setup);
    CPlayerManager* players = CPlayerManager::GetInstance();
    players->SetPlayer(0, 0, 0);
    // Monster 20's table lists item 9 (second bag), then 7 and 8 of the normal bag.
    CAllItemFixData::Create();
    CAllRewardContentsData::Create();
    CAllRewardTableData::Create();
    CAllMonsterData::Create();
    fixtures::Bytes items, contents;
    for (const auto& [id, bag] : {std::pair<std::uint16_t, std::uint8_t>{7, 0}, {8, 0}, {9, 1}}) {
        CItemFixData item{};
        item.Reset();
        item.id = id;
        item.bag = bag;
        fixtures::Append(items, fixtures::WriteRecord(item));
        CRewardContentsData record{};
        record.Reset();
        record.id = static_cast<std::int16_t>(id);
        record.kind = 1;
        record.valueA = static_cast<std::int16_t>(id);
        record.valueB = 1;
        // Gives looks 3, 4 and 5 for items 7, 8 and 9. Table 3 lists item 9 first, so the first
        // look read back is 9 - 4 = 5.
        record.valueC = static_cast<std::int16_t>(id - 4);
        fixtures::Append(contents, fixtures::WriteRecord(record));
    }
    ASSERT_TRUE(fixtures::ReadInto(*CAllItemFixData::GetInstance(), items));
    ASSERT_TRUE(fixtures::ReadInto(*CAllRewardContentsData::GetInstance(), contents));
    CRewardTableData table{};
    table.Reset();
    table.id = 3;
    table.mode = 0;
    // Item 9 from the second bag comes first so that table position and normal-bag position
    // differ: item 8 is third in the table but second among the normal-bag items.
    table.contentIds[0] = 9;
    table.contentIds[1] = 7;
    table.contentIds[2] = 8;
    ASSERT_TRUE(fixtures::ReadInto(*CAllRewardTableData::GetInstance(), fixtures::WriteRecord(table)));
    CMonsterData monster{};
    monster.Reset();
    monster.id = 20;
    // Index 19 holds the reward table id, which links monster 20 to table 3.
    monster.words[23 - 4] = 3;
    ASSERT_TRUE(fixtures::ReadInto(*CAllMonsterData::GetInstance(), fixtures::WriteRecord(monster)));
    std::uint16_t ids[8];
    EXPECT_EQ(ListRewardTableItemIds(3, ids), 3u);
    std::int16_t looks[8];
    ASSERT_EQ(ListRewardTableDropLooks(3, looks), 3u);
    EXPECT_EQ(looks[0], 5);

    auto reward = [](std::uint8_t kind, std::uint16_t id, std::int32_t amount, std::int32_t source = -1) {
        CRewardItem item;
        item.Init();
        item.kind = kind;
        item.id = id;
        item.amount = amount;
        item.sourceValue = source;
        return item;
    };
    CRewardItem weapon = reward(3, 12, 1);
    weapon.managerFlagIndex = 3;
    EXPECT_TRUE(GrantRewardItem(weapon, 0, kKnight, -1));
    EXPECT_TRUE(CRewardManager::GetInstance()->GetFlag(3) == 1);
    // Source 20 names the monster that dropped it, which the memo and found bits checked below
    // depend on.
    CRewardItem item8 = reward(1, 8, 2, 20);
    EXPECT_TRUE(GrantRewardItem(item8, 0, kKnight, -1));
    EXPECT_TRUE(GrantRewardItem(item8, 0, kKnight, -1));
    CRewardItem recipe = reward(9, 37, 1);
    EXPECT_TRUE(GrantRewardItem(recipe, 0, kKnight, -1)); // progress byte -1: no entry
    // One weapon and two separate entries for item 8 make 3; equal items are not merged, and the
    // recipe added none.
    ASSERT_EQ(players->GetCollectedCount(0), 3u);
    save->headBytes6196[6] = 2;
    EXPECT_TRUE(GrantRewardItem(recipe, 0, kKnight, -1));
    EXPECT_TRUE(GrantRewardItem(recipe, 0, kKnight, -1)); // held: granted without a second entry
    CRewardItem medals = reward(5, 0, 40);
    EXPECT_TRUE(GrantRewardItem(medals, 0, kKnight, -1));
    // The recipe added one entry, its repeat none, and the medals one: 3 + 1 + 1 = 5.
    ASSERT_EQ(players->GetCollectedCount(0), 5u);
    EXPECT_EQ(players->GetCollectedItem(0, 0)->id, 12);
    EXPECT_EQ(players->GetCollectedItem(0, 3)->kind, 9);
    EXPECT_EQ(save->playRecord.GetTotal(CPlayRecord::kTotalSecond), 40u);
    // Monster 20 is remembered once for item 8, and item 8 is its table's second item of
    // the normal bag (item 9 of the second bag does not count).
    EXPECT_EQ(save->playRecord.monsterMemo[8][0], 20u);
    // The second place does not hold 20, so the repeated grant did not list the monster again.
    EXPECT_GT(save->playRecord.monsterMemo[8][1], 199u);
    // Monster 20's bits start at 20 * 2, one for each normal-bag item in table order. The second,
    // for item 8, is bit 41, which is bit 9 of word 1; the first, for item 7, is bit 40 and stays
    // clear.
    EXPECT_NE(save->playRecord.dropFoundBits[(20 * 2 + 1) / 32] & (1u << ((20 * 2 + 1) % 32)), 0u);
    EXPECT_EQ(save->playRecord.dropFoundBits[(20 * 2) / 32] & (1u << ((20 * 2) % 32)), 0u);
    // The memo card's drop list: the normal-bag items 7 and 8, only 8 found yet.
    SMonsterDropList drops;
    BuildMonsterDropList(20, &drops);
    ASSERT_EQ(drops.count, 2u);
    EXPECT_EQ(drops.itemIds[0], 7u);
    EXPECT_FALSE(drops.known[0]);
    EXPECT_EQ(drops.itemIds[1], 8u);
    EXPECT_TRUE(drops.known[1]);
    BuildMonsterDropList(21, &drops);
    EXPECT_EQ(drops.count, 0u) << "no record";

    // The counter kind rises by its amount up to 9, only for a unit a player controls.
    CRewardItem counter = reward(15, 0, 4);
    EXPECT_TRUE(GrantRewardItem(counter, 0, kKnight, -1));
    EXPECT_EQ(players->GetConditionCounter(0), 4u);
    counter.amount = 20;
    EXPECT_TRUE(GrantRewardItem(counter, 0, kKnight, -1));
    // 4 + 20 stops at 9; the grant still succeeds because the counter rose, and the next one, with
    // nothing left to gain, is refused.
    EXPECT_EQ(players->GetConditionCounter(0), 9u);
    EXPECT_FALSE(GrantRewardItem(counter, 0, kKnight, -1)); // no rise left
    Place(100, kFoe, 1);
    EXPECT_FALSE(GrantRewardItem(counter, 100, kFoe, -1));

    // Outside a combat scene the kind is granted but nothing waits; under trait bit 3
    // nothing is taken.
    setup.scenarioWord30 = 0;
    m_env.SetScenarioSetupUnchecked(setup);
    EXPECT_TRUE(GrantRewardItem(weapon, 0, kKnight, -1));
    EXPECT_EQ(players->GetCollectedCount(0), 5u);
    SetCurrentGameData(nullptr);
    CAllMonsterData::Destroy();
    CAllRewardTableData::Destroy();
    CAllRewardContentsData::Destroy();
    CAllItemFixData::Destroy();
}

TEST_F(DefeatCues, ARewardCanBeReceivedWhileItsBagHasRoom) {
    auto save = std::make_unique<CGameSaveData>();
    save->Reset();
    SetCurrentGameData(save.get());
    CAllItemFixData::Create();
    fixtures::Bytes items;
    for (const auto& [id, bag] : {std::pair<std::uint16_t, std::uint8_t>{7, 0}, {9, 1}}) {
        CItemFixData item{};
        item.Reset();
        item.id = id;
        item.bag = bag;
        fixtures::Append(items, fixtures::WriteRecord(item));
    }
    ASSERT_TRUE(fixtures::ReadInto(*CAllItemFixData::GetInstance(), items));
    auto* reward = &MakeRewardForTest;
    // 98 pieces leave room for one more on a stack that ends at 99.
    ASSERT_GE(save->materialBag.AddItem(7, 98), 0);
    EXPECT_TRUE(CanReceiveRewardItem(reward(1, 7, 1)));  // 99 on the stack
    EXPECT_FALSE(CanReceiveRewardItem(reward(1, 7, 2))); // 100 would not fit
    EXPECT_TRUE(CanReceiveRewardItem(reward(1, 8, 5)));  // no record: no bag to fill
    EXPECT_TRUE(CanReceiveRewardItem(reward(1, 9, 50))); // the second bag is not counted
    // Kinds 3 and 8 are both measured against this bag: 10 pieces fit in 10 places and 11 do not.
    save->equipmentBag.SetUsableCapacity(10);
    const std::int32_t free = save->equipmentBag.CountFree(true);
    EXPECT_EQ(free, 10);
    EXPECT_TRUE(CanReceiveRewardItem(reward(3, 12, free)));
    EXPECT_FALSE(CanReceiveRewardItem(reward(8, 12, free + 1)));
    EXPECT_TRUE(CanReceiveRewardItem(reward(0, 0, 500)));
    // Kind 18 is turned away here, though GrantRewardItem accepts it in the reward line test.
    EXPECT_FALSE(CanReceiveRewardItem(reward(18, 0, 1)));
    EXPECT_TRUE(CanReceiveRewardTable(499)); // no table: nothing to refuse
    SetCurrentGameData(nullptr);
    // The same reward passed at the top of the test, so the refusal comes from the missing save
    // data.
    EXPECT_FALSE(CanReceiveRewardItem(reward(1, 7, 1))); // nothing to put it in
    CAllItemFixData::Destroy();
}
