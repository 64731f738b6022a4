#include "game/battle/AiUnitQueries.h"
#include "game/battle/ArmySpawn.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleRewards.h"
#include "game/battle/BattleServices.h"
#include "game/battle/CrowdUnits.h"
#include "game/battle/HeadingProbe.h"
#include "game/battle/DamageCalc.h"
#include "game/battle/SpawnWaves.h"
#include "game/battle/UnitOrders.h"
#include "game/data/ItemFixData.h"
#include "game/data/RewardFixData.h"
#include "game/data/RewardManager.h"
#include "source/system/Random.h"
#include "tests/game/battle/UnitLifeFixture.h"
#include "tools/fixtures/StoredRecords.h"

#include <vector>

namespace {

const CUnitKey kMonster = CUnitKey::Make(20, CUnitKey::kEnemyMonster);
const CUnitKey kHero = CUnitKey::Make(3, CUnitKey::kFamilyMember, 0);

class UnitLife : public UnitLifeTest {
protected:
    void SetUp() override {
        UnitLifeTest::SetUp();
        m_monster = &AddType(kMonster, 100);
        m_monster->SetRewards(100, 40);
        m_hero = &AddType(kHero, 500);
        SetRandomState(77);
    }
    SSpawnRequest Request(Vector4 at = {2000.0f, 0.0f, 2000.0f, 1.0f}) const {
        SSpawnRequest request;
        request.key = kMonster;
        request.position = at;
        return request;
    }
    // Money the reward manager holds as drops.
    // What player 0 earned: the result pages and the save commit read its counters.
    static std::uint32_t Experience() { return CPlayerManager::GetInstance()->GetPlayer(0)->GetTotalExperience(); }
    static std::int32_t DroppedMoney() {
        std::int32_t sum = 0;
        for (std::uint32_t i = 0; i < CRewardManager::kItemCount; ++i) {
            const CRewardItem* item = CRewardManager::GetInstance()->GetItem(i);
            if (item->kind == 0) sum += item->amount;
        }
        return sum;
    }
    // The monster table with monster 20 of 100 HP, for crowds (destroyed by the case).
    static bool LoadMonster20() {
        CMonsterData record{};
        record.Reset();
        record.id = 20;
        record.maxHp = 100;
        CAllMonsterData::Create();
        return fixtures::ReadInto(*CAllMonsterData::GetInstance(), fixtures::WriteRecord(record));
    }
    LifeUnitType* m_monster = nullptr;
    LifeUnitType* m_hero = nullptr;
};

} // namespace

TEST_F(UnitLife, TheRewardStoreKeeps255ItemsAndRemovesOnlyHeldOnes) {
    CRewardManager& rewards = *CRewardManager::GetInstance();
    rewards.Reset();
    EXPECT_FALSE(rewards.RemoveItem(0)) << "a free record";
    EXPECT_FALSE(rewards.RemoveItem(255));
    EXPECT_EQ(rewards.GetItem(255), nullptr);
    const CRewardItem item = MakeRewardForTest(3, 77, 5);
    for (std::int32_t i = 0; i < 255; ++i) ASSERT_EQ(rewards.AddItem(item), i);
    EXPECT_EQ(rewards.AddItem(item), -1) << "the 256th";
    EXPECT_EQ(rewards.GetItem(200)->dropSlot, 200);
    EXPECT_EQ(rewards.GetItem(200)->id, 77);
    EXPECT_TRUE(rewards.RemoveItem(17));
    EXPECT_FALSE(rewards.RemoveItem(17));
    EXPECT_EQ(rewards.GetItem(17)->kind, 0xFF);
    EXPECT_EQ(rewards.AddItem(item), 17) << "the first free record";
    rewards.Reset();
}

TEST_F(UnitLife, AWonBattleCollectsTheHeldItemsWhoseKindWordIsOne) {
    S_BATTLE_SCENARIO_SETUP setup;
    setup.Reset();
    setup.scenarioId = 1;
    setup.sceneType = 1;
    setup.scenarioWord30 = 1; // the seat keeps what it collects
    m_env.SetScenarioSetupUnchecked(setup);
    Place(0, kHero, 0);
    MakePlayer(0);
    RegisterBattleRewardHooks();
    CRewardManager& rewards = *CRewardManager::GetInstance();
    rewards.Reset();
    struct Case {
        std::uint8_t kind, notice, forced;
        std::int8_t pieces;
        std::uint32_t unitSlot;
        std::int8_t flag;
        bool collected;
    };
    // The kind byte and the three after it must read 1 as one word.
    const Case cases[] = {
        {1, 0, 0, 0, 0, 3, true},    {1, 1, 0, 0, 0, 4, false},  {1, 0, 1, 0, 0, 5, false},
        {1, 0, 0, 1, 0, 6, false},   {3, 0, 0, 0, 0, 7, false},  {1, 0, 0, 0, 536, 8, true},
        {1, 0, 0, 0, 0, 40, true},
    };
    for (const Case& c : cases) {
        CRewardItem item = MakeRewardForTest(c.kind, 60, 2);
        item.noticeFlag = c.notice;
        item.forcedFlag = c.forced;
        item.pieces = c.pieces;
        item.unitSlot = c.unitSlot;
        item.managerFlagIndex = c.flag;
        ASSERT_GE(rewards.AddItem(item), 0);
    }
    rewards.CollectItems();
    const CBattlePlayer& seat = *CPlayerManager::GetInstance()->GetPlayer(0);
    EXPECT_EQ(seat.GetCollectedCount(), 2u) << "the unitless one sets its flag only";
    EXPECT_EQ(seat.GetCollectedItem(0)->id, 60);
    for (const Case& c : cases) {
        const std::uint8_t expected = c.collected && c.flag < 32 ? 1 : 0;
        EXPECT_EQ(rewards.GetFlag(static_cast<std::uint32_t>(c.flag)), expected) << int{c.flag};
    }
    UnregisterBattleRewardHooks();
    rewards.CollectItems();
    EXPECT_EQ(seat.GetCollectedCount(), 2u) << "no grant without the battle's handler";
    rewards.Reset();
}

TEST_F(UnitLife, AlliedMonsterVariantPagesAndPairEntries) {
    CRewardManager& rewards = *CRewardManager::GetInstance();
    rewards.Reset();
    EXPECT_EQ(rewards.GetVariantPageCount(4), 0u);
    for (const std::uint16_t variant : {4, 64, 34, 5}) {
        CRewardItem item = MakeRewardForTest(17, 20, 1);
        item.extraValue = variant;
        ASSERT_GE(rewards.AddItem(item), 0);
    }
    CRewardItem other = MakeRewardForTest(1, 20, 1);
    other.extraValue = 94;
    ASSERT_GE(rewards.AddItem(other), 0);
    EXPECT_EQ(rewards.GetVariantPageCount(4), 3u) << "64 / 30 + 1; item kinds other than 17 do not count";
    EXPECT_EQ(rewards.GetVariantPageCount(5), 1u);
    EXPECT_EQ(rewards.GetVariantPageCount(6), 0u);
    // Page 26 ends the walk: a later higher page is not seen.
    rewards.Reset();
    for (const std::uint16_t variant : {25 * 30 + 2, 40 * 30 + 2}) {
        CRewardItem item = MakeRewardForTest(17, 20, 1);
        item.extraValue = variant;
        ASSERT_GE(rewards.AddItem(item), 0);
    }
    EXPECT_EQ(rewards.GetVariantPageCount(2), 26u);
    rewards.Reset();

    const std::int16_t pair[2] = {7, -3};
    EXPECT_EQ(GetPairEntry(pair, 0), 7);
    EXPECT_EQ(GetPairEntry(pair, 1), -3);
    EXPECT_EQ(GetPairEntry(pair, 2), -1);
}

TEST_F(UnitLife, TheSpawnCursorTurnsOverAndGivesUpAfterItsTries) {
    m_world->SetSpawnCursor(463);
    EXPECT_EQ(SpawnUnit(Request()), 463u);
    EXPECT_EQ(m_world->GetSpawnCursor(), 64u);
    EXPECT_EQ(m_world->GetArmy(463).GetSide(), 1);

    for (std::uint32_t slot = 64; slot < 464; ++slot) m_world->GetArmy(slot).SetFlags(1);
    m_world->SetSpawnCursor(200);
    EXPECT_EQ(SpawnUnit(Request()), 536u);
    EXPECT_EQ(m_world->GetSpawnCursor(), 200u); // 400 tries come round to where they began

    SSpawnRequest bad = Request();
    bad.side = 2;
    EXPECT_EQ(SpawnUnit(bad), 536u);
    bad = Request();
    bad.key = CUnitKey{};
    EXPECT_EQ(SpawnUnit(bad), 536u);
}

TEST_F(UnitLife, SpawnedUnitsCarryTheirRequestAndMovesStayOnTheField) {
    SSpawnRequest request = Request();
    request.waveIndex = 5;
    request.squadIndex = 7;
    request.special = 1;
    const std::uint32_t slot = SpawnUnit(request);
    ASSERT_EQ(slot, 64u);
    CArmy& army = m_world->GetArmy(slot);
    EXPECT_EQ(army.GetWaveIndex(), 5);
    EXPECT_EQ(army.GetLinkIndex(), 5);
    EXPECT_EQ(army.GetSquadIndex(), 7);
    EXPECT_NE(army.GetFlags() & (1ull << 29), 0u);
    EXPECT_EQ(army.GetHp(), 100);

    const std::uint32_t child = SpawnChildUnit(slot, kMonster, {2100.0f, 0.0f, 2000.0f, 1.0f}, 0.0f);
    ASSERT_EQ(child, 65u);
    EXPECT_EQ(m_world->GetArmy(child).GetControllerLinkSlot(), slot);
    EXPECT_EQ(m_world->GetArmy(child).GetLinkIndex(), 5);
    EXPECT_EQ(SpawnGuestUnit(0, {100.0f, 0.0f, 100.0f, 1.0f}, 0.0f, kMonster), 520u);

    MoveUnitTo(slot, {64000.0f, 0.0f, 500.0f, 1.0f}, 1.0f);
    EXPECT_EQ(army.GetPosition().x, 2000.0f);
    MoveUnitTo(slot, {63999.0f, 0.0f, 500.0f, 1.0f}, 1.0f);
    EXPECT_EQ(army.GetPosition().x, 63999.0f);
    EXPECT_EQ(army.GetDirection(), 1.0f);
}

TEST_F(UnitLife, ADefeatRunsEachStageOnceAndFreesTheSlotForTheNextSpawn) {
    CArmy& hero = Place(0, kHero, 0);
    MakePlayer(0);
    const std::uint32_t slot = SpawnUnit(Request());
    CArmy& monster = m_world->GetArmy(slot);
    monster.SetHp(0);
    monster.OnDefeated(&hero);
    monster.OnDefeated(&hero); // once only
    EXPECT_EQ(monster.GetKillerSlot(), 0u);
    EXPECT_EQ(CPlayerManager::GetInstance()->GetMonsterDefeats(20), 1u);

    // Without an actor the next step finishes the defeat: award, death, records, drop.
    Steps(1);
    EXPECT_EQ(Experience(), 40u);
    EXPECT_EQ(DroppedMoney(), 100);
    const std::uint64_t done = (1ull << 3) | (1ull << 5) | (1ull << 6) | (1ull << 10) | (1ull << 11);
    EXPECT_EQ(monster.GetFlags() & done, done);
    Steps(1);
    EXPECT_EQ(Experience(), 40u); // nothing twice
    EXPECT_EQ(DroppedMoney(), 100);

    // The regular call takes the unit off the field within its period.
    Steps(10);
    EXPECT_FALSE(monster.IsActive());
    EXPECT_FALSE(m_world->GetSide(1)->units.Contains(slot));
    EXPECT_FALSE(m_world->GetAllUnits().Contains(slot));
    m_world->SetSpawnCursor(slot);
    EXPECT_EQ(SpawnUnit(Request()), slot);
    EXPECT_EQ(m_world->GetArmy(slot).GetHp(), 100);
    EXPECT_EQ(m_world->GetArmy(slot).GetFlags() & done, 0u);
}

TEST_F(UnitLife, AMonsterKilledByItsOwnSidePaysNothing) {
    MakePlayer(0);
    Place(0, kHero, 0);
    CArmy& ally = m_world->GetArmy(SpawnUnit(Request()));
    CArmy& monster = m_world->GetArmy(SpawnUnit(Request()));
    monster.OnDefeated(&ally);
    Steps(2);
    EXPECT_EQ(Experience(), 0u);
    EXPECT_EQ(DroppedMoney(), 0);
    EXPECT_EQ(CPlayerManager::GetInstance()->GetMonsterDefeats(20), 0u);
}

TEST_F(UnitLife, GoldGrowsByTheKillersBonusAndTheScenarioRate) {
    m_hero->SetBonus(71, 50);
    S_BATTLE_SCENARIO_SETUP setup = m_env.GetSetup();
    setup.ratesActive = 1;
    setup.goldBonusPercent = 10;
    m_env.SetScenarioSetupUnchecked(setup);
    CArmy& hero = Place(0, kHero, 0);
    MakePlayer(0);
    CArmy& monster = m_world->GetArmy(SpawnUnit(Request()));
    monster.OnDefeated(&hero);
    monster.FinishDefeat();
    EXPECT_EQ(DroppedMoney(), 165); // 100 * 150 / 100 = 150, plus 10 percent
}

TEST_F(UnitLife, AMonsterWhoseDeathMotionNeverEndsIsFinishedAfterTheDelay) {
    CArmy& hero = Place(0, kHero, 0);
    MakePlayer(0);
    CArmy& monster = m_world->GetArmy(SpawnUnit(Request()));
    monster.SetActorId(5); // an actor that never reports its death motion
    monster.OnDefeated(&hero);
    Steps(1199);
    EXPECT_EQ(monster.GetFlags() & (1ull << 6), 0u);
    Steps(1);
    EXPECT_NE(monster.GetFlags() & (1ull << 6), 0u);
    EXPECT_EQ(Experience(), 40u);
}

TEST_F(UnitLife, APartyMemberWithAutoRevivalComesBack) {
    m_hero->SetBonus(52, 100);
    LoadParameterWordsForTest({{{1, 0}, 20}, {{1, 1}, 10}}); // 2 s revival, 1 s protection
    CArmy& hero = Place(0, kHero, 0);
    m_world->SetPartyUnitSlot(0, 0);
    hero.OnDefeated(nullptr);
    EXPECT_NE(hero.GetFlags() & (1ull << 25), 0u);
    hero.StartDeath();
    EXPECT_EQ(hero.GetHp(), 0);
    EXPECT_NE(hero.GetFlags() & (1ull << 24), 0u); // the revival runs instead of a party switch
    Steps(119);
    EXPECT_EQ(hero.GetHp(), 0);
    Steps(2);
    EXPECT_EQ(hero.GetHp(), 250); // half the maximum after an auto-revival
    EXPECT_EQ(hero.GetFlags() & ((1ull << 3) | (1ull << 5) | (1ull << 24)), 0u);
}

// The scene's paragraphs take the battle-end request of a fallen party.
class BattleEndRecorder final : public IBattleServices {
public:
    bool RequestParagraphBattleEnd(std::int32_t result) override {
        results.push_back(result);
        return true;
    }
    std::vector<std::int32_t> results;
};

TEST_F(UnitLife, TheLastPartyMemberDownEndsTheBattleAsLostThroughTheParagraphs) {
    CArmy& hero = Place(0, kHero, 0);
    m_world->SetPartyUnitSlot(0, 0);
    BattleEndRecorder scene;
    SetBattleServices(&scene);
    hero.OnDefeated(nullptr);
    hero.StartDeath();
    SetBattleServices(nullptr);
    EXPECT_EQ(scene.results, std::vector<std::int32_t>{1});
    EXPECT_FALSE(m_env.HasResult()); // the paragraphs record it as play ends
    // Without a scene to end its play the result is recorded at once.
    CArmy& second = Place(1, kHero, 0);
    m_world->SetPartyUnitSlot(0, 1);
    second.OnDefeated(nullptr);
    second.StartDeath();
    EXPECT_EQ(m_env.GetResult(), 1);
}

TEST_F(UnitLife, AFallenPartyCommanderHandsTheCommandOver) {
    const CUnitKey second = CUnitKey::Make(4, CUnitKey::kFamilyMember, 1);
    AddType(second, 300);
    CArmy& hero = Place(0, kHero, 0);
    CArmy& other = Place(1, second, 0);
    m_world->SetPartyUnitSlot(0, 0);
    m_world->SetPartyUnitSlot(1, 1);
    MakePlayer(1);
    hero.SetFlags2(1);
    ASSERT_TRUE(m_world->GetSide(0)->AddKeyUnit(0));
    hero.OnDefeated(nullptr);
    EXPECT_NE(other.GetFlags2() & 1u, 0u);
    EXPECT_EQ(hero.GetFlags2() & 1u, 0u);
    EXPECT_TRUE(m_world->GetSide(0)->keyUnits.Contains(1));
    EXPECT_FALSE(m_world->GetSide(0)->keyUnits.Contains(0));

    // With a second key unit on the side nothing is handed over.
    CArmy& third = Place(2, CUnitKey::Make(4, CUnitKey::kFamilyMember, 1), 0);
    (void)third;
    other.OnDefeated(nullptr);
    EXPECT_NE(other.GetFlags2() & 1u, 0u);
}

TEST_F(UnitLife, AKillRequestWaitsWhileFlag20Holds) {
    CArmy& monster = m_world->GetArmy(SpawnUnit(Request()));
    m_env.SetFlags(1ull << 20);
    monster.SetFlags(1ull << 12);
    Steps(3);
    EXPECT_EQ(monster.GetFlags() & (1ull << 3), 0u);
    m_env.SetFlags(0);
    Steps(1);
    EXPECT_NE(monster.GetFlags() & (1ull << 3), 0u);
    EXPECT_FALSE(monster.IsActive());
}

TEST_F(UnitLife, ACrowdBreaksUpSharingItsHitPointsAmongTheUnitsMade) {
    ASSERT_TRUE(LoadMonster20());
    EXPECT_EQ(SpawnMob({5000.0f, 0.0f, 5000.0f, 1.0f}, 0.0f, 20, 0), -1);
    EXPECT_EQ(SpawnMob({5000.0f, 0.0f, 5000.0f, 1.0f}, 0.0f, 20, 257), -1);
    EXPECT_EQ(SpawnMob({5000.0f, 0.0f, 5000.0f, 1.0f}, 0.0f, 200, 1), -1);
    const std::int32_t index = SpawnMob({5000.0f, 0.0f, 5000.0f, 1.0f}, 0.0f, 20, 10);
    ASSERT_EQ(index, 0);
    CMob& mob = *GetMobUnit(0);
    EXPECT_EQ(mob.GetHp(), 1000);
    const Vector4 centre = mob.GetMemberPosition(-1);
    EXPECT_EQ(mob.GetMemberPosition(10).x, centre.x);
    EXPECT_EQ(mob.GetMemberPosition(0).x, centre.x); // member 0 stands at the centre
    const Vector4 member = mob.GetMemberPosition(3);
    EXPECT_LE(std::abs(member.x - centre.x), 500.0f);
    EXPECT_LE(std::abs(member.z - centre.z), 500.0f);

    // Two members find no slot: eight units of 1000 / 8.
    for (std::uint32_t slot = 64; slot < 456; ++slot) m_world->GetArmy(slot).SetFlags(1);
    mob.BreakUp();
    EXPECT_FALSE(mob.IsActive());
    std::int32_t made = 0;
    for (std::uint32_t slot = 456; slot < 464; ++slot) {
        const CArmy& unit = m_world->GetArmy(slot);
        if (!unit.IsAlive()) continue;
        ++made;
        EXPECT_EQ(unit.GetHp(), 100); // the type's maximum caps the share of 125
        EXPECT_EQ(unit.GetFollowSlot(), 456u);
    }
    EXPECT_EQ(made, 8);
    EXPECT_FALSE(RemoveMob(0));
    EXPECT_FALSE(RemoveMob(256));

    // The pool itself has no floor.
    ASSERT_EQ(SpawnMob({5000.0f, 0.0f, 5000.0f, 1.0f}, 0.0f, 20, 2), 0);
    EXPECT_EQ(mob.AddHp(-5000), -4800);
    EXPECT_EQ(mob.AddHp(99999), 200);
    EXPECT_TRUE(RemoveMob(0));
    CAllMonsterData::Destroy();
}

// A crowd that counts as near the player by its area's route breaks up; its units
// stand far off in a straight line but share that area, so the leader does not merge
// them back into a crowd that would break up again the next step.
TEST_F(UnitLife, ACrowdBrokenUpNearThePlayerByRouteStaysUnits) {
    ASSERT_TRUE(LoadMonster20());
    OpenField();
    Place(0, kHero, 0);
    MakePlayer(0);
    ASSERT_EQ(SpawnMob({9000.0f, 0.0f, 9000.0f, 1.0f}, 0.0f, 20, 3), 0);
    CMob& mob = *GetMobUnit(0);
    ASSERT_TRUE(IsMobNearPlayer(mob)) << "area 0 holds both: within any route cost";
    mob.UpdateEngagement();
    ASSERT_FALSE(mob.IsActive());
    std::uint32_t units[3];
    std::uint32_t made = 0;
    for (std::uint32_t slot = 1; slot < CBattle::kArmyCount && made < 3; ++slot) {
        if (m_world->GetArmy(slot).IsAlive() && m_world->GetArmy(slot).GetSide() == 1) units[made++] = slot;
    }
    ASSERT_EQ(made, 3u);
    const CArmy& leader = m_world->GetArmy(units[0]);
    ASSERT_EQ(leader.GetFollowSlot(), units[0]);
    EXPECT_FALSE(IsUnitFarFromPlayer(units[0]));
    Steps(3);
    for (const std::uint32_t slot : units) {
        EXPECT_EQ(m_world->GetArmy(slot).GetFlags() & (1ull << 12), 0u) << slot;
        EXPECT_TRUE(m_world->GetArmy(slot).IsAlive()) << slot;
    }
    EXPECT_FALSE(mob.IsActive()) << "no crowd formed again";
    // Beyond the straight-line reach, in the same area: still not far; without the
    // first player nothing is far.
    EXPECT_FALSE(IsUnitFarFromPlayer(units[1]));
    CPlayerManager::GetInstance()->SetPlayerArmies(0, 536, 536);
    EXPECT_FALSE(IsUnitFarFromPlayer(units[0]));
    CAllMonsterData::Destroy();
}

TEST_F(UnitLife, RewardRollsSubtractTheTableWeightAndVaryMoney) {
    CAllRewardContentsData::Create();
    CAllRewardTableData::Create();
    fixtures::Bytes contents;
    struct SContents {
        std::int16_t id, a, b, c;
        std::uint8_t kind;
    };
    for (const SContents c : {SContents{1, 100, 10, 5, 0}, SContents{2, 7, 1, 3, 1}, SContents{3, 150, 1, 3, 1}}) {
        CRewardContentsData record{};
        record.Reset();
        record.id = c.id;
        record.valueA = c.a;
        record.valueB = c.b;
        record.valueC = c.c;
        record.kind = c.kind;
        fixtures::Append(contents, fixtures::WriteRecord(record));
    }
    ASSERT_TRUE(fixtures::ReadInto(*CAllRewardContentsData::GetInstance(), contents));
    CRewardItem item;
    for (std::int32_t i = 0; i < 200; ++i) {
        ASSERT_TRUE(SetupRewardItem(&item, 1));
        EXPECT_GE(item.amount, 90);
        EXPECT_LE(item.amount, 110);
    }
    EXPECT_FALSE(SetupRewardItem(&item, 3)); // item id 150 is past the limit

    fixtures::Bytes tables;
    struct STable {
        std::int16_t id;
        std::int16_t contents[3];
        std::int16_t weights[3];
        std::int8_t mode;
    };
    for (const STable t : {STable{1, {2, 1, 1}, {3000, 3000, 4000}, 0}, STable{2, {2, 2, 1}, {1000, 1000, 1000}, 2}}) {
        CRewardTableData record{};
        record.Reset();
        record.id = t.id;
        for (std::uint32_t i = 0; i < 3; ++i) {
            record.contentIds[i] = t.contents[i];
            record.weights[i] = t.weights[i];
        }
        record.mode = t.mode;
        fixtures::Append(tables, fixtures::WriteRecord(record));
    }
    ASSERT_TRUE(fixtures::ReadInto(*CAllRewardTableData::GetInstance(), tables));
    // A state whose first draw is 5999: the first entry fails (3000 <= 5999), the
    // draw falls to 2999, the second (money) is chosen.
    std::uint32_t state = 0;
    for (; state < 1000000; ++state) {
        SetRandomState(state);
        if (RandomInt(10000) == 5999) break;
    }
    ASSERT_LT(state, 1000000u);
    // Item 7 of the normal bag, not rare: the item raises apply to it.
    CAllItemFixData::Create();
    CItemFixData item7{};
    item7.Reset();
    item7.id = 7;
    item7.bag = 0;
    item7.rank = 1;
    ASSERT_TRUE(fixtures::ReadInto(*CAllItemFixData::GetInstance(), fixtures::WriteRecord(item7)));
    CRewardItem out[kMaxRewardResults];
    SetRandomState(state);
    ASSERT_EQ(RollBattleRewardTable(1, out, nullptr), 1u);
    EXPECT_EQ(out[0].kind, 0);
    // A bonus of 30 raises the item entry to 6000 (> 5999), so it is chosen.
    const std::int32_t raised[6] = {30, 0, 0, 0, 0, 0};
    SetRandomState(state);
    ASSERT_EQ(RollBattleRewardTable(1, out, raised), 1u);
    EXPECT_EQ(out[0].kind, 1);
    // A bonus of 20 (5000 <= 5999) lowers the draw by 3000 only: the money comes.
    const std::int32_t lesser[6] = {20, 0, 0, 0, 0, 0};
    SetRandomState(state);
    ASSERT_EQ(RollBattleRewardTable(1, out, lesser), 1u);
    EXPECT_EQ(out[0].kind, 0);
    EXPECT_EQ(RollBattleRewardTable(2, out, nullptr), 0u); // mode 2 yields nothing
    // The percent raises: 3000 doubled by the common items' rate is chosen; the rare
    // items' rate leaves a common item alone.
    struct SRaise {
        std::int32_t rates[6];
        std::uint8_t kind;
    };
    for (const SRaise r : {SRaise{{0, 0, 0, 100, 0, 0}, 1}, SRaise{{0, 0, 0, 0, 100, 0}, 1}, SRaise{{0, 0, 0, 0, 0, 100}, 0},
                           SRaise{{0, 0, 0, 50, 34, 0}, 1}, SRaise{{0, 0, 0, 50, 33, 0}, 0}}) {
        SetRandomState(state);
        ASSERT_EQ(RollBattleRewardTable(1, out, r.rates), 1u);
        EXPECT_EQ(out[0].kind, r.kind) << r.rates[3] << " " << r.rates[4] << " " << r.rates[5];
    }
    CAllItemFixData::Destroy();
    // An item without its record, or of the second bag, is never raised.
    SetRandomState(state);
    ASSERT_EQ(RollBattleRewardTable(1, out, raised), 1u);
    EXPECT_EQ(out[0].kind, 0);

    // A money drop of three pieces is granted by its third pickup, to the player of the
    // unit it credits (a scenario whose gold the player keeps apart from the save).
    LoadParameterWordsForTest({{{1, 22}, 3}, {{1, 26}, 1000}});
    S_BATTLE_SCENARIO_SETUP setup = m_env.GetSetup();
    setup.scenarioWord30 = 1;
    m_env.SetScenarioSetupUnchecked(setup);
    CArmy& hero = Place(0, kHero, 0);
    MakePlayer(0);
    (void)hero;
    CRewardItem money;
    money.Init();
    money.kind = 0;
    money.amount = 50;
    money.dropLook = 2;
    EXPECT_FALSE(SpawnRewardDrop(&money, 0, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, true, -1, 0, -1));
    CRewardItem* held = CRewardManager::GetInstance()->GetItem(money.dropSlot);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->pieces, 3);
    EXPECT_FALSE(CollectRewardDrop(held, 1));
    EXPECT_FALSE(CollectRewardDrop(held, 1));
    EXPECT_TRUE(CollectRewardDrop(held, 1));
    EXPECT_EQ(CPlayerManager::GetInstance()->GetPlayer(0)->GetOwnGold(), 50);
    CAllRewardTableData::Destroy();
    CAllRewardContentsData::Destroy();
}

TEST_F(UnitLife, TwoSeededBattlesOfSixHundredStepsEndAlike) {
    auto run = [this]() {
        m_world->Init();
        OpenField();
        (void)CUnitTypeManager::GetInstance()->Add(m_monster);
        (void)CUnitTypeManager::GetInstance()->Add(m_hero);
        SetRandomState(4242);
        CArmy& hero = Place(0, kHero, 0, {30000.0f, 0.0f, 30000.0f, 1.0f});
        MakePlayer(0);
        std::uint64_t hash = 1469598103934665603ull;
        auto mix = [&hash](std::uint64_t v) { hash = (hash ^ v) * 1099511628211ull; };
        for (std::int32_t step = 0; step < 600; ++step) {
            if (step % 20 == 0) {
                SSpawnRequest request = Request({30000.0f + RandomSigned(4000.0f), 0.0f, 30000.0f + RandomSigned(4000.0f), 1.0f});
                (void)SpawnUnit(request);
            }
            for (std::uint32_t slot = 64; slot < 464; ++slot) {
                CArmy& unit = m_world->GetArmy(slot);
                if (!unit.IsAlive() || RandomInt(4) != 0) continue;
                m_monster->stats[0] = 300;
                SDamageHit hit;
                hit.power = 100;
                const std::int32_t removed = ApplyDamage(&hero, &unit, hit, nullptr);
                mix(static_cast<std::uint64_t>(removed));
                if (unit.GetHp() < 1) unit.OnDefeated(&hero);
            }
            Steps(1);
        }
        for (std::uint32_t slot = 0; slot < 536; ++slot) {
            const CArmy& unit = m_world->GetArmy(slot);
            mix(unit.GetFlags());
            mix(static_cast<std::uint64_t>(unit.GetHp()));
        }
        mix(static_cast<std::uint64_t>(Experience()));
        m_world->Term();
        return hash;
    };
    const std::uint64_t first = run();
    const std::uint64_t second = run();
    EXPECT_EQ(first, second);
    m_world->Init();
}

namespace {

class WaveLife : public UnitLife {
protected:
    // Wave 0 at spawn point 3: a monster entry of the count over the duration.
    S_SPAWN_WAVE& MakeWave(std::int32_t count, std::int32_t duration, std::int32_t repeat) {
        S_WAVE_RECORD& record = m_world->GetScenarioObjects().waves[0];
        record.index = 0;
        record.spawnPoint = 3;
        record.duration = duration;
        record.value4 = 300;
        record.repeatCount = repeat;
        record.pause = 2;
        record.entries[0].key = kMonster;
        record.entries[0].count = count;
        record.entries[0].markedCount = 0;
        S_SPAWN_POINT& point = *GetSpawnPoint(3);
        EXPECT_TRUE(point.Setup(3, 0, {10000.0f, 0.0f, 10000.0f, 1.0f}, 90, 1));
        point.SetState(1);
        return *GetSpawnWave(0);
    }
    void Seconds(float seconds) { Steps(static_cast<std::int32_t>(seconds * 60.0f + 0.5f)); }
};

} // namespace

TEST_F(WaveLife, SpawnPointAnglesComeIntoTheHalfTurnEitherSide) {
    S_SPAWN_POINT point;
    const std::pair<std::int32_t, float> cases[] = {{270, -1.5707964f}, {540, 0.0f}, {-30, 0.0f}, {180, 3.1415927f}};
    for (const auto& [degrees, radians] : cases) {
        ASSERT_TRUE(point.Setup(1, 0, {0.0f, 0.0f, 0.0f, 1.0f}, degrees, 1));
        EXPECT_NEAR(point.direction, radians, 1e-6f) << degrees;
    }
    EXPECT_FALSE(point.Setup(64, 0, {0.0f, 0.0f, 0.0f, 1.0f}, 0, 1));
}

TEST_F(WaveLife, ElevenItemsOverTenSecondsComeOnePerSecondAndTheWaveRunsOnce) {
    S_SPAWN_WAVE& wave = MakeWave(11, 10, 0);
    ASSERT_TRUE(wave.StartWave({0, -1, 1}));
    EXPECT_EQ(wave.placed, 1);
    Seconds(0.98f);
    EXPECT_EQ(wave.placed, 1);
    Seconds(0.05f);
    EXPECT_EQ(wave.placed, 2);
    Seconds(9.0f);
    EXPECT_EQ(wave.placed, 11);
    EXPECT_FALSE(wave.IsRunning()); // repeat 0 runs once
    EXPECT_NE(wave.flags & S_SPAWN_WAVE::kStopped, 0);
    // The units carry the wave: their defeats count back and finish it.
    EXPECT_EQ(wave.flags & S_SPAWN_WAVE::kFinished, 0);
    for (std::uint32_t slot = 64; slot < 75; ++slot) {
        EXPECT_EQ(m_world->GetArmy(slot).GetWaveIndex(), 0);
        m_world->GetArmy(slot).KillNow();
    }
    EXPECT_EQ(wave.defeated, 11);
    EXPECT_NE(wave.flags & S_SPAWN_WAVE::kFinished, 0);
}

TEST_F(WaveLife, AHundredAndOneItemsStepAtLeastHalfASecond) {
    S_SPAWN_WAVE& wave = MakeWave(101, 10, 0);
    ASSERT_TRUE(wave.StartWave({0, -1, 1}));
    EXPECT_EQ(wave.placed, 5); // 0.1 s apart, five to a half-second step
    Seconds(0.51f);
    EXPECT_EQ(wave.placed, 10);
}

TEST_F(WaveLife, AWaveRepeatsWithoutEndAndStopsWhenItsSpawnPointFalls) {
    S_SPAWN_WAVE& wave = MakeWave(2, 1, -1);
    ASSERT_TRUE(wave.StartWave({0, -1, 1}));
    Seconds(1.05f);
    EXPECT_EQ(wave.runs, 1);
    Seconds(2.1f); // the pause, then a new run
    EXPECT_EQ(wave.placed, 3);
    Seconds(1.1f);
    EXPECT_EQ(wave.runs, 2);
    EXPECT_TRUE(wave.IsRunning());
    GetSpawnPoint(3)->SetState(2);
    EXPECT_FALSE(wave.IsRunning());
    EXPECT_TRUE(wave.StartWave({0, -1, 1})); // a destroyed point: stopped and finished at once
    EXPECT_NE(wave.flags & S_SPAWN_WAVE::kFinished, 0);
}

TEST_F(WaveLife, AWaitingWaveStopsAtItsNextUpdateOnceItsPointIsDestroyed) {
    S_SPAWN_WAVE& wave = MakeWave(3, 3, 0);
    ASSERT_TRUE(wave.StartWave({5, -1, 1}));
    EXPECT_NEAR(wave.GetWaveTimeLeft(), 5.0f, 1e-6f);
    EXPECT_EQ(wave.placed, 0);
    GetSpawnPoint(3)->state = 2; // destroyed behind the wave's back
    EXPECT_TRUE(wave.IsRunning());
    Steps(1);
    EXPECT_FALSE(wave.IsRunning());
}

TEST_F(UnitLife, AreaTiersDecideWhereAUnitMayPass) {
    MakePlayer(0);
    SFieldTables field = m_world->GetFieldTables();
    for (std::uint32_t a = 3; a <= 5; ++a) field.areas[a].state = 0;
    field.areas[3].kind = 1;
    field.areas[4].kind = 2;
    field.areas[5].kind = 0;
    CArmy& hero = Place(0, kHero, 0);
    CArmy& enemy = m_world->GetArmy(SpawnUnit(Request()));
    struct SCase {
        const CArmy* unit;
        std::uint32_t from, to;
        bool allowed;
    };
    const SCase cases[] = {{&hero, 5, 5, true},     {&hero, 200, 3, true},  {&hero, 3, 200, false},
                           {&hero, 3, 4, false},    {&hero, 4, 3, true},    {&enemy, 4, 5, false},
                           {&enemy, 5, 3, true},    {&enemy, 3, 4, true},   {&hero, 3, 6, true}}; // 6 is unused
    for (const SCase& c : cases) EXPECT_EQ(c.unit->CanMoveBetweenAreas(c.from, c.to), c.allowed) << c.from << "->" << c.to;
}

TEST_F(UnitLife, ARevivableMemberIsAnotherDownMemberWithinReach) {
    LoadParameterWordsForTest({{{1, 8}, 500}, {{1, 9}, 100}});
    CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    AddType(CUnitKey::Make(4, CUnitKey::kFamilyMember, 1), 300);
    AddType(CUnitKey::Make(5, CUnitKey::kFamilyMember, 2), 300);
    (void)types;
    CArmy& hero = Place(0, kHero, 0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    CArmy& high = Place(1, CUnitKey::Make(4, CUnitKey::kFamilyMember, 1), 0, {1100.0f, 101.0f, 1000.0f, 1.0f});
    CArmy& near = Place(2, CUnitKey::Make(5, CUnitKey::kFamilyMember, 2), 0, {1200.0f, 100.0f, 1000.0f, 1.0f});
    for (std::uint32_t i = 0; i < 3; ++i) m_world->SetPartyUnitSlot(i, i);
    CPlayerManager::GetInstance()->SetPlayer(0, 0, 0);
    CPlayerManager::GetInstance()->SetRevivalsAllowed(1);
    EXPECT_EQ(hero.FindRevivablePartyMember(), 536u); // nobody is down
    hero.SetFlags(1ull << 5);
    high.SetFlags(1ull << 5);
    EXPECT_EQ(hero.FindRevivablePartyMember(), 536u); // never itself; 101 up is too high
    near.SetFlags(1ull << 5);
    EXPECT_EQ(hero.FindRevivablePartyMember(), 2u);
    CPlayerManager::GetInstance()->SetRevivalsAllowed(0);
    EXPECT_EQ(hero.FindRevivablePartyMember(), 536u);
}

TEST_F(UnitLife, RoleClassesOfMonsters) {
    struct SCase {
        CUnitKey key;
        std::int32_t role;
    };
    const SCase cases[] = {{CUnitKey::Make(54, CUnitKey::kAllyMonster), 0}, {CUnitKey::Make(44, CUnitKey::kAllyMonster), 1},
                           {CUnitKey::Make(24, CUnitKey::kEnemyMonster), 1}, {CUnitKey::Make(30, CUnitKey::kEnemyMonster), -1},
                           {CUnitKey::Make(3, CUnitKey::kFamilyMember), -1}};
    for (const SCase& c : cases) {
        m_world->GetArmy(100).SetKey(c.key);
        EXPECT_EQ(m_world->GetArmy(100).GetRoleClass(), c.role) << c.key.id;
    }
    m_world->GetArmy(100).SetKey(CUnitKey::Make(30, CUnitKey::kEnemyMonster));
    m_world->GetArmy(100).SetFlags2(1u << 8); // a spawn-point guardian
    EXPECT_EQ(m_world->GetArmy(100).GetRoleClass(), 1);
}

TEST_F(WaveLife, UnitTestsAndWaveOrdersReachLaterUnits) {
    EXPECT_TRUE(TestUnitState(300, 2)); // never placed: not active
    EXPECT_FALSE(TestUnitState(300, 0));
    EXPECT_FALSE(TestUnitState(536, 2));
    S_SPAWN_WAVE& wave = MakeWave(3, 2, 0);
    // An empty wave takes the order and keeps it.
    EXPECT_TRUE(OrderWaveMove(0, {12000.0f, 0.0f, 12500.0f, 1.0f}, true));
    EXPECT_FALSE(OrderWaveMove(64, {12000.0f, 0.0f, 12500.0f, 1.0f}, true));
    // Areas the events gave the wave go into the first list of its units' AI records.
    wave.areaLists[0][0] = 7;
    wave.areaLists[0][1] = 9;
    ASSERT_TRUE(wave.StartWave({0, -1, 1}));
    const CAlgArmy* record = m_ai->GetArmy(64);
    EXPECT_EQ(record->m_orderKind, 7u);
    EXPECT_EQ(record->m_orderPosition.z, 12500.0f);
    EXPECT_NE(record->GetFlags() & (1ull << 35), 0u);
    EXPECT_EQ(record->m_routeAreas[0], 7u);
    EXPECT_EQ(record->m_routeAreas[1], 9u);
    EXPECT_EQ(record->m_routeAreas[2], 160u);
    EXPECT_EQ(record->m_spareRoute[0], 160u);

    CArmy& unit = m_world->GetArmy(64);
    EXPECT_TRUE(TestUnitState(64, 0));
    EXPECT_TRUE(TestUnitArea(64, 0, 0));
    EXPECT_FALSE(TestUnitArea(64, 0, 1));
    const std::uint32_t column = static_cast<std::uint32_t>(unit.GetPosition().x / 500.0f);
    const std::uint32_t row = static_cast<std::uint32_t>(unit.GetPosition().z / 500.0f);
    EXPECT_TRUE(TestUnitCellRect(64, {column, row, column + 1, row + 1}, 0));
    EXPECT_FALSE(TestUnitCellRect(64, {column, row, column, row + 1}, 0)); // x0 = x1 holds nothing
    EXPECT_TRUE(TestUnitCellRect(64, {column, row, column, row + 1}, 1));
    EXPECT_TRUE(CancelWaveOrder(0));
    EXPECT_EQ(record->m_orderKind, 0u);
    unit.SetFlags(1ull << 3);
    EXPECT_FALSE(SetUnitAiCommand(64, 9)); // a defeated unit takes no order
}

TEST_F(UnitLife, AiRanksAndMpBudgetsKeepToTheirRangesOverZeroTableWords) {
    m_hero->level = 99;
    Place(0, kHero, 0);
    LoadParameterWordsForTest({{{60, 98}, 5}});
    EXPECT_EQ(GetUnitAiRank(0), 15); // 19 clamped
    LoadParameterWordsForTest({});
    EXPECT_EQ(GetUnitAiRank(0), 0); // no divisor: no rank
    EXPECT_EQ(GetUnitAiRank(300), 0);
    EXPECT_EQ(RemapFamilyActionCode(0, 70), 70); // family 3 keeps its codes

    CArmy& unit = m_world->GetArmy(0);
    unit.SetMaxMp(200);
    unit.SetMp(50);
    m_ai->SetUpdateStamp(7);
    // r = clamp(50 percent of 200, 10, 200) = 100; k = min(7 / 2 * 10 + 40, 100) = 70.
    LoadParameterWordsForTest({{{60, 196}, 10}, {{60, 197}, 50}, {{60, 198}, 40}, {{60, 199}, 10}, {{60, 200}, 2}});
    EXPECT_EQ(GetUnitMpBudget(0, false), 70);
    EXPECT_EQ(GetUnitMpBudget(0, true), 0); // 50 + 70 - 200 is below 0
    // A zero escalation step leaves only the base share: k = 40.
    LoadParameterWordsForTest({{{60, 196}, 10}, {{60, 197}, 50}, {{60, 198}, 40}, {{60, 199}, 10}});
    EXPECT_EQ(GetUnitMpBudget(0, false), 40);

    m_monster->stats[0] = 9999;
    m_monster->stats[1] = 9999;
    CArmy& monster = m_world->GetArmy(SpawnUnit(Request()));
    EXPECT_EQ(GetUnitStrength(monster.GetSlot()), std::int64_t{100} * 9999 * 9999);
}

TEST_F(UnitLife, ASquadStandsInItsCellRectangleWithItsLeaderOnTheFacedEdge) {
    S_SCENARIO_OBJECTS& objects = m_world->GetScenarioObjects();
    S_LINK_RECORD& squad = objects.links[2];
    S_MONSTER_GROUP& group = objects.groups[4];
    // The world's set-up empties the tables: the squad is written after it.
    auto writeSquad = [&](float angle, std::int32_t mode) {
        squad.index = 2;
        squad.target = 4;
        squad.side = 1;
        squad.cellX0 = squad.cellX1 = 3;
        squad.cellZ0 = squad.cellZ1 = 5;
        squad.angle = angle;
        group.value = mode;
        group.key = kMonster;
        group.entries[0].key = kMonster;
        group.entries[0].count = 4;
        group.entries[0].markedCount = 4;
        group.entries[1].key = kMonster;
        group.entries[1].count = 3;
        group.entries[1].markedCount = 0;
    };
    struct SCase {
        float angle, x, z;
    };
    for (const SCase c : {SCase{0.0f, 1750.0f, 2900.0f}, SCase{0.3926991f, 1900.0f, 2900.0f}, SCase{-3.0f, 1750.0f, 2600.0f}}) {
        m_world->Init();
        OpenField();
        (void)CUnitTypeManager::GetInstance()->Add(m_monster);
        writeSquad(c.angle, 0);
        ASSERT_EQ(PlaceSquad(2), 8);
        const CArmy& leader = m_world->GetArmy(64);
        EXPECT_EQ(leader.GetPosition().x, c.x) << c.angle;
        EXPECT_EQ(leader.GetPosition().z, c.z) << c.angle;
        for (std::uint32_t slot = 65; slot < 72; ++slot) {
            const CArmy& member = m_world->GetArmy(slot);
            EXPECT_EQ(member.GetSquadIndex(), 2);
            EXPECT_GE(member.GetPosition().x, 1600.0f);
            EXPECT_LE(member.GetPosition().x, 1900.0f);
            EXPECT_GE(member.GetPosition().z, 2600.0f);
            EXPECT_LE(member.GetPosition().z, 2900.0f);
            // The first entry marks all four, the second none.
            EXPECT_EQ((member.GetFlags() & (1ull << 29)) != 0, slot < 69) << slot;
        }
    }
    EXPECT_EQ(PlaceSquad(32), 0);

    // A crowd group makes crowds and counts no unit.
    ASSERT_TRUE(LoadMonster20());
    writeSquad(0.0f, 1);
    EXPECT_EQ(PlaceSquad(2), 0);
    ASSERT_TRUE(GetMobUnit(0)->IsActive());
    EXPECT_EQ(GetMobUnit(0)->GetMemberCount(), 7);
    CAllMonsterData::Destroy();
}

TEST_F(UnitLife, AnArmsUnitReloadsAfterItsLastCharge) {
    const CUnitKey key = CUnitKey::Make(2, CUnitKey::kArms);
    LifeUnitType& type = AddType(key, 50);
    type.arms.words3to7[0] = 2;   // charges
    type.arms.words3to7[1] = 50;  // half a second between uses
    type.arms.words3to7[2] = 3;   // three seconds to reload
    CArmy& arms = Place(488, key, 0);
    EXPECT_EQ(arms.GetCharges(), 2);
    // The actor layer reads the charges left as the army record's value.
    CBattleActionWorld world;
    m_world->SetActorArmySlot(40, 488);
    EXPECT_EQ(world.GetArmyRecordValue(40), 2u);
    EXPECT_EQ(world.GetArmyRecordValue(41), 0u); // no unit behind that actor
    EXPECT_TRUE(arms.IsArmsCounterFull());
    EXPECT_FALSE(Place(0, kHero, 0).IsArmsCounterFull()); // no arms unit: no charges to fill
    arms.UseCharge();
    EXPECT_FALSE(arms.IsArmsCounterFull());
    EXPECT_FALSE(arms.HasUsableCharge()); // cooling down
    Steps(31);
    EXPECT_TRUE(arms.HasUsableCharge());
    arms.UseCharge();
    EXPECT_EQ(arms.GetCharges(), 0);
    EXPECT_EQ(world.GetArmyRecordValue(40), 0u);
    Steps(1); // the reload starts on the next update
    EXPECT_FALSE(arms.HasUsableCharge());
    Steps(179);
    EXPECT_EQ(arms.GetCharges(), 0);
    Steps(2);
    EXPECT_EQ(arms.GetCharges(), 2);
    EXPECT_TRUE(arms.HasUsableCharge());
    EXPECT_TRUE(arms.IsArmsCounterFull());
    type.arms.words3to7[0] = static_cast<std::uint16_t>(-1);
    arms.ResetCharges();
    EXPECT_EQ(arms.GetCharges(), 0x7FFFFFFF); // a negative word: without limit
}

TEST_F(UnitLife, MagicPointsRegenerateFromTheBaseAndSpellPower) {
    m_hero->stats[2] = 6250;
    CArmy& hero = Place(0, kHero, 0); // player 0 controls party slot 0
    hero.SetMaxMp(100);
    hero.SetMp(0);
    // Base 0.25 a step, plus 6250 / 1.0 / 100 / 1000 = 0.0625: 31.25 in 100 steps. A
    // gauge of 100 points keeps the empty gauge from counting as full (the special
    // state regenerates by its own word).
    LoadParameterWordsForTest({{{2, 88}, 250}, {{2, 91}, 1000}, {{2, 112}, 100}});
    Steps(100);
    EXPECT_EQ(hero.GetMp(), 31);
    hero.SetMp(0);
    // A divisor word of 0 keeps the base only: 25 in 100 steps.
    LoadParameterWordsForTest({{{2, 88}, 250}, {{2, 112}, 100}});
    Steps(100);
    EXPECT_EQ(hero.GetMp(), 25);
}

TEST_F(WaveLife, AnActivePointPlacesItsGuardianWhoseDefeatDestroysIt) {
    S_SPAWN_POINT_RECORD& record = m_world->GetScenarioObjects().spawnPoints[3];
    record.index = 3;
    record.state = 0;
    record.enabled = 1;
    record.monsterId = 20;
    record.hpPercent = 50;
    S_SPAWN_WAVE& wave = MakeWave(5, 10, 0);
    const std::uint32_t guardian = GetSpawnPoint(3)->guardianSlot;
    ASSERT_EQ(guardian, 504u);
    CArmy& unit = m_world->GetArmy(guardian);
    EXPECT_EQ(unit.GetMaxHp(), 50);
    // The front point: 400 ahead along the facing of 90 degrees, so x - 400.
    EXPECT_NEAR(unit.GetPosition().x, 9600.0f, 1e-2f);
    ASSERT_TRUE(wave.StartWave({0, -1, 1}));
    EXPECT_TRUE(wave.IsRunning());
    unit.KillNow();
    EXPECT_EQ(GetSpawnPoint(3)->state, 2);
    EXPECT_FALSE(wave.IsRunning());

    // A percent of 0 leaves a guardian of no hit points.
    record.hpPercent = 0;
    GetSpawnPoint(3)->state = 0;
    GetSpawnPoint(3)->SetState(1);
    EXPECT_EQ(m_world->GetArmy(GetSpawnPoint(3)->guardianSlot).GetMaxHp(), 0);
}

TEST_F(UnitLife, ACompanionFallsBackToItsOwnersPointWhenNoCandidateIsFit) {
    CArmy& hero = Place(0, kHero, 0, {5000.0f, 0.0f, 5000.0f, 1.0f});
    // Area 0 is no first-tier area (1..159): every candidate is unfit.
    const std::uint32_t slot = SpawnCompanionUnit(0, kMonster);
    ASSERT_EQ(slot, 464u);
    const CArmy& companion = m_world->GetArmy(slot);
    EXPECT_EQ(companion.GetPosition().x, hero.GetPosition().x);
    EXPECT_EQ(companion.GetPosition().z, hero.GetPosition().z);
    EXPECT_EQ(companion.GetControllerLinkSlot(), 0u);
    EXPECT_NE(companion.GetFlags() & (1ull << 28), 0u);
    // With the field in first-tier area 1 the type's offset point is fit at once.
    SFieldTables field = m_world->GetFieldTables();
    for (std::uint32_t i = 0; i < field::kCells * field::kCells; ++i) field.cells[i].bytes[0] = field.cells[i].bytes[1] = 1;
    field.areas[1].state = 0;
    field.areas[1].kind = 1;
    LoadParameterWordsForTest({{{1, 19}, 300}});
    const std::uint32_t second = SpawnCompanionUnit(0, kMonster);
    ASSERT_EQ(second, 465u);
    EXPECT_EQ(m_world->GetArmy(second).GetPosition().x, 5000.0f); // an offset of (0, 0, 0)
}

TEST_F(UnitLife, HeadingProbesBearingsAndDistances) {
    const Vector4 p = {10000.0f, 0.0f, 10000.0f, 1.0f};
    // All three exclusions would leave nothing: undone; then the side filter and the
    // back step leave forward and one side, so the heading stays as given.
    EXPECT_FLOAT_EQ(ProbeHeading(p, p, 0.5f, 0, nullptr, 1, 1, 1), 0.5f);
    // Approaching a goal within reach keeps only the forward candidate: the bearing.
    LoadParameterWordsForTest({{{60, 37}, 1000}});
    const Vector4 q = {10500.0f, 0.0f, 10000.0f, 1.0f};
    EXPECT_FLOAT_EQ(ProbeHeading(p, q, 0.0f, 1, nullptr, 0, 0, 0), 1.5707964f);
    // Without forward and back: the way back from the goal lies at -pi/2 from heading 0,
    // which drops the 270-degree side; the 90-degree side is left: pi/2 + pi/2.
    EXPECT_FLOAT_EQ(ProbeHeading(p, q, 0.0f, 0, nullptr, 1, 1, 0), 3.1415927f);

    // Raised surfaces: ways onto them are dropped before anything else; with all four
    // raised the heading stays, with one left that one is taken at once.
    class RaisedStage final : public IBattleServices {
    public:
        bool IsRaisedStageSurface(const Vector4& at) const override { return at.x > maxX; }
        float maxX = -1.0f;
    } stage;
    SetBattleServices(&stage);
    EXPECT_FLOAT_EQ(ProbeHeading(p, q, 0.25f, 0, nullptr, 0, 0, 0), 0.25f);
    stage.maxX = 9999.0f; // only the way back (west) stays on the ground
    EXPECT_FLOAT_EQ(ProbeHeading(p, q, 0.25f, 1, nullptr, 0, 0, 0), -1.5707963f);
    SetBattleServices(nullptr);

    CArmy& a = m_world->GetArmy(SpawnUnit(Request({1000.0f, 0.0f, 1000.0f, 1.0f})));
    CArmy& b = m_world->GetArmy(SpawnUnit(Request({1000.0f, 0.0f, 1300.0f, 1.0f})));
    EXPECT_FLOAT_EQ(GetUnitDistance(a.GetSlot(), b.GetSlot()), 300.0f);
    EXPECT_FLOAT_EQ(GetUnitBearing(a.GetSlot(), b.GetSlot()), 0.0f);
    EXPECT_FLOAT_EQ(GetUnitBearing(b.GetSlot(), a.GetSlot()), 3.1415927f);
    b.SetFlags(1ull << 3);
    EXPECT_EQ(GetUnitDistance(a.GetSlot(), b.GetSlot()), 3.4028235e38f);
    EXPECT_EQ(GetUnitBearing(a.GetSlot(), b.GetSlot()), 0.0f);
}

TEST_F(UnitLife, AFarCrowdEngagesWhenTheRouteToThePlayerIsShort) {
    ASSERT_TRUE(LoadMonster20());
    // Block 61: engaged within 2000 in a straight line or a route cost under 100.
    LoadParameterWordsForTest({{{61, 7}, 2000}, {{61, 9}, 100}});
    SFieldTables field = m_world->GetFieldTables();
    auto markCell = [&field](const Vector4& at, std::uint8_t area) {
        SFieldCell& cell = field.cells[(static_cast<std::uint32_t>(at.x) / 500) * 128 + static_cast<std::uint32_t>(at.z) / 500];
        cell.bytes[0] = cell.bytes[1] = area;
        field.areas[area].state = 0;
        field.areas[area].kind = 1;
    };
    const Vector4 home = {1000.0f, 0.0f, 1000.0f, 1.0f};
    const Vector4 far = {40000.0f, 0.0f, 40000.0f, 1.0f};
    markCell(home, 1);
    markCell(far, 2);
    (void)Place(0, kHero, 0, home);
    MakePlayer(0);
    ASSERT_EQ(SpawnMob(far, 0.0f, 20, 3), 0);
    CMob& mob = *GetMobUnit(0);
    ASSERT_EQ(mob.GetAreaIndex(), 2u);
    mob.UpdateEngagement();
    EXPECT_TRUE(mob.IsActive()); // no route known
    field.areas[1].snapshotCosts[2][2] = 100;
    mob.UpdateEngagement();
    EXPECT_TRUE(mob.IsActive()); // the limit itself is too far
    field.areas[1].snapshotCosts[2][2] = 99;
    mob.UpdateEngagement();
    EXPECT_FALSE(mob.IsActive());

    // A crowd asked to leave is freed at its next update.
    ASSERT_EQ(SpawnMob(far, 0.0f, 20, 3), 0);
    field.areas[1].snapshotCosts[2][2] = 500;
    mob.RequestRemoval();
    mob.UpdateEngagement();
    EXPECT_EQ(mob.GetFlags(), 0u);
    CAllMonsterData::Destroy();
}

TEST_F(UnitLife, ASide1UnitNoticesASide0CommanderWithinReachOncePerSecond) {
    LoadParameterWordsForTest({{{61, 37}, 1500}});
    CArmy& commander = Place(0, kHero, 0, {5000.0f, 0.0f, 5000.0f, 1.0f});
    commander.SetFlags2(1);
    ASSERT_TRUE(m_world->GetSide(0)->AddKeyUnit(0));
    CArmy& foe = Place(100, kMonster, 1, {6000.0f, 0.0f, 5000.0f, 1.0f});
    // The first look comes within a second (its start is drawn), then one a second.
    Steps(61);
    EXPECT_NE(foe.GetFlags2() & (1u << 10), 0u);
    EXPECT_EQ(commander.GetFlags2() & (1u << 10), 0u); // side 0 never holds it
    MoveUnitTo(0, {8000.0f, 0.0f, 5000.0f, 1.0f}, 0.0f);
    Steps(61);
    EXPECT_EQ(foe.GetFlags2() & (1u << 10), 0u);

    // Outside the scenarios that hold units back nobody is far; bit 33 moves to 34.
    foe.SetFlags(1ull << 33);
    Steps(1);
    EXPECT_EQ(foe.GetFlags() & ((1ull << 33) | (1ull << 35)), 0u);
    EXPECT_NE(foe.GetFlags() & (1ull << 34), 0u);
    Steps(1);
    EXPECT_EQ(foe.GetFlags() & (1ull << 34), 0u);
}
