// What the unit behind an actor id carries beyond its army flags: its unit type's
// family and monster rows, its bonuses, items, rewards, timers and director columns,
// each with the links of its chain removed in turn.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionEntryPoints.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/core/StatusUnit.h"
#include "game/battle/BattleItemList.h"
#include "game/data/BonusValues.h"
#include "game/data/ConditionFixData.h"
#include "game/data/CharacterFixData.h"
#include "game/data/MonsterFixData.h"
#include "game/data/RewardFixData.h"
#include "game/data/RewardItem.h"
#include "game/data/SkillFixData.h"
#include "game/data/UnitType.h"
#include "source/system/Random.h"
#include "tests/game/battle/BattleWorldFixture.h"
#include "tools/fixtures/ConditionTables.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t RecordsBit(unsigned n) { return std::uint64_t{1} << n; }

// A unit type with the rows its class carries.
class RecordsUnitType final : public CUnitType {
public:
    explicit RecordsUnitType(CUnitKey key) : m_key(key) {
        m_family.Reset();
        m_monster.Reset();
    }
    std::uint32_t GetPersonalId() const override { return 0; }
    std::uint32_t GetPersonalFamilyId() const override { return 0; }
    const CUnitKey& GetKey() const override { return m_key; }
    const CFamilyData* GetFamilyRecord() const override { return m_key.kind == 0 ? &m_family : nullptr; }
    const CMonsterData* GetMonsterRecord() const override {
        return m_key.kind == 1 || m_key.kind == 2 ? &m_monster : nullptr;
    }
    std::int32_t GetAllyMonsterParam() const override { return m_key.kind == 1 ? m_allyParam : -1; }
    const CBonusValues* GetBonusValues(std::uint32_t) const override { return m_bonuses; }

    CFamilyData m_family{};
    CMonsterData m_monster{};
    std::int32_t m_allyParam = 0;
    const CBonusValues* m_bonuses = nullptr;

private:
    CUnitKey m_key;
};

class UnitRecordsTest : public BattleWorldTest {
protected:
    void SetUp() override {
        BattleWorldTest::SetUp();
        CUnitTypeManager::Create();
    }
    void TearDown() override {
        conditiontables::Unload();
        CUnitTypeManager::Destroy();
        BattleWorldTest::TearDown();
    }
    // The condition table with one record per {id, type} (the actor layer's "kind" of
    // a condition is its type), each type plain; a combat scene, so conditions apply.
    bool LoadConditions(std::initializer_list<std::pair<std::int16_t, std::int8_t>> records) {
        std::vector<CConditionData> conditions;
        std::vector<CConditionTypeData> types;
        for (const auto& [id, type] : records) {
            conditions.push_back(conditiontables::Condition(id, static_cast<std::uint16_t>(type)));
            types.push_back(conditiontables::Type(type));
        }
        m_env.SetScenarioSetupWord(1);
        return conditiontables::Load(conditions, types);
    }
    // Gives the armies unit types of their keys (the conditions need the personal
    // record a type names).
    void TypeArmies(std::initializer_list<std::uint32_t> slots) {
        for (std::uint32_t slot : slots) {
            m_owned[m_count] = std::make_unique<RecordsUnitType>(m_battle->GetArmy(slot).GetKey());
            m_battle->GetArmy(slot).SetUnitType(m_owned[m_count++].get());
        }
    }
    CArmy* Army(std::uint32_t slot) { return &m_battle->GetArmy(slot); }
    // A unit of the key placed as PlaceUnit does, its unit type registered.
    RecordsUnitType* PlaceTyped(std::int32_t id, std::uint32_t armySlot, CUnitKey key, std::int32_t side = 0) {
        PlaceUnit(id, armySlot, side);
        m_owned[m_count] = std::make_unique<RecordsUnitType>(key);
        RecordsUnitType* type = m_owned[m_count++].get();
        CUnitTypeManager::GetInstance()->Add(type);
        m_battle->GetArmy(armySlot).SetKey(key);
        m_battle->GetArmy(armySlot).SetUnitType(type);
        return type;
    }

    std::unique_ptr<RecordsUnitType> m_owned[12];
    std::uint32_t m_count = 0;
};

TEST_F(UnitRecordsTest, FamilyAndMonsterRowsOnlyForTheirClasses) {
    RecordsUnitType* family = PlaceTyped(1, 10, CUnitKey::Make(3, CUnitKey::kFamilyMember));
    RecordsUnitType* monster = PlaceTyped(2, 11, CUnitKey::Make(50, CUnitKey::kEnemyMonster));
    RecordsUnitType* ally = PlaceTyped(3, 12, CUnitKey::Make(51, CUnitKey::kAllyMonster));
    family->m_family.id = 12;
    monster->m_monster.id = 103;
    ally->m_monster.id = 7;

    EXPECT_EQ(GetFamilyRecordWord(1), 12);
    EXPECT_TRUE(IsFamilyRecordWord3or12(1));
    EXPECT_TRUE(IsFamilyRecordWordNot5(1));
    EXPECT_EQ(GetFamilyRecordWordOfKey(CUnitKey::Make(3, CUnitKey::kFamilyMember)), 12);
    EXPECT_EQ(GetMonsterRecordWord(1), -1);
    family->m_family.id = 5;
    EXPECT_FALSE(IsFamilyRecordWordNot5(1));
    EXPECT_FALSE(IsFamilyRecordWord3or12(1));

    EXPECT_EQ(GetMonsterRecordWord(2), 103);
    EXPECT_EQ(GetMonsterRecordWord(3), 7);
    EXPECT_EQ(GetFamilyRecordWord(2), -1);
    EXPECT_TRUE(IsFamilyRecordWordNot5(2)); // not a family unit
    EXPECT_EQ(GetFamilyRecordWordOfKey(CUnitKey::Make(50, CUnitKey::kEnemyMonster)), -1);

    // The allied parameter: 0 and 1 of an allied monster; -1 for the others, except
    // the three family unit types that count as 0.
    ally->m_allyParam = 1;
    EXPECT_TRUE(IsUnitAllyParamOne(3));
    EXPECT_FALSE(IsUnitAllyParamZero(3));
    ally->m_allyParam = 0;
    EXPECT_TRUE(IsUnitAllyParamZero(3));
    EXPECT_FALSE(IsUnitAllyParamOne(3));
    EXPECT_FALSE(IsUnitAllyParamZero(1)); // family unit type 3
    EXPECT_FALSE(IsUnitAllyParamZero(2));
    PlaceTyped(4, 13, CUnitKey::Make(22, CUnitKey::kFamilyMember));
    EXPECT_TRUE(IsUnitAllyParamZero(4));
    EXPECT_TRUE(IsUnitAllyParamZero(400)); // no unit
    EXPECT_FALSE(IsUnitAllyParamOne(400));

    // The actor's row needs state bit 37.
    CVeskDataBase* actor = GetActorById(2);
    EXPECT_EQ(GetMonsterRecordOfActor(actor), nullptr);
    actor->GetStatusModule()->SetState(RecordsBit(37));
    EXPECT_EQ(GetMonsterRecordOfActor(actor), &monster->m_monster);
    EXPECT_EQ(GetMonsterRecordOfActor(nullptr), nullptr);

    // Monster 103 keeps to the real ground on the flat field; others take the flat one.
    m_env.SetFlags(RecordsBit(34));
    EXPECT_FALSE(UsesFlatGroundHeight(2));
    EXPECT_TRUE(UsesFlatGroundHeight(3));

    // Links removed: no unit type for the key, no army, no battle world.
    CUnitTypeManager::GetInstance()->Term();
    EXPECT_EQ(GetMonsterRecordWord(2), -1);
    EXPECT_EQ(GetUnitTypeOfUnit(2), nullptr);
    CUnitTypeManager::GetInstance()->Add(monster);
    m_battle->SetActorArmySlot(2, 536);
    EXPECT_EQ(GetMonsterRecordWord(2), -1);
    CBattle::SetInstance(nullptr);
    EXPECT_EQ(GetFamilyRecordWord(1), -1);
    CBattle::SetInstance(m_battle.get());
}

// A world in which only unit 1 has learned a skill: 120.
class LearningWorld final : public IActionWorld {
public:
    bool IsSkillLearnedByActor(std::int32_t skillId, std::uint32_t actorIndex) const override {
        return skillId == 120 && actorIndex == 1;
    }
};

TEST_F(UnitRecordsTest, BonusesChangeSkillCostsAndFreeCasts) {
    CBonusValues bonuses;
    bonuses.SetWhole(31, 4); // 4 MP off every skill
    bonuses.SetFloat(7, 2.5f);
    RecordsUnitType* family = PlaceTyped(1, 10, CUnitKey::Make(3, CUnitKey::kFamilyMember, 0));
    family->m_bonuses = &bonuses;
    PlaceTyped(2, 11, CUnitKey::Make(50, CUnitKey::kEnemyMonster)); // no bonus values

    EXPECT_FLOAT_EQ(GetUnitBonusFloat(1, 7), 2.5f);
    EXPECT_FLOAT_EQ(GetUnitBonusFloat(1, 31), 0.0f); // a whole type has no float value
    EXPECT_FLOAT_EQ(GetUnitBonusFloat(1, 100), 0.0f);
    EXPECT_FLOAT_EQ(GetUnitBonusFloat(2, 7), 0.0f);

    CAllSkillFixData::Create();
    fixtures::Bytes all;
    const struct {
        std::int16_t id;
        std::uint16_t cost;
        std::uint8_t kind;
    } kSkills[] = {{5, 10, 0}, {6, 3, 0}, {7, 10, 1}};
    for (const auto& k : kSkills) {
        CSkillFixData skill{};
        skill.Reset();
        skill.id = k.id;
        skill.mpCostOrAmount = k.cost;
        skill.kind = k.kind;
        fixtures::Append(all, fixtures::WriteRecord(skill));
    }
    ASSERT_TRUE(fixtures::ReadInto(*CAllSkillFixData::GetInstance(), all));
    const struct {
        std::int32_t unit, skill, cost;
    } kCosts[] = {{1, 5, 6}, {1, 6, 0} /* not below 0 */, {1, 7, 0} /* cost-free */, {2, 5, 10},
                  {1, 9, 0} /* no record */, {1, 250, 0}, {1, -1, 0}};
    for (const auto& c : kCosts) EXPECT_EQ(GetSkillGaugeCost(c.unit, c.skill), c.cost) << c.unit << " " << c.skill;
    CAllSkillFixData::Destroy();

    // Cost 0 never spends; a sure free cast spends nothing; otherwise MP pays.
    auto* status = static_cast<CVeskModuleStatusUnitCommon*>(GetActorById(1)->GetStatusModule());
    m_battle->GetArmy(10).SetMaxMp(50);
    m_battle->GetArmy(10).SetMp(20);
    EXPECT_TRUE(TrySpendUnitGauge(1, 0));
    EXPECT_EQ(status->GetMp(), 20);
    bonuses.SetWhole(30, 100);
    EXPECT_TRUE(TrySpendUnitGauge(1, 15));
    EXPECT_EQ(status->GetMp(), 20);
    bonuses.SetWhole(30, 0);
    EXPECT_TRUE(TrySpendUnitGauge(1, 15));
    EXPECT_EQ(status->GetMp(), 5);
    EXPECT_FALSE(TrySpendUnitGauge(1, 15));
    EXPECT_FALSE(TrySpendUnitGauge(9, 1)); // no unit
}

TEST_F(UnitRecordsTest, ActionSkillBonusesNeedTheKeyAndTheLearnedSkill) {
    LearningWorld learning;
    SetActionWorld(&learning);
    CVeskDataBase* learner = PlaceUnit(1, 10, 0);
    CVeskDataBase* other = PlaceUnit(2, 11, 0);
    CAllActionSkillBonusFixData::Create();
    CActionSkillBonusFixData bonus{};
    bonus.Reset();
    bonus.id = 3;
    bonus.skillId = 120;
    bonus.keys[0] = 4;
    bonus.values[0] = 150;
    bonus.keys[1] = 9;
    bonus.values[1] = -1;
    ASSERT_TRUE(fixtures::ReadInto(*CAllActionSkillBonusFixData::GetInstance(), fixtures::WriteRecord(bonus)));

    EXPECT_TRUE(IsActionSkillActive(learner, 3, 4));
    EXPECT_TRUE(IsActionSkillActive(learner, 3, 255)); // any key above 254
    EXPECT_FALSE(IsActionSkillActive(learner, 3, 5));
    EXPECT_FALSE(IsActionSkillActive(other, 3, 4)); // not learned
    EXPECT_FALSE(IsActionSkillActive(learner, 8, 4)); // no record
    EXPECT_FALSE(IsActionSkillActive(nullptr, 3, 4));
    EXPECT_FLOAT_EQ(GetActionSkillBonusRate(learner, 3, 4), 1.5f);
    EXPECT_FLOAT_EQ(GetActionSkillBonusRate(learner, 3, 9), 1.0f); // -1 keeps the rate
    EXPECT_FLOAT_EQ(GetActionSkillBonusRate(learner, 3, 5), 1.0f);
    EXPECT_FLOAT_EQ(GetActionSkillBonusRate(learner, 8, 4), 1.0f);
    CAllActionSkillBonusFixData::Destroy();
    SetActionWorld(&m_world);
}

TEST_F(UnitRecordsTest, AnItemGivesThePartyItsConditionAndTellsTheAi) {
    // Conditions 165.. answer the item slots with kinds 60..
    ASSERT_TRUE(LoadConditions({{20, 20}, {165, 60}, {166, 61}, {168, 63}}));
    CBattleItemList items;
    items.SetRecord(1, {3, 20});
    items.SetRecord(3, {2, 20});
    items.SetRecord(5, {10, 20});  // a kind above 9
    items.SetRecord(6, {1, 200}); // a condition of 200 or more
    CBattleItemList::SetInstance(&items);

    // The party: army slots 0 and 1 stand for units 1 and 2; the user is unit 1.
    CBonusValues bonuses;
    bonuses.SetWhole(38, 7);
    RecordsUnitType* user = PlaceTyped(1, 0, CUnitKey::Make(3, CUnitKey::kFamilyMember, 0));
    user->m_bonuses = &bonuses;
    PlaceTyped(2, 1, CUnitKey::Make(4, CUnitKey::kFamilyMember, 1));
    m_battle->GetArmy(0).SetPosition({5.0f, 1.0f, -2.0f, 1.0f});
    // The only army of unit type 141.
    PlaceTyped(3, 40, CUnitKey::Make(141, CUnitKey::kEnemyMonster), 1);

    for (std::uint32_t refused : {5u, 6u, 9u}) UseUnitItem(1, refused);
    GetActorById(1)->GetStatusModule()->FinishFrame(1.0f);
    EXPECT_EQ(m_conditions->GetAddCount(), 0u);
    EXPECT_EQ(m_ai->GetItemUseCount(), 0u);

    UseUnitItemOf(1, 3, 0); // as the damage collision's hook calls it
    EXPECT_TRUE(m_conditions->HasCondition(Army(40), 63)); // item slot 3: condition 168
    GetActorById(1)->GetStatusModule()->FinishFrame(1.0f);
    EXPECT_EQ(m_conditions->GetMaxConditionValue(Army(0), 20), 7);
    EXPECT_EQ(m_conditions->GetMaxConditionValue(Army(1), 20), 7);
    ASSERT_EQ(m_ai->GetItemUseCount(), 1u);
    EXPECT_EQ(m_ai->GetLastItemUse().armyIndex, 0u);
    EXPECT_EQ(m_ai->GetLastItemUse().side, 0);
    EXPECT_FLOAT_EQ(m_ai->GetLastItemUse().position.z, -2.0f);

    // Without an army of unit type 141 nobody answers; the party still receives.
    m_battle->GetArmy(40).SetUnitType(nullptr);
    UseUnitItem(1, 1);
    EXPECT_FALSE(m_conditions->HasCondition(Army(40), 61));
    EXPECT_EQ(m_ai->GetItemUseCount(), 2u);

    CBattleItemList::SetInstance(nullptr);
    UseUnitItem(1, 1);
    EXPECT_EQ(m_ai->GetItemUseCount(), 2u);
}

// A roll that gives table 7 two rewards and every other table none; grants are kept.
std::uint32_t g_recordsGranted[4] = {};
std::uint32_t g_recordsGrantCount = 0;
std::uint32_t RecordsRoll(std::int32_t tableId, CRewardItem* out, const std::int32_t*) {
    if (tableId != 7) return 0;
    for (int i = 0; i < 2; ++i) {
        out[i].Init();
        out[i].kind = 1;
    }
    return 2;
}
std::int32_t RecordsGrant(CRewardItem& item) {
    if (g_recordsGrantCount < 4) g_recordsGranted[g_recordsGrantCount++] = item.unitSlot;
    return 1;
}

TEST_F(UnitRecordsTest, RewardsNeedTheTableAndGoToTheArmyIndex) {
    const SRewardHooks hooks = {RecordsRoll, RecordsGrant};
    SetRewardHooks(&hooks);
    CAllRewardTableData::Create();
    fixtures::Bytes all;
    for (std::int16_t id : {7, 8}) {
        CRewardTableData table{};
        table.Reset();
        table.id = id;
        table.mode = 0;
        fixtures::Append(all, fixtures::WriteRecord(table));
    }
    ASSERT_TRUE(fixtures::ReadInto(*CAllRewardTableData::GetInstance(), all));
    PlaceUnit(1, 10, 1);
    m_battle->GetArmy(10).SetArmyIndex(33);

    g_recordsGrantCount = 0;
    EXPECT_TRUE(RecordUnitReward(1, 7));
    ASSERT_EQ(g_recordsGrantCount, 2u);
    EXPECT_EQ(g_recordsGranted[0], 33u);
    EXPECT_EQ(g_recordsGranted[1], 33u);
    EXPECT_FALSE(RecordUnitReward(1, 8)); // the roll produced nothing
    EXPECT_FALSE(RecordUnitReward(1, 9)); // no table record
    EXPECT_FALSE(RecordUnitReward(400, 7)); // no unit
    EXPECT_EQ(g_recordsGrantCount, 2u);
    CAllRewardTableData::Destroy();
    SetRewardHooks(nullptr);
}

TEST_F(UnitRecordsTest, AnAttackSetsTheReceivedValuesThenTakesTheDamage) {
    CBonusValues bonuses;
    bonuses.SetWhole(61, 50);
    RecordsUnitType* attacker = PlaceTyped(1, 10, CUnitKey::Make(3, CUnitKey::kFamilyMember, 0));
    attacker->m_bonuses = &bonuses;
    PlaceUnit(2, 11, 1);
    CArmy& target = m_battle->GetArmy(11);
    target.SetReceivedValueAMax(90);
    target.SetReceivedValueBCounter(4);

    SUnitAttack attack;
    attack.amount = 30;
    attack.valueA = -7;
    std::int32_t result = -1;
    std::int32_t extra = -1;
    EXPECT_FALSE(ApplyUnitAttack(1, 2, attack, &result, &extra));
    EXPECT_EQ(target.GetReceivedValueA(), -10); // -7 x 150 / 100 = -10.5, toward zero
    EXPECT_EQ(target.GetReceivedValueB(), 30);
    EXPECT_EQ(target.GetReceivedValueBCounter(), 0);
    // The damage calculation: no stats and no scaling words leave the physical minimum.
    EXPECT_EQ(target.GetHp(), 99);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(extra, 1);

    // Switch 13 fills value A; switch 10 or 11 leaves both values alone.
    attack.switches[13 - 8] = true;
    attack.amount = 20;
    ApplyUnitAttack(1, 2, attack, &result, &extra);
    EXPECT_EQ(target.GetReceivedValueA(), 90);
    EXPECT_EQ(target.GetReceivedValueB(), 20);
    attack.switches[11 - 8] = true;
    attack.amount = 50;
    target.SetHp(1);
    EXPECT_TRUE(ApplyUnitAttack(1, 2, attack, &result, &extra)); // a failed guard still takes 1: defeated
    EXPECT_NE(target.GetFlags() & (1ull << 3), 0u);
    EXPECT_EQ(target.GetReceivedValueB(), 20);

    // A missing army: nothing at all.
    target.SetHp(100);
    result = 9;
    EXPECT_FALSE(ApplyUnitAttack(1, 400, attack, &result, &extra));
    EXPECT_FALSE(ApplyUnitAttack(400, 2, attack, &result, &extra));
    EXPECT_EQ(result, 9);
    EXPECT_EQ(target.GetHp(), 100);
}

// The battle's world with an active director: item 7's period is 90, row r's value at
// column c is 10 r + c, and every state handler picks m_column.
class DirectorWorld final : public IActionWorld {
public:
    bool GetArmyUnitKey(std::uint32_t armySlot, CUnitKey* key) const override {
        return m_battle.GetArmyUnitKey(armySlot, key);
    }
    std::int32_t GetUnitTypePersonalId(const CUnitKey& key) const override {
        return m_battle.GetUnitTypePersonalId(key);
    }
    std::int32_t GetArmyStateColumn(std::uint32_t armySlot, std::uint32_t which, std::int32_t column) const override {
        return m_battle.GetArmyStateColumn(armySlot, which, column);
    }
    std::int32_t GetDirectorRowValue(std::int32_t row, std::int32_t column) const override {
        return 10 * row + column;
    }
    std::int32_t QueryActorStateHandler(std::int32_t, std::int32_t) const override { return m_column; }
    std::int32_t m_column = 1;
    std::uint32_t GetArmySlotOfUnit(std::uint32_t actorIndex) const override {
        return m_battle.GetArmySlotOfUnit(actorIndex);
    }
    bool GetArmyTimer(std::uint32_t armySlot, SArmyTimer* timer) const override {
        return m_battle.GetArmyTimer(armySlot, timer);
    }
    bool GetDirectorItem7Period(float* period) const override {
        *period = 90.0f;
        return true;
    }
    CBattleActionWorld m_battle;
};

TEST_F(UnitRecordsTest, TimersCountInFramesWithinAGroupOfStateOneAtMost) {
    PlaceUnit(1, 10, 0);
    CArmy& army = m_battle->GetArmy(10);
    army.SetGroups(5, 2);
    army.SetTimer(1.5f, 1);
    m_battle->SetGroupState(5, 1);
    EXPECT_FLOAT_EQ(GetUnitTimerFrames(1, true), 90.0f);
    EXPECT_FALSE(IsUnitTimerZero(1));
    EXPECT_TRUE(IsUnitTimerRunningLong(1)); // no director: a period of 0

    // Against the director's period: 90 frames do not exceed 90.
    DirectorWorld director;
    SetActionWorld(&director);
    EXPECT_FALSE(IsUnitTimerRunningLong(1));
    army.SetTimer(1.6f, 1);
    EXPECT_TRUE(IsUnitTimerRunningLong(1));
    SetActionWorld(&m_world);

    const struct {
        float seconds;
        std::uint8_t set;
        float frames;
        bool zero;
    } kTimers[] = {{0.0f, 1, 0.0f, true}, {2.0f, 0, 0.0f, true}, {-1.0f, 1, 0.0f, true}, {0.5f, 1, 30.0f, false}};
    for (const auto& t : kTimers) {
        army.SetTimer(t.seconds, t.set);
        EXPECT_FLOAT_EQ(GetUnitTimerFrames(1, true), t.frames) << t.seconds;
        EXPECT_EQ(IsUnitTimerZero(1), t.zero) << t.seconds;
    }

    // The group tests, each failing in turn.
    army.SetTimer(0.0f, 1);
    const struct {
        std::uint32_t group, state, second;
    } kGroups[] = {{64, 0, 2}, {5, 2, 2}, {5, 0, 64}};
    for (const auto& g : kGroups) {
        army.SetGroups(g.group, g.second);
        m_battle->SetGroupState(5, g.state);
        EXPECT_FLOAT_EQ(GetUnitTimerFrames(1, true), -1.0f) << g.group << " " << g.state << " " << g.second;
        EXPECT_FLOAT_EQ(GetUnitTimerFrames(1, false), 0.0f);
        EXPECT_FALSE(IsUnitTimerZero(1));
        EXPECT_TRUE(IsUnitTimerRunningLong(1));
    }
    EXPECT_FLOAT_EQ(GetUnitTimerFrames(400, false), -1.0f);
    EXPECT_TRUE(IsUnitTimerRunningLong(400));
}

TEST_F(UnitRecordsTest, DirectorAndStateColumnsAtTheHandlersColumn) {
    PlaceTyped(1, 10, CUnitKey::Make(3, CUnitKey::kFamilyMember));
    CAllPersonalFixData::Create();
    CPersonalFixData personal{};
    personal.Reset();
    personal.id = 0; // the unit type's personal id
    personal.byte13 = 4;
    ASSERT_TRUE(fixtures::ReadInto(*CAllPersonalFixData::GetInstance(), fixtures::WriteRecord(personal)));
    const std::int8_t record[CArmyConditionMgr::kStateRecordSize] = {0, 0, 0, 30, 31, 32, 60, 61, 62, 90, 91, 92};
    m_conditions->SetStateRecord(7, record);
    m_conditions->SetDisplayColumn(10, 7);

    // The neutral rendering side picks no column.
    EXPECT_EQ(GetUnitDirectorColumn(1, 0), -1);
    EXPECT_EQ(GetUnitStateColumnA(1, 0), -1);

    DirectorWorld director;
    SetActionWorld(&director);
    EXPECT_EQ(GetUnitDirectorColumn(1, 0), 41);
    EXPECT_EQ(GetUnitStateColumnA(1, 0), 31);
    EXPECT_EQ(GetUnitStateColumnB(1, 0), 61);
    EXPECT_EQ(GetUnitStateColumnC(1, 0), 91);
    director.m_column = 3; // outside the triples
    EXPECT_EQ(GetUnitDirectorColumn(1, 0), -1);
    EXPECT_EQ(GetUnitStateColumnB(1, 0), -1);
    director.m_column = 2;
    m_conditions->SetDisplayColumn(10, 32); // none
    EXPECT_EQ(GetUnitStateColumnC(1, 0), -1);
    EXPECT_EQ(GetUnitDirectorColumn(1, 0), 42);
    EXPECT_EQ(GetUnitDirectorColumn(400, 0), -1);
    SetActionWorld(&m_world);
    CAllPersonalFixData::Destroy();
}

TEST_F(UnitRecordsTest, LinkedUnitsReceiveConditionsHeldByTheUnit) {
    ASSERT_TRUE(LoadConditions({{16, 16}}));
    CVeskDataBase* unit = PlaceUnit(1, 10, 0);
    PlaceUnit(2, 11, 0);
    PlaceUnit(3, 0, 0); // party slot 0
    TypeArmies({10, 11, 0});

    RequestConditionOnLinkedUnit(1, 16, 1.0f, 4, false); // no linked army: nothing
    m_battle->GetArmy(10).SetLinkedArmySlot(11);
    RequestConditionOnLinkedUnit(1, 16, 1.0f, 5, false);
    RequestConditionOnLinkedUnit(1, 16, 1.0f, 6, true);
    EXPECT_EQ(m_conditions->GetAddCount(), 0u); // held until the unit's frame end
    unit->GetStatusModule()->FinishFrame(1.0f);
    EXPECT_EQ(m_conditions->GetMaxConditionValue(Army(11), 16), 5);
    EXPECT_EQ(m_conditions->GetMaxConditionValue(Army(0), 16), 6);
    EXPECT_EQ(m_conditions->GetAddCount(), 2u);
}

// A battle's tables, as they are reset, give each army record its own slot as its army index, so an actor
// finds its AI army (and through it its target) with no index set by hand; a record
// left with index 536 would leave every actor without one.
TEST_F(UnitRecordsTest, AnActorFindsItsAiArmyThroughTheIndexTheResetGives) {
    for (const std::uint32_t slot : {0u, 10u, 535u}) EXPECT_EQ(m_world.GetArmyIndexOfSlot(slot), slot);
    CArmy& army = m_battle->GetArmy(10);
    army.SetSide(0);
    army.SetActorId(1);
    m_battle->SetActorArmySlot(1, 10);
    CVeskDataBase* actor = MakeUnit(12, 1);
    ASSERT_NE(actor, nullptr);
    m_ai->GetArmy(10)->m_targetSlot = 12;
    EXPECT_EQ(GetArmyIndexOfActor(actor), 10u);
    EXPECT_EQ(GetAlgLeaderTargetArmy(actor), 12u);
    m_ai->GetArmy(10)->m_targetSlot = CAlgArmy::kNoSlot;
    EXPECT_EQ(GetAlgLeaderTargetArmy(actor), 536u);
}

TEST_F(UnitRecordsTest, ALeadersTargetIsHarmlessUnlessHostile) {
    CVeskDataBase* actor = PlaceUnit(1, 10, 0);
    PlaceUnit(2, 11, 0);
    PlaceUnit(3, 12, 1);
    CAlgArmy* record = m_ai->GetArmy(10);
    record->m_groupIndex = 5; // a group without a head: the army leads itself
    record->m_targetSlot = 11;
    EXPECT_TRUE(IsAlgTargetHarmless(actor));
    record->m_targetSlot = 12;
    EXPECT_FALSE(IsAlgTargetHarmless(actor));

    // Without a leader's target: only monster 141 on side 0 or 1 under condition 48.
    record->m_groupIndex = CAlgArmy::kNoGroup;
    EXPECT_FALSE(IsAlgTargetHarmless(actor));
    ASSERT_TRUE(LoadConditions({{48, 48}}));
    TypeArmies({10});
    ConditionRequest add;
    add.conditionId = 48;
    ASSERT_TRUE(m_conditions->AddCondition(Army(10), add, nullptr, nullptr));
    EXPECT_FALSE(IsAlgTargetHarmless(actor)); // monster 101, not 141
    m_battle->GetArmy(10).SetKey(CUnitKey::Make(141, CUnitKey::kEnemyMonster));
    EXPECT_TRUE(IsAlgTargetHarmless(actor));
    m_battle->GetArmy(10).SetSide(2);
    EXPECT_FALSE(IsAlgTargetHarmless(actor));
    EXPECT_FALSE(IsAlgTargetHarmless(nullptr));
}

TEST_F(UnitRecordsTest, AFullGaugeNeedsNoFlag) {
    SetCommonWords({{112, 300}});
    PlaceUnit(1, 10, 0);
    m_battle->GetArmy(10).SetGauge(299);
    EXPECT_FALSE(IsUnitGaugeFull(1));
    m_battle->GetArmy(10).SetGauge(300);
    EXPECT_TRUE(IsUnitGaugeFull(1));
    EXPECT_FALSE(IsUnitGaugeFullAndFlag30(1));
    EXPECT_FALSE(IsUnitGaugeFull(400));
}

} // namespace

TEST_F(UnitRecordsTest, ConditionsMatchByTheirTableRecordNotByKind) {
    ASSERT_TRUE(LoadConditions({{16, 16}, {17, 16}}));
    PlaceUnit(1, 10, 0);
    PlaceUnit(2, 11, 0);
    TypeArmies({10, 11});
    ConditionRequest add;
    add.conditionId = 16;
    ASSERT_TRUE(m_conditions->AddCondition(Army(10), add, nullptr, nullptr));
    EXPECT_TRUE(HasUnitConditionMatching(1, 16));
    EXPECT_FALSE(HasUnitConditionMatching(1, 17)); // the same kind, another record
    EXPECT_FALSE(HasUnitConditionMatching(1, 99)); // not in the table
    EXPECT_FALSE(HasUnitConditionMatching(2, 16));
    EXPECT_FALSE(HasUnitConditionMatching(40, 16)); // no such actor
}

TEST_F(UnitRecordsTest, GroundStateCodesOfTheUnitsGroundClass) {
    PlaceUnit(1, 10, 0);
    const std::pair<std::int32_t, std::int32_t> cases[] = {{15, 1}, {16, 2}, {14, 0}, {17, 0}, {0, 0}};
    for (const auto& [groundClass, code] : cases) {
        m_battle->GetArmy(10).SetGroundClass(groundClass);
        EXPECT_EQ(GetUnitGroundState(1), code) << groundClass;
    }
    m_battle->GetArmy(10).SetGroundClass(15);
    EXPECT_EQ(GetUnitGroundState(40), 0); // no such actor
}

TEST_F(UnitRecordsTest, PlayerPositionComesFromThePlayerHoldingTheUnitsArmy) {
    PlaceUnit(1, 10, 0);
    PlaceUnit(2, 11, 0);
    Players().SetPlayer(0, 0, 5);
    Players().SetPlayer(1, 1, 6);
    Players().SetPlayerArmies(0, 12, 536);
    Players().SetPlayerArmies(1, 10, 536);
    Players().SetPlayerPlace(1, {30.0f, 40.0f, 50.0f, 0.0f}, 7);

    Vector4 position = {-1.0f, -1.0f, -1.0f, -1.0f};
    std::int32_t value = -1;
    ASSERT_TRUE(GetUnitPlayerPosition(1, &position, &value));
    EXPECT_EQ(position.x, 30.0f);
    EXPECT_EQ(position.y, 40.0f);
    EXPECT_EQ(position.z, 50.0f);
    EXPECT_EQ(position.w, 1.0f);
    EXPECT_EQ(value, 7);

    // No player holds army 11; no actor 40: nothing is written.
    position = {-1.0f, -1.0f, -1.0f, -1.0f};
    value = -1;
    EXPECT_FALSE(GetUnitPlayerPosition(2, &position, &value));
    EXPECT_FALSE(GetUnitPlayerPosition(40, &position, &value));
    EXPECT_EQ(position.x, -1.0f);
    EXPECT_EQ(value, -1);

    // An inactive stage world answers the origin, even for a unit no player holds.
    SetNextStateFlags(actionflags::kStageWorldInactive);
    SwapTimeState();
    ASSERT_TRUE(GetUnitPlayerPosition(2, &position, &value));
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.w, 1.0f);
    EXPECT_EQ(value, 0);
    ClearNextStateFlags(actionflags::kStageWorldInactive);
    SwapTimeState();
}

TEST_F(UnitRecordsTest, ConditionsAskedEveryFrameStayOneEntry) {
    ASSERT_TRUE(LoadConditions({{68, 68}, {69, 69}, {16, 16}}));
    CVeskDataBase* unit = PlaceUnit(1, 10, 0);
    TypeArmies({10});
    const std::int32_t freeBefore = m_conditions->CountFreeNodes(3);
    // The collision flags' requests of one frame, held for more frames than a pool
    // has nodes to spare: each add renews the unit's node of that condition.
    for (std::int32_t frame = 0; frame < 40; ++frame) {
        RequestCondition(1, 68);
        RequestConditionWithRate(1, 69, 1.0f, frame, -1);
        unit->GetStatusModule()->FinishFrame(1.0f);
    }
    EXPECT_EQ(m_conditions->CountFreeNodes(3), freeBefore - 2);
    EXPECT_EQ(m_conditions->GetMaxConditionValue(Army(10), 69), 39); // the newest add stands
    ConditionRequest add;
    add.conditionId = 16;
    EXPECT_TRUE(m_conditions->AddCondition(Army(10), add, nullptr, nullptr)); // room is left

    // A renewal with a lower value replaces the higher one.
    add.conditionId = 68;
    add.baseAmount = 9;
    ASSERT_TRUE(m_conditions->AddCondition(Army(10), add, nullptr, nullptr));
    add.baseAmount = 3;
    ASSERT_TRUE(m_conditions->AddCondition(Army(10), add, nullptr, nullptr));
    EXPECT_EQ(m_conditions->GetMaxConditionValue(Army(10), 68), 3);
}
