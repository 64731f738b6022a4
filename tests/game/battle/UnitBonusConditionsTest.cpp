// The conditions a unit's bonuses grant in its step (HP state, weapon, aura), its
// personal abilities through the battle-condition evaluator, the idle limits and the
// re-engage check of far units.
#include "game/battle/BattleRewards.h"
#include "game/battle/BattleServices.h"
#include "source/system/RealTimeUpdater.h"
#include "source/system/Random.h"
#include "tests/game/battle/UnitLifeFixture.h"
#include "tools/fixtures/ConditionTables.h"

#include <vector>

namespace {

using conditiontables::Condition;
using conditiontables::Type;

// The two keys stand on opposite sides: units of the owner's key are placed with side 1, those of
// the target's key with side 0, so an aura of the first meets the second as enemies.
const CUnitKey kOwner = CUnitKey::Make(30, CUnitKey::kEnemyMonster);
const CUnitKey kTarget = CUnitKey::Make(31, CUnitKey::kFamilyMember, 0);

// An evaluator that answers by the entry's condition set: set n answers n.
class SEvaluatorScene final : public IBattleServices {
public:
    // The tests feed sets 0, 1 and 2. In the personal abilities test 0 takes a condition away, 1
    // grants it and 2 leaves the entry undecided.
    std::int32_t EvaluateSwitchRule(std::uint32_t, const CSwitchData& rule) const override { return rule.words1to4[0]; }
    void SetUnitSwitch(std::uint32_t slot, std::int32_t entry, bool on) override { switches.push_back({slot, entry, on}); }
    void RefreshUnitSwitches(std::uint32_t) override { ++refreshes; }
    struct SSwitch {
        std::uint32_t slot;
        std::int32_t entry;
        bool on;
        // Lets a test compare the whole recorded vector at once, which checks the order and the
        // number of calls as well as their values.
        bool operator==(const SSwitch&) const = default;
    };
    std::vector<SSwitch> switches;
    std::uint32_t refreshes = 0;
};

// Loads a small condition table and two unit types of 100 HP before each test. Both types use
// personal record 0, so whatever a test reads into that record applies to both of them. Bonuses
// and weapon values are set through the type pointers, and a following step turns them into
// conditions on the placed units.
class UnitBonusConditions : public UnitLifeTest {
protected:
    void SetUp() override {
        UnitLifeTest::SetUp();
        ASSERT_TRUE(CreateRealTimeUpdater());
        CRealTimeUpdater::GetInstance()->SetBattleTimeRuns(true);
        m_conditions->Init();
        m_env.SetScenarioSetupWord(1);
        std::vector<CConditionData> records;
        // The type is the id modulo 90, so 112 gets type 22, which the gauge rule of the reward
        // test depends on. Ids 63 and 153 both land on type 63.
        for (const std::int16_t id : {63, 64, 65, 66, 74, 92, 112, 137, 145, 153, 160})
            records.push_back(Condition(id, static_cast<std::uint16_t>(id % 90)));
        // This reaches record 160 only because 160 ends the id list above. An id appended after it
        // would receive the flags instead.
        records.back().flags = 3; // 160: shared with the party, doubled by bonus 45
        std::vector<CConditionTypeData> types;
        // Types 0 to 89 cover each result of id % 90, so no record above points to a type that is
        // absent.
        for (std::int8_t t = 0; t < 90; ++t) types.push_back(Type(t));
        ASSERT_TRUE(conditiontables::Load(records, types));
        m_owner = &AddType(kOwner, 100);
        m_owner->SetPersonalId(0);
        m_target = &AddType(kTarget, 100);
        m_target->SetPersonalId(0);
    }
    void TearDown() override {
        // The personal abilities test registers a scene that is local to its body and is already
        // destroyed when this runs. The pointer has to be dropped before anything below could call
        // through it.
        SetBattleServices(nullptr);
        m_conditions->Term();
        DestroyRealTimeUpdater();
        conditiontables::Unload();
        UnitLifeTest::TearDown();
    }
    bool Has(const CArmy& unit, std::int32_t id) const { return m_conditions->HasConditionId(&unit, id); }

    LifeUnitType* m_owner = nullptr;
    LifeUnitType* m_target = nullptr;
};

TEST_F(UnitBonusConditions, TheHpStateGrantsItsConditionsOnlyInDanger) {
    // The limits are percentages of the 100 HP maximum: 50 for the warning and 25 for danger. The
    // danger limit is inclusive, since exactly 25 HP grants 63 and 66.
    LoadParameterWordsForTest({{{3, 0}, 50}, {{3, 1}, 25}});
    m_owner->SetBonus(97, 1);
    m_owner->SetBonus(49, 1);
    m_owner->SetBonus(47, 1);
    CArmy& unit = Place(100, kOwner, 1);
    Steps(1);
    EXPECT_TRUE(Has(unit, 137));
    EXPECT_FALSE(Has(unit, 63));
    (void)unit.AddHp(-60); // 40 %: a warning only
    Steps(1);
    EXPECT_FALSE(Has(unit, 63));
    (void)unit.AddHp(-15); // 25 %: danger
    Steps(1);
    EXPECT_TRUE(Has(unit, 63));
    EXPECT_TRUE(Has(unit, 66));
    EXPECT_FALSE(Has(unit, 64)); // bonus 50 absent
    (void)unit.AddHp(50);
    // 25 + 50 = 75 HP lies above both limits, so a single step takes the danger conditions away
    // again.
    Steps(1);
    EXPECT_FALSE(Has(unit, 63));
    EXPECT_FALSE(Has(unit, 66));
    EXPECT_TRUE(Has(unit, 137));
}

TEST_F(UnitBonusConditions, WeaponsGrantTheirConditionsAfterEnoughActivations) {
    // Idle limits out of reach: an idle reset would take 92 and 145 away again.
    LoadParameterWordsForTest({{{2, 228}, 3}, {{2, 231}, 2}, {{2, 125}, 1000}, {{2, 126}, 1000}});
    m_owner->SetBonus(1, 1); // a bonus table
    m_owner->weaponValue = 5;
    CArmy& five = Place(100, kOwner, 1);
    // Weapon 5 needs three activations here and weapon 2 needs two. Counts 2 and 3 lie on both
    // sides of the first limit and show that reaching it is enough.
    five.SetActivationCount(2);
    Steps(1);
    EXPECT_FALSE(Has(five, 92));
    five.SetActivationCount(3);
    Steps(1);
    EXPECT_TRUE(Has(five, 92));

    // The weapon value belongs to the type, so this also changes the unit in slot 100. That unit
    // is not checked after this point.
    m_owner->weaponValue = 2;
    CArmy& two = Place(101, kOwner, 1);
    two.SetActivationCount(2);
    Steps(1);
    EXPECT_TRUE(Has(two, 153));
    EXPECT_TRUE(Has(two, 145));
    (void)m_conditions->RemoveConditionsById(&two, 153);
    // The activation count still meets its limit, so only the presence of 145 keeps 153 from being
    // granted a second time.
    Steps(1);
    EXPECT_FALSE(Has(two, 153)); // 145 already holds
}

TEST_F(UnitBonusConditions, AnAuraPulseReachesNearEnemiesWithActorsEachInterval) {
    LoadParameterWordsForTest({{{61, 17}, 5}, {{61, 21}, 500}}); // half a second, 500 units
    m_owner->SetBonus(26, 1);
    // The distances from the owner are 400 for near, 600 for far and 200 for noActor. With a
    // radius of 500 only far is out of range; noActor is left out although it is the closest.
    CArmy& owner = Place(100, kOwner, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    EXPECT_FLOAT_EQ(owner.GetAuraInterval(), 0.5f);
    CArmy& near = Place(0, kTarget, 0, {1400.0f, 0.0f, 1000.0f, 1.0f});
    CArmy& far = Place(1, kTarget, 0, {1000.0f, 0.0f, 1600.0f, 1.0f});
    CArmy& noActor = Place(2, kTarget, 0, {1000.0f, 0.0f, 1200.0f, 1.0f});
    // An actor is linked in both directions, from the army to its actor id and from the actor back
    // to the army slot. Slot 2 gets neither link.
    for (const std::uint32_t slot : {0u, 1u}) {
        m_world->GetArmy(slot).SetActorId(static_cast<std::int32_t>(slot + 10));
        m_world->SetActorArmySlot(slot + 10, slot);
    }
    // Thirty steps make up the half second, so a step is 1/60 s. After 29 the pulse is still one
    // step away.
    Steps(29);
    EXPECT_FALSE(Has(near, 74));
    Steps(1);
    EXPECT_TRUE(Has(near, 74));
    EXPECT_FALSE(Has(far, 74));
    EXPECT_FALSE(Has(noActor, 74));
    // The pulse also enters the owner's slot as the aggressor in the AI record of the unit it hit.
    EXPECT_EQ(m_ai->GetArmy(0)->m_aggressorSlot, 100u);
    EXPECT_TRUE(owner.GetTimer(7).running); // the next pulse waits its interval
    EXPECT_FLOAT_EQ(owner.GetTimer(7).elapsedSeconds, 0.0f);
}

TEST_F(UnitBonusConditions, PersonalAbilitiesFollowTheEvaluatorAndWaitWhenUndecided) {
    SEvaluatorScene scene;
    SetBattleServices(&scene);
    // Switch entries: (id, condition set, flags): a condition on, a condition off, a
    // switch on, an undecided one and one waiting on the unit's pair.
    struct SEntry {
        std::uint16_t id;
        std::int16_t set;
        std::uint8_t kind;
    };
    std::vector<std::uint8_t> bytes;
    for (const SEntry e : {SEntry{160, 1, 0}, SEntry{92, 0, 0}, SEntry{250, 1, 0}, SEntry{145, 2, 0}, SEntry{153, 1, 0x10}}) {
        // A record is 28 bytes: the id in bytes 0 and 1, the set in bytes 2 and 3, both low byte
        // first, and the kind in byte 27. Id 250 is stored as 0xFA, 0x00. The bytes between stay
        // zero.
        std::uint8_t record[28] = {};
        record[0] = static_cast<std::uint8_t>(e.id);
        record[1] = static_cast<std::uint8_t>(e.id >> 8);
        record[2] = static_cast<std::uint8_t>(e.set);
        record[3] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(e.set) >> 8);
        record[27] = e.kind;
        bytes.insert(bytes.end(), record, record + 28);
    }
    CArchive ar;
    // The archive covers five records, 5 * 28 = 140 bytes, and is handed the vector's own buffer,
    // so the vector must not change or go away before the read is done.
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(bytes.size()), bytes.data());
    ASSERT_TRUE(CAllPersonalData::GetInstance()->GetById(0) != nullptr);
    ASSERT_TRUE(CAllPersonalData::GetInstance()->TakeSlot(0)->switches.ReadAll(ar, false));
    CArmy& unit = Place(100, kOwner, 1);
    ConditionRequest request;
    request.conditionId = 92;
    // Granted beforehand so that its absence after the step proves a removal. Without this the
    // check on 92 would pass even if the entry did nothing.
    ASSERT_TRUE(m_conditions->AddCondition(&unit, request, nullptr, nullptr));
    Steps(1);
    EXPECT_TRUE(Has(unit, 160));
    EXPECT_FALSE(Has(unit, 92));
    EXPECT_FALSE(Has(unit, 145));
    // The evaluator answers 1 for this entry too; its kind 0x10 alone holds it back.
    EXPECT_FALSE(Has(unit, 153));
    // Only 250 arrives as a switch. The condition entries leave no call here, neither when they
    // are granted or removed nor when they wait.
    EXPECT_EQ(scene.switches, (std::vector<SEvaluatorScene::SSwitch>{{100, 250, true}}));
    EXPECT_EQ(scene.refreshes, 1u);
    // Battle flag 20 holds the step back, but not the personal abilities.
    m_env.SetFlags(m_env.GetFlags() | (1ull << 20));
    Steps(1);
    EXPECT_EQ(scene.refreshes, 2u);
}

TEST_F(UnitBonusConditions, AnIdleCounterPastItsLimitEndsTheIdleConditions) {
    LoadParameterWordsForTest({{{2, 125}, 10}, {{2, 126}, 1000}});
    CArmy& unit = Place(100, kOwner, 1);
    ConditionRequest request;
    request.conditionId = 92;
    ASSERT_TRUE(m_conditions->AddCondition(&unit, request, nullptr, nullptr));
    // The counter may stand at its limit: after 10 steps it reads 10 and the condition stays. The
    // eleventh step passes the limit, resets the counter to 0 and removes 92.
    Steps(10);
    EXPECT_EQ(unit.GetIdleCounter(0), 10);
    EXPECT_TRUE(Has(unit, 92));
    Steps(1);
    EXPECT_EQ(unit.GetIdleCounter(0), 0);
    EXPECT_FALSE(Has(unit, 92));
}

TEST_F(UnitBonusConditions, AFarUnitKeepsItsReengageFlagForItsTimeThenChecksAgain) {
    LoadParameterWordsForTest({{{61, 13}, 2000}, {{61, 14}, 10}, {{61, 15}, 1}});
    S_BATTLE_SCENARIO_SETUP setup = m_env.GetSetup();
    setup.scenarioWord30 = 1;
    m_env.SetScenarioSetupUnchecked(setup);
    CArmy& player = Place(0, kTarget, 0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    MakePlayer(0);
    // The player is 4000 away from this unit and 1500 from the next, on either side of the
    // distance of 2000 set above.
    CArmy& far = Place(100, kOwner, 1, {5000.0f, 0.0f, 1000.0f, 1.0f});
    CArmy& near = Place(101, kOwner, 1, {2500.0f, 0.0f, 1000.0f, 1.0f});
    constexpr std::uint64_t kReengage = 1ull << 54;
    Steps(1);
    EXPECT_EQ(far.GetFlags() & kReengage, 0u); // no unit has an actor yet
    player.SetActorId(3);
    m_world->SetActorArmySlot(3, 0);
    Steps(1);
    EXPECT_NE(far.GetFlags() & kReengage, 0u);
    EXPECT_EQ(near.GetFlags() & kReengage, 0u);
    // The step that set the flag left the timer at 0, so ten more bring it to 10 with the flag
    // still up. The eleventh clears it, and only the step after that checks the distance again,
    // which leaves one step without the flag.
    Steps(10);
    EXPECT_NE(far.GetFlags() & kReengage, 0u);
    EXPECT_EQ(far.GetReengageTimer(), 10);
    Steps(1);
    EXPECT_EQ(far.GetFlags() & kReengage, 0u); // its time is up
    Steps(1);
    EXPECT_NE(far.GetFlags() & kReengage, 0u); // and the check finds it far again
    EXPECT_EQ(far.GetReengageTimer(), 0);
    // A unit the AI holds (flag 4) never counts as far.
    m_ai->GetArmy(100)->m_flags |= 4u;
    // The flag was raised one step ago and its time of 10 has hardly begun, so the AI's hold ends
    // it early.
    Steps(1);
    EXPECT_EQ(far.GetFlags() & kReengage, 0u);
}

TEST_F(UnitBonusConditions, AConditionRewardReachesThePartyAndWaitsForAFillingGauge) {
    LoadParameterWordsForTest({{{2, 112}, 100}});
    m_target->SetBonus(44, 1);
    const CUnitKey second = CUnitKey::Make(32, CUnitKey::kFamilyMember, 1);
    AddType(second, 100).SetPersonalId(0);
    CArmy& hero = Place(0, kTarget, 0);
    CArmy& friendUnit = Place(1, second, 0);
    m_world->SetPartyUnitSlot(0, 0);
    m_world->SetPartyUnitSlot(1, 1);
    CRewardItem item;
    item.Init();
    item.kind = 7;
    item.id = 160;
    item.amount = 1;
    EXPECT_TRUE(GrantRewardItem(item, 0, kTarget, -1));
    EXPECT_TRUE(Has(hero, 160));
    EXPECT_TRUE(Has(friendUnit, 160)); // bonus 44 shares it
    // Type 22 waits while the gauge stands one short of full or more.
    item.id = 112;
    // Full is 100, so 99 is the lowest gauge that refuses the reward and 98 the highest that
    // accepts it.
    hero.SetGauge(99);
    EXPECT_FALSE(GrantRewardItem(item, 0, kTarget, -1));
    hero.SetGauge(98);
    EXPECT_TRUE(GrantRewardItem(item, 0, kTarget, -1));
    EXPECT_TRUE(Has(hero, 112));
    EXPECT_FALSE(Has(friendUnit, 112)); // not a shared condition
    item.id = 199; // no record
    EXPECT_FALSE(GrantRewardItem(item, 0, kTarget, -1));
}

TEST_F(UnitBonusConditions, PersonalRatesAndTheSecondMoveStatFollowTheirRecords) {
    m_owner->altMoveStat = 600;
    CArmy& unit = Place(100, kOwner, 1);
    EXPECT_EQ(unit.GetPersonalMinRate(), 100); // no entries
    std::vector<CConditionData> records = {Condition(63, 63)};
    std::vector<CConditionTypeData> types = {Type(63)};
    // Replaces the tables loaded in SetUp, this time with three rate rows. The lowest of 80, 60
    // and 120 is the answer, in place of the 100 given without rows.
    ASSERT_TRUE(conditiontables::Load(records, types, {{1, 80, 100}, {2, 60, 100}, {3, 120, 100}}));
    EXPECT_EQ(unit.GetPersonalMinRate(), 60);
    EXPECT_EQ(unit.GetAllyMonsterParam(), -1); // not an allied monster

    // The special state (a full gauge and flag 30) adds block 2 word 130 percent less 100.
    LoadParameterWordsForTest({{{2, 112}, 100}, {{2, 130}, 150}});
    EXPECT_EQ(unit.GetMoveStat2(), 600);
    unit.SetGauge(100);
    unit.SetFlags(1ull << 30);
    // The bonus is 150 - 100 = 50 percent: 600 + 300 = 900. No step runs in this test, so the
    // gauge and flag set by hand stay as they are.
    EXPECT_EQ(unit.GetMoveStat2(), 900);
    m_owner->altMoveStat = 9000;
    // 9000 with the same 50 percent would be 13500; the result is capped at 9999.
    EXPECT_EQ(unit.GetMoveStat2(), 9999);
    unit.ClearFacingRequest();
    // A cleared request reads back as a full turn, 2 pi in float, and not as 0, which is a
    // direction of its own.
    EXPECT_EQ(unit.GetRequestedFacing(), 6.2831855f);
}

TEST_F(UnitBonusConditions, AFullGaugeHoldsTheSpecialStateForItsTimeAndAutoFillRefillsIt) {
    LoadParameterWordsForTest({{{2, 112}, 100}, {{2, 129}, 10}, {{2, 133}, 60}, {{2, 125}, 1000}, {{2, 126}, 1000}});
    m_env.SetScenarioId(65); // gauge level 2 unlocked
    CArmy& hero = Place(0, kTarget, 0);
    m_world->SetPartyUnitSlot(0, 0);
    constexpr std::uint64_t kSpecial = 1ull << 30;
    Steps(1);
    EXPECT_EQ(hero.GetFlags() & kSpecial, 0u);
    hero.SetGauge(100);
    Steps(1);
    ASSERT_NE(hero.GetFlags() & kSpecial, 0u);
    // The step that raised the flag already counts as a held frame, so 1 + 8 gives a hold timer of
    // 9, one short of the limit of 10.
    Steps(8);
    EXPECT_NE(hero.GetFlags() & kSpecial, 0u);
    EXPECT_EQ(hero.GetHoldTimer(), 9);
    Steps(1); // 10 frames held: the state ends and the gauge empties
    EXPECT_EQ(hero.GetFlags() & kSpecial, 0u);
    EXPECT_EQ(hero.GetGauge(), 0);
    EXPECT_NE(hero.GetFlags() & (1ull << 42), 0u);
    EXPECT_TRUE(hero.IsInReleaseWindow());
    Steps(20);
    EXPECT_FALSE(hero.IsInReleaseWindow());

    // Auto-fill: 99 points (G - 1) over 60 frames, never lowering the gauge.
    hero.StartGaugeAutoFill();
    // 99 * 30 / 60 = 49.5, and the gauge keeps the whole part, 49.
    Steps(30);
    EXPECT_EQ(hero.GetGauge(), 49);
    EXPECT_EQ(hero.AddGaugePoints(30), 49); // no points while it fills by itself
    // A stopped battle empties it.
    m_env.SetFlags(m_env.GetFlags() | (1ull << 8));
    Steps(1);
    EXPECT_EQ(hero.GetGauge(), 0);
}

} // namespace
