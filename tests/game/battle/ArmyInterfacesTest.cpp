// A unit's and a crowd's interface answers: the stat sums, the crowd's plain answers,
// the vitals' limits, the reserved block, the forwarders and lookups by index, and the
// battle's small records and accessors with their none values.
#include "game/battle/ArmyForwarders.h"
#include "game/battle/BattleAccessors.h"
#include "game/battle/BattleRecords.h"
#include "game/battle/UnitCodes.h"
#include "game/battle/UnitVitals.h"
#include "tests/game/battle/UnitLifeFixture.h"

namespace {

// The stats are plain public fields read at each call, so a test can change a stat after the unit
// is placed and see it in the next answer. The constants (37, 12, 1.5 and the 500 hit points) are
// the numbers the expectations below look for.
class InterfaceUnitType final : public CBattleUnitType {
public:
    explicit InterfaceUnitType(const CUnitKey& key) {
        m_key = key;
        ResetList();
    }
    CHitPointRange GetMaxHp() const override { return CHitPointRange(500.0f, 0.0f, 999999.0f); }
    std::int32_t GetStatA() const override { return statA; }
    std::int32_t GetStatB() const override { return statB; }
    std::int32_t GetStatC() const override { return statC; }
    std::int32_t GetStatD() const override { return statD; }
    std::int32_t GetMoveStat() const override { return move; }
    std::int32_t GetAttack() const override { return attack; }
    std::int32_t GetDefense() const override { return defence; }
    std::int32_t GetStatCBonus() const override { return statCBonus; }
    std::int32_t GetValueA() const override { return 37; }
    std::int32_t GetValueH() const override { return 12; }
    float GetScale() const override { return 1.5f; }
    std::int32_t GetAllyMonsterParam() const override { return allyParam; }
    // The argument is ignored: whichever set is asked for, the answer is this type's one set of
    // bonuses, so a test fills it once through SetWhole.
    const CBonusValues* GetBonusValues(std::uint32_t) const override { return &bonuses; }

    CBonusValues bonuses;
    // -1 keeps a type out of the party bonus on stat C unless a test sets 0.
    std::int32_t allyParam = -1;
    std::int32_t statA = 0, statB = 0, statC = 0, statD = 0, move = 0, attack = 0, defence = 0, statCBonus = 0;
};

class ArmyInterfaces : public UnitLifeTest {
protected:
    // Creates a type, keeps it alive in the array and registers it, so that Place can find it by
    // its key. The array holds six, so a test may call this at most six times. The reference stays
    // good for the whole test because the object sits on the heap.
    InterfaceUnitType& Type(std::uint16_t id, std::uint8_t kind = CUnitKey::kEnemyMonster, std::uint8_t partySlot = 255) {
        m_interfaceTypes[m_count] = std::make_unique<InterfaceUnitType>(CUnitKey::Make(id, kind, partySlot));
        InterfaceUnitType& type = *m_interfaceTypes[m_count++];
        EXPECT_TRUE(CUnitTypeManager::GetInstance()->Add(&type));
        return type;
    }
    // The manager is handed raw pointers, so the ownership stays here and the types must not be
    // released while a unit still refers to them.
    std::unique_ptr<InterfaceUnitType> m_interfaceTypes[6];
    std::uint32_t m_count = 0;
};

TEST_F(ArmyInterfaces, StatsJoinTheirTermsAsSumsHeldWithin0To9999) {
    InterfaceUnitType& type = Type(1);
    CArmy& army = Place(10, type.GetKey(), 1);
    struct Row {
        std::int32_t statA, bonus, attack, condition, expected;
    };
    // Each step clamps: a negative partial sum is 0 before the next term joins.
    const Row rows[] = {
        {100, 10, 50, 5, 165},   {9999, 100, 9999, 100, 9999}, {100, -200, 30, 0, 30},
        {-50, 0, 20, 0, 20},     {100, 0, 0, -300, 0},         {0, 0, 20000, 0, 9999},
    };
    for (const Row& row : rows) {
        type.statA = row.statA;
        type.attack = row.attack;
        army.SetBonusWord(CArmy::kBonusAttack, static_cast<std::int16_t>(row.bonus));
        // Condition totals add up, so they are cleared for each row. Otherwise the third row would
        // still carry the 100 of the second and answer 130 instead of 30.
        army.ClearConditionTotals();
        army.AddConditionTotal(0, row.condition);
        EXPECT_EQ(army.GetStatA(), row.expected) << row.statA << " " << row.bonus << " " << row.attack;
    }
    type.statB = 100;
    type.defence = 30;
    // Defence joins stat B as attack joins stat A: 100 - 20 + 30 = 110.
    army.SetBonusWord(CArmy::kBonusDefence, -20);
    EXPECT_EQ(army.GetStatB(), 110);
    type.statC = 40;
    type.statCBonus = 9990;
    // Three terms pass the upper limit together: 40 + 5 + 9990 = 10035, held at 9999.
    army.SetBonusWord(CArmy::kBonusStatC, 5);
    EXPECT_EQ(army.GetStatC(), 9999);
    type.statD = 9990;
    army.SetBonusWord(CArmy::kBonusStatD, 100);
    EXPECT_EQ(army.GetStatD(), 9999);
    type.move = 100;
    army.SetBonusWord(CArmy::kBonusMove, 50);
    EXPECT_EQ(army.GetMoveStat(), 150);
    // A negative base with no bonus shows the lower limit of the move stat.
    type.move = -5;
    army.SetBonusWord(CArmy::kBonusMove, 0);
    EXPECT_EQ(army.GetMoveStat(), 0);
    // An allied monster of parameter 0 gains the party's bonus 89 in percent of its
    // stat C: 40 + 40 x (30 + 20) / 100 = 60, then its word and the type's bonus.
    InterfaceUnitType& ally = Type(2, CUnitKey::kAllyMonster);
    ally.statC = 40;
    ally.allyParam = 0;
    (void)Type(3, CUnitKey::kFamilyMember, 0).bonuses.SetWhole(89, 30);
    (void)Type(4, CUnitKey::kFamilyMember, 1).bonuses.SetWhole(89, 20);
    // Types 3 and 4 are only registered, with no unit placed for either, and their bonuses count
    // all the same: the party's sum comes from the types in party slots 0 and 1.
    CArmy& allied = Place(11, ally.GetKey(), 0);
    EXPECT_EQ(allied.GetStatC(), 60);
    // Any effect of the party bonus hangs on the parameter: with 2 in place of 0 the same unit
    // falls back to its plain 40.
    ally.allyParam = 2;
    EXPECT_EQ(allied.GetStatC(), 40);
    // Without a type every stat is 0.
    army.SetUnitType(nullptr);
    EXPECT_EQ(army.GetStatA(), 0);
    EXPECT_EQ(army.GetMoveStat(), 0);
}

TEST_F(ArmyInterfaces, VitalsKeepTheirLimitsAndTheReservedBlockIsNoParty) {
    InterfaceUnitType& type = Type(1, CUnitKey::kFamilyMember);
    CArmy& army = Place(10, type.GetKey(), 0);
    // The references are full once the unit takes its maxima, and follow them down.
    m_world->SetActorArmySlot(7, 10);
    // Actor 7 was bound to unit slot 10 just above, so a question by actor index reaches this
    // unit. The 500 comes from the type's hit-point range.
    EXPECT_EQ(GetHpReferenceByActorIndex(7), 500);
    army.SetMaxHp(300);
    EXPECT_EQ(GetHpReferenceByActorIndex(7), 300);
    // The reference lags two unit updates behind.
    (void)army.SetHp(100);
    army.Update();
    EXPECT_EQ(GetHpReferenceByActorIndex(7), 300);
    army.Update();
    EXPECT_EQ(GetHpReferenceByActorIndex(7), 100);
    (void)army.SetHp(300);
    // The maximum is raised first so that 400 fits under it. Lowering the maximum to 300 then
    // pulls the current value down with it, and 5000 is itself held at 999.
    army.SetMaxMp(500);
    army.SetMp(400);
    army.SetMaxMp(300);
    EXPECT_EQ(army.GetMp(), 300);
    army.SetMaxMp(5000);
    EXPECT_EQ(army.GetMaxMp(), 999);
    // With a maximum of 0 the ratio has no divisor, and the answer must be a plain 0 instead of a
    // NaN.
    army.SetMaxHp(0);
    EXPECT_EQ(army.GetHpRatio(), 0.0f);
    // Party slot 0 and player 0 controlling it: a party member and the player's,
    // unless the unit stands in the reserved block.
    CUnitTypeManager::GetInstance()->SetControlledPartySlot(0, 0);
    // 519 and 520 stand on either side of the start of the reserved block, and 535 is its last
    // slot. All four units get the same key, so the slot alone makes the difference between the
    // answers.
    for (std::uint32_t slot : {10u, 519u, 520u, 535u}) {
        CArmy& unit = m_world->GetArmy(slot);
        unit.Reset(slot);
        unit.SetKey(CUnitKey::Make(1, CUnitKey::kFamilyMember, 0));
        const bool reserved = slot >= 520;
        EXPECT_EQ(unit.IsPartyMember(), !reserved) << slot;
        EXPECT_EQ(unit.IsPlayerControlled(), !reserved) << slot;
    }
    // A slot of 4 or more is no party slot: player 1's stays as it was.
    CUnitTypeManager::GetInstance()->SetControlledPartySlot(1, 2);
    CUnitTypeManager::GetInstance()->SetControlledPartySlot(1, 4);
    EXPECT_EQ(CUnitTypeManager::GetInstance()->GetControlledPartySlot(1), 2);
}

TEST_F(ArmyInterfaces, ACrowdAnswersItsOwnPlainValues) {
    InterfaceUnitType& type = Type(7);
    (void)type;
    // The crowd lives in the battle's own table, so the test sets up the one at index 0 and does
    // not own it.
    CMob& mob = *m_world->GetMob(0);
    ASSERT_TRUE(SetupCrowdForTest(mob, {5000.0f, 0.0f, 5000.0f, 1.0f}, 7, 2));
    EXPECT_EQ(mob.GetMaxHp(), 200);
    // AddHp answers the new total, not the change. A huge gain stops at the maximum of 200, and
    // the loss of 250 on the next line starts from there: 200 - 250 = -50.
    EXPECT_EQ(mob.AddHp(1000000), 200);
    EXPECT_EQ(mob.AddHp(-250), -50); // no lower bound: the battle tests defeat itself
    EXPECT_EQ(mob.GetMp(), 0);
    EXPECT_EQ(mob.GetDamageRate(), 1.0f);
    // Unlike the plain values around it, this one is passed on from type 7, which answers 37.
    EXPECT_EQ(mob.GetUnitTypeValueA(), 37);
    EXPECT_TRUE(mob.IsMob());
    EXPECT_FALSE(mob.IsPartyMember());
    EXPECT_EQ(mob.GetRequestedFacing(), IAbstractMover::kNoFacing);
    EXPECT_EQ(mob.GetSizeRate(), 1.0f);
}

TEST_F(ArmyInterfaces, ForwardersAndLookupsAnswerNoneWithoutATypeOrInRange) {
    // The none values differ from forwarder to forwarder: an empty name, -1 for value H and the
    // personal id, 0 for the scales and null for the record. A caller can't test them all in one
    // way.
    EXPECT_STREQ(GetArmyName(nullptr), "");
    EXPECT_EQ(GetArmyValueH(nullptr), -1);
    EXPECT_EQ(GetArmyPersonalId(nullptr), -1);
    EXPECT_EQ(GetArmyScaleByteA(nullptr), 0);
    EXPECT_EQ(GetArmyScale(nullptr), 0.0f);
    EXPECT_EQ(GetArmyAllyMonsterRecord(nullptr), nullptr);
    InterfaceUnitType& type = Type(1);
    CArmy& army = Place(10, type.GetKey(), 1);
    EXPECT_EQ(GetArmyValueH(&army), 12);
    EXPECT_EQ(GetArmyScale(&army), 1.5f);
    EXPECT_EQ(army.GetLevel(), 1);
    EXPECT_EQ(army.GetExp(), 0);
    army.AddExp(100); // no family member: nothing to take it
    EXPECT_EQ(army.GetExp(), 0);
    // Characters stand in slots 488..503; party slots name theirs.
    EXPECT_EQ(m_world->GetCharacterArmy(0), &m_world->GetArmy(488));
    EXPECT_EQ(m_world->GetCharacterArmy(15), &m_world->GetArmy(503));
    EXPECT_EQ(m_world->GetCharacterArmy(16), nullptr);
    EXPECT_EQ(m_world->GetPartyArmy(4), nullptr);
    // 536 is one past the last unit slot and serves as "no unit" in the slot fields, so party slot
    // 1 exists but answers null until it names a real slot.
    m_world->SetPartyUnitSlot(1, 536);
    EXPECT_EQ(m_world->GetPartyArmy(1), nullptr);
    m_world->SetPartyUnitSlot(1, 12);
    EXPECT_EQ(m_world->GetPartyArmy(1), &m_world->GetArmy(12));
    EXPECT_TRUE(IsCharacterUnitSlot(488) && IsCharacterUnitSlot(503) && !IsCharacterUnitSlot(504));
    EXPECT_TRUE(IsReservedUnitSlot(520) && !IsReservedUnitSlot(519) && !IsReservedUnitSlot(536));
}

TEST_F(ArmyInterfaces, TheBattlesListsCountersAndPlayerRecordsKeepTheirBounds) {
    // The shared-HP list refuses slot 536 and a full list, unchanged.
    EXPECT_EQ(m_world->GetFirstSharedHpArmy(), nullptr);
    // The refusal is tested while the list is still empty, so it can only come from the slot
    // number and not from a lack of room.
    EXPECT_FALSE(m_world->AddToSharedHp(536));
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(CBattle::kSharedHpUnits); ++i) EXPECT_TRUE(m_world->AddToSharedHp(i));
    EXPECT_FALSE(m_world->AddToSharedHp(100));
    EXPECT_EQ(m_world->GetSharedHpUnits().GetCount(), CBattle::kSharedHpUnits);
    // Reading one past the last entry answers 536, the "no unit" slot, so a reader that runs over
    // the end gets a value that names no unit.
    EXPECT_EQ(m_world->GetSharedHpUnits().Get(CBattle::kSharedHpUnits), 536u);
    EXPECT_EQ(m_world->GetFirstSharedHpArmy(), &m_world->GetArmy(0));
    m_world->SetCounter(31, 5);
    m_world->DecrementCounter(31);
    EXPECT_EQ(m_world->GetCounter(31), 4);
    // 31 is the last counter. A write to 32 is dropped and a read of it answers 0, so neither
    // touches a neighbour. The table below behaves the same way at 99 and 100.
    m_world->SetCounter(32, 5);
    EXPECT_EQ(m_world->GetCounter(32), 0);
    m_world->SetTableEntry(99, 7);
    m_world->SetTableEntry(100, 7);
    EXPECT_EQ(m_world->GetTableEntry(99), 7);
    EXPECT_EQ(m_world->GetTableEntry(100), 0);
    EXPECT_FALSE(m_world->IsBattleRunning());
    m_world->SetStateWord(3);
    EXPECT_TRUE(m_world->IsBattleRunning());
    // Player 0 plays side 0 with actor 5.
    CPlayerManager* players = CPlayerManager::GetInstance();
    // The current player's side is looked up through the side index of player 0, so it has to be
    // set before the question. Index 2 is past the two players and answers null for side and actor
    // entry alike.
    players->SetSideIndex(0, 0);
    EXPECT_EQ(m_world->GetCurrentPlayerSide(), m_world->GetSide(0));
    EXPECT_EQ(m_world->GetPlayerSide(2), nullptr);
    EXPECT_EQ(m_world->GetPlayerActorEntry(2), nullptr);
}

TEST(BattleRecords, KeysCodesAndRecordsStartAtTheirNoneValues) {
    CUnitKey key;
    // The code's range decides the kind: below 100 it is a family id, from 100 to 299 a monster
    // whose id is the code less 100 (so 100 gives id 0 and 299 gives 199), and from 300 on the key
    // is empty. The flag makes the monster an ally.
    MakeUnitKey(&key, 99, false, 255);
    EXPECT_EQ(key.kind, CUnitKey::kFamilyMember);
    MakeUnitKey(&key, 100, true, 255);
    EXPECT_EQ(key.kind, CUnitKey::kAllyMonster);
    EXPECT_EQ(key.id, 0);
    MakeUnitKey(&key, 300, false, 255);
    EXPECT_TRUE(key.IsEmpty());
    EXPECT_EQ(GetUnitCodeFamilyId(99), 99);
    EXPECT_EQ(GetUnitCodeFamilyId(100), -1);
    EXPECT_EQ(GetUnitCodeMonsterIndex(299), 199);
    EXPECT_EQ(GetUnitCodeMonsterIndex(300), -1);
    const CUnitKey monster = CUnitKey::Make(5, CUnitKey::kEnemyMonster);
    EXPECT_FALSE(MatchesFamilyId(monster, 5));
    // An id with all bits set matches any unit, even the monster that the line above refuses for
    // its kind.
    EXPECT_TRUE(MatchesFamilyId(monster, 0xFFFFFFFFu));
    EXPECT_TRUE(MatchesUnitId(monster, 5));
    EXPECT_FALSE(MatchesUnitId(CUnitKey::Make(5, CUnitKey::kArms), 5));
    const SUnitRefList list;
    EXPECT_EQ(list.refs.GetCount(), 0);
    EXPECT_TRUE(list.storage[499].IsEmpty());
    EXPECT_TRUE(list.refs.Get(0).IsEmpty());
    SAreaPairKeys pairs;
    // The ten pairs start with area 160, one past the last area 159, so a fresh pair matches no
    // real area.
    EXPECT_EQ(pairs.GetKey(9)->areas[0], 160);
    EXPECT_EQ(pairs.GetKey(10), nullptr);
    const SPositionRecord at({1.0f, 2.0f, 3.0f, 0.0f}, 7);
    // The record was given a w of 0 and stores 1: it holds a point, whatever w the caller passes.
    EXPECT_EQ(at.position.w, 1.0f);
    EXPECT_EQ(at.area, 7u);
    EXPECT_EQ(SPositionRecord{}.area, 160u);
    const SVitalsRecord vitals;
    EXPECT_EQ(vitals.hp.GetMax(), 999999.0f);
    EXPECT_EQ(vitals.mp.GetMax(), 999.0f);
    // Without an environment every answer is its none value.
    CBattleEnv::SetInstance(nullptr);
    EXPECT_EQ(GetBattleSetupFourthWord(), -1);
    EXPECT_FALSE(IsBattleResultRecorded());
    EXPECT_FALSE(IsBattleResultFirst());
    EXPECT_FALSE(IsBattleEnvFlagByteBit(0));
    EXPECT_EQ(GetBattleEnvFlags(), 0u);
    EXPECT_EQ(GetBattleSetupPartyRecord(0), nullptr);
    // The environment is a local, which is why the instance pointer is set back to null at the end
    // of the test; left in place it would dangle once the scope closes.
    CBattleEnv env;
    CBattleEnv::SetInstance(&env);
    MergeBattleEnvFlags(0x11);
    EXPECT_EQ(GetBattleEnvFlags(), 0x11u);
    // Having an environment is not enough to count as having a result; that takes a recorded one,
    // and 2 also lies within one to four.
    EXPECT_FALSE(IsBattleResultRecorded());
    env.SetBattleResult(2);
    EXPECT_TRUE(IsBattleResultOneToFour());
    EXPECT_EQ(GetBattleSetupPartyRecord(4), nullptr);
    CBattleEnv::SetInstance(nullptr);
}

} // namespace

namespace {

TEST_F(ArmyInterfaces, BattleAccessorsAnswerNullOutsideTheirRanges) {
    CBattle* battle = CBattle::GetInstance();
    // Each lookup is tried at its last good index and at the next one, which gives 536 armies, 2
    // sides, 316 actor entries and 64 table entries.
    EXPECT_EQ(GetArmyByIndex(535), &battle->GetArmy(535));
    EXPECT_EQ(GetArmyByIndex(536), nullptr);
    EXPECT_EQ(GetBattleSide(1), battle->GetSide(1));
    EXPECT_EQ(GetBattleSide(2), nullptr);
    EXPECT_EQ(GetBattleActorEntry(315), battle->GetActorEntry(315));
    EXPECT_EQ(GetBattleActorEntry(316), nullptr);
    EXPECT_EQ(GetBattleTable64Entry(63), battle->GetSpawnPointRecord(63));
    EXPECT_NE(GetBattleTable64Entry(0), nullptr);
    EXPECT_EQ(GetBattleTable64Entry(64), nullptr);
    // Past the last area the first one answers, never null.
    EXPECT_EQ(GetBattleArea(159), battle->GetArea(159));
    EXPECT_EQ(GetBattleArea(160), battle->GetArea(0));
    EXPECT_EQ(GetBattleArea(0xFFFFFFFFu), battle->GetArea(0));
    // The lookup takes two steps, from the actor to its unit slot and from the slot to the army.
    // Slot 536 breaks it at the second step and actor 316 at the first; both must answer null.
    battle->GetActorEntry(7)->SetUnitSlot(12);
    EXPECT_EQ(GetArmyOfUnit(7), &battle->GetArmy(12));
    battle->GetActorEntry(7)->SetUnitSlot(536);
    EXPECT_EQ(GetArmyOfUnit(7), nullptr);
    EXPECT_EQ(GetArmyOfUnit(316), nullptr);

    CPlayerManager* players = CPlayerManager::GetInstance();
    ASSERT_NE(players, nullptr);
    EXPECT_EQ(GetBattlePlayer(1), players->GetPlayer(1));
    EXPECT_EQ(GetFirstBattlePlayer(), players->GetPlayer(0));
    EXPECT_EQ(GetBattlePlayer(2), nullptr);
    players->SetPlayerArmies(1, 20, 536);
    EXPECT_EQ(GetPlayerArmy(1), &battle->GetArmy(20));
    // The player exists here but has no unit, a different case from player 2 below, who is out of
    // range.
    players->SetPlayerArmies(0, 536, 536);
    EXPECT_EQ(GetPlayer0Army(), nullptr);
    EXPECT_EQ(GetPlayerArmy(2), nullptr);
    players->SetPlayerArmies(0, 21, 536);
    EXPECT_EQ(GetPlayer0Army(), &battle->GetArmy(21));

    // With no battle there is no first area to fall back on, so even the area lookup answers null.
    // The player manager still names slot 21, so player 0's army must check for the battle as
    // well.
    CBattle::SetInstance(nullptr);
    EXPECT_EQ(GetPlayer0Army(), nullptr);
    EXPECT_EQ(GetArmyByIndex(0), nullptr);
    EXPECT_EQ(GetBattleSide(0), nullptr);
    EXPECT_EQ(GetBattleArea(0), nullptr);
    EXPECT_EQ(GetBattleArea(160), nullptr);
    EXPECT_EQ(GetBattleActorEntry(0), nullptr);
    EXPECT_EQ(GetArmyOfUnit(0), nullptr);
    EXPECT_EQ(GetBattleTable64Entry(0), nullptr);
    // The battle was only unhooked, not destroyed. The saved pointer has to go back, because the
    // instance is shared with whatever runs after this line in the fixture.
    CBattle::SetInstance(battle);
}

TEST_F(ArmyInterfaces, LinkedUnitsAndTheHeadingToPlayerZero) {
    CBattle* battle = CBattle::GetInstance();
    battle->GetActorEntry(9)->SetUnitSlot(30);
    // The chain runs from actor 9 to slot 30, and from that unit's link to slot 31. Below, it is
    // cut first at the link, then at the actor's slot, then at the actor index.
    battle->GetArmy(30).SetLinkedArmySlot(31);
    EXPECT_EQ(GetLinkedArmyOfUnit(9), &battle->GetArmy(31));
    battle->GetArmy(30).SetLinkedArmySlot(536);
    EXPECT_EQ(GetLinkedArmyOfUnit(9), nullptr);
    battle->GetActorEntry(9)->SetUnitSlot(536);
    EXPECT_EQ(GetLinkedArmyOfUnit(9), nullptr);
    EXPECT_EQ(GetLinkedArmyOfUnit(316), nullptr);

    CPlayerManager* players = CPlayerManager::GetInstance();
    ASSERT_NE(players, nullptr);
    players->SetPlayerArmies(0, 40, 536);
    CArmy& unit = battle->GetArmy(41);
    unit.SetPosition({100.0f, 0.0f, 100.0f, 1.0f});
    // 1.25 differs from every computed heading in the test, so the fallback to the unit's own
    // direction can't be mistaken for a result.
    unit.SetDirection(1.25f);
    battle->GetArmy(40).SetPosition({200.0f, 50.0f, 100.0f, 1.0f}); // along +x
    // The heading is measured from +z towards +x: a target 100 along +x gives pi / 2, and one 100
    // along -z gives pi. The 50 in height plays no part.
    EXPECT_FLOAT_EQ(GetDirectionToPlayerArmy(41), 1.5707964f);
    battle->GetArmy(40).SetPosition({100.0f, 50.0f, 0.0f, 1.0f}); // along -z
    EXPECT_FLOAT_EQ(GetDirectionToPlayerArmy(41), 3.1415927f);
    battle->GetArmy(40).SetPosition({100.0f, 80.0f, 100.0f, 1.0f}); // above: its own direction
    EXPECT_EQ(GetDirectionToPlayerArmy(41), 1.25f);
    EXPECT_EQ(GetDirectionToPlayerArmy(536), 0.0f);
    players->SetPlayerArmies(0, 536, 536);
    EXPECT_EQ(GetDirectionToPlayerArmy(41), 0.0f);
    CBattle::SetInstance(nullptr);
    EXPECT_EQ(GetLinkedArmyOfUnit(0), nullptr);
    EXPECT_EQ(GetDirectionToPlayerArmy(41), 0.0f);
    CBattle::SetInstance(battle);
}

TEST_F(ArmyInterfaces, ArmyFiltersTestActivitySideAndBlockingBits) {
    InterfaceUnitType& type = Type(1);
    CArmy& army = Place(10, type.GetKey(), 1);
    ASSERT_TRUE(army.IsActive());
    EXPECT_FALSE(ArmyFilterActive{}(nullptr));
    EXPECT_TRUE(ArmyFilterActive{}(&army));
    EXPECT_TRUE(ArmyFilterSide1{}(&army));
    EXPECT_FALSE(ArmyFilterSide0{}(&army));
    // Each bit is set alone and cleared again, so that every one of them is shown to block without
    // help from another.
    for (const std::uint32_t bit : {1u, 5u, 6u, 14u, 15u}) {
        army.SetFlags(1ull << bit);
        EXPECT_FALSE(ArmyFilterActive{}(&army)) << bit;
        army.ClearFlags(1ull << bit);
    }
    army.SetFlags(1ull << 2); // not a blocking bit
    EXPECT_TRUE(ArmyFilterActive{}(&army));
    // A side that is neither 0 nor 1 fails the two side filters and the active one too, though no
    // blocking bit is set.
    army.SetSide(2);
    EXPECT_FALSE(ArmyFilterActive{}(&army));
    EXPECT_FALSE(ArmyFilterSide0{}(&army));
    EXPECT_FALSE(ArmyFilterSide1{}(&army));
}

TEST_F(ArmyInterfaces, StatAdditionsStayWithin0To9999) {
    struct Row {
        std::int16_t stat;
        std::int32_t delta;
        std::int16_t expected;
    };
    // A delta of 0 returns the stat untouched, even outside the limits (12000 and -4). Any other
    // delta clamps the sum: 12000 - 1000 = 11000 gives 9999.
    const Row rows[] = {
        {9990, 20, 9999}, {5, -10, 0},   {12000, 0, 12000}, {-4, 0, -4},  {100, 50, 150},
        {100, -100, 0},   {9999, 1, 9999}, {0, 9999, 9999}, {200, -50, 150}, {12000, -1000, 9999},
    };
    for (const Row& row : rows) EXPECT_EQ(AddStatClamped(row.stat, row.delta), row.expected) << row.stat << " " << row.delta;
}

TEST_F(ArmyInterfaces, UnitParamsAnswerThroughTheirOutParameter) {
    // Starts at 77 so that the 0 written for a missing unit is seen to be a write. The functions
    // return the same pointer, which lets the later lines dereference the call directly.
    std::int16_t out = 77;
    EXPECT_EQ(GetUnitParamC(nullptr, &out), &out);
    EXPECT_EQ(out, 0);
    InterfaceUnitType& ally = Type(2, CUnitKey::kAllyMonster);
    ally.statC = 40;
    ally.statD = 12000;
    ally.allyParam = 0;
    CArmy& allied = Place(11, ally.GetKey(), 0);
    allied.SetBonusWord(CArmy::kBonusStatC, 7); // the unit's own word is not part of it
    // No party bonus: the plain stat.
    EXPECT_EQ(*GetUnitParamC(&allied, &out), 40);
    (void)Type(3, CUnitKey::kFamilyMember, 0).bonuses.SetWhole(89, 25);
    // 40 + 40 x 25 / 100 = 50. The family member was registered after the ally was placed, so the
    // bonus is gathered at each call and not stored with the unit.
    EXPECT_EQ(*GetUnitParamC(&allied, &out), 50);
    EXPECT_EQ(*GetUnitParamD(&allied, &out), 9999);
    allied.SetUnitType(nullptr);
    EXPECT_EQ(*GetUnitParamD(&allied, &out), 0);
}

} // namespace
