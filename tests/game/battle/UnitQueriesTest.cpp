// The unit queries over a small battle: sides, owners, players, army flags, conditions,
// areas and the AI record, each with the links of its chain removed in turn.
#include "game/action/core/ActorLookup.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/CharacterFixData.h"
#include "game/data/ConditionFixData.h"
#include "tools/fixtures/ConditionTables.h"
#include "game/data/UnitType.h"
#include "game/main/ExhibitionManager.h"
#include "tests/game/battle/BattleWorldFixture.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The shift is done on a 64-bit one because the tests use bits up to 48, past the width of an int.
// The argument must stay below 64.
constexpr std::uint64_t FlagBit(unsigned n) { return std::uint64_t{1} << n; }

using UnitQueriesTest = BattleWorldTest;

// PlaceUnit takes the actor id, the army slot and the side, so actor 2 sits in army 11 on side 1.
// Each query walks from the actor to its army and on to that army's side.
TEST_F(UnitQueriesTest, SidesAndHostilityFollowTheArmyAndItsSideRecord) {
    CVeskDataBase* a = PlaceUnit(1, 10, 0);
    CVeskDataBase* b = PlaceUnit(2, 11, 1);
    CVeskDataBase* c = PlaceUnit(3, 12, 2);
    EXPECT_EQ(GetActorSide(a), 0u);
    EXPECT_EQ(GetActorSide(b), 1u);
    EXPECT_EQ(GetActorSide(c), 2u);
    EXPECT_EQ(GetArmyIndexOfActor(b), 11u);
    EXPECT_TRUE(IsActorHostileTo(a, b));
    EXPECT_TRUE(IsActorHostileTo(b, a));
    EXPECT_FALSE(IsActorHostileTo(a, a));
    EXPECT_FALSE(IsActorHostileTo(a, c)); // side 2 is nobody's enemy
    EXPECT_FALSE(IsActorHostileTo(c, a)); // and hostile to nobody
    EXPECT_FALSE(IsActorHostileTo(a, nullptr));
    // The hostility is the side's own flag word, as the battle's set-up writes it.
    EXPECT_EQ(GetActorHostileSideMask(a), 2u);
    // Only side 1's own word loses its bit for side 0. Hostility is read from the asking unit's
    // side, so b stops being hostile to a while a stays hostile to b.
    m_battle->GetSide(1)->SetSideFlag(0, false);
    EXPECT_FALSE(IsActorHostileTo(b, a));
    EXPECT_TRUE(IsActorHostileTo(a, b));
    m_battle->SetSideHostility();

    // Links removed in turn: the actor entry, the battle world.
    m_battle->SetActorArmySlot(2, 536);
    // Slot 536 means no army. The side then reads as 2, the same answer a unit on side 2 gives,
    // and the index query hands 536 back unchanged.
    EXPECT_EQ(GetActorSide(b), 2u);
    EXPECT_EQ(GetArmyIndexOfActor(b), 536u);
    EXPECT_FALSE(IsActorHostileTo(a, b));
    // Only the global pointer is cleared. The battle object stays in m_battle, which is how it can
    // be put back at the end of the test.
    CBattle::SetInstance(nullptr);
    EXPECT_EQ(GetActorSide(a), 2u);
    EXPECT_EQ(GetActorHostileSideMask(a), 0u);
    EXPECT_EQ(GetSideMaskOfTargetType(2), 0u);
    CBattle::SetInstance(m_battle.get());
}

// A shot has no army of its own here: side, army index and hostile mask are reached through the
// unit that fired it, unless its status words decide the mask first.
TEST_F(UnitQueriesTest, AnAttackObjectTakesItsOwnersSideUntilTheOwnerGoes) {
    CVeskDataBase* owner = PlaceUnit(1, 10, 1);
    CVeskDataBase* shot = PlaceShot(owner);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(GetActorSide(shot), 1u);
    EXPECT_EQ(GetArmyIndexOfActor(shot), 10u);
    EXPECT_EQ(GetActorHostileSideMask(shot), 1u);

    // The object's target type (0..3) and then its side word decide before the owner.
    auto* status = static_cast<CVeskModuleStatusObject*>(shot->GetStatusModule());
    // Bit n of a mask stands for side n, so 3 is both sides and 0 is none. With type -1 the side
    // word is used: word 0 gives side 0's enemies, mask 2. In the last row neither 4 nor 2 is
    // usable, so the owner on side 1 decides and the mask is 1.
    const struct {
        std::int32_t type, sideWord;
        std::uint32_t mask;
    } kCases[] = {{1, -1, 3u}, {2, -1, 1u}, {3, -1, 2u}, {0, -1, 0u}, {-1, 0, 2u}, {-1, 1, 1u}, {4, 2, 1u}};
    for (const auto& c : kCases) {
        status->m_statusValueC = c.type;
        status->m_statusValueD = c.sideWord;
        EXPECT_EQ(GetActorHostileSideMask(shot), c.mask) << c.type << " " << c.sideWord;
    }
    // With -1 in both words the mask depends on the owner alone, which is the link taken away
    // next.
    status->m_statusValueC = -1;
    status->m_statusValueD = -1;

    // Marking the owner is enough for the shot to lose it. The shot itself still exists, but it
    // now answers like a unit without an army: side 2, slot 536, empty mask.
    Actors().MarkActorForRemoval(owner);
    EXPECT_EQ(GetActorSide(shot), 2u);
    EXPECT_EQ(GetArmyIndexOfActor(shot), 536u);
    EXPECT_EQ(GetActorHostileSideMask(shot), 0u);
}

TEST_F(UnitQueriesTest, PlayersComeFromThePlayerManagerOrTheExhibitionsViews) {
    CVeskDataBase* player = PlaceUnit(4, 10, 0);
    CVeskDataBase* enemy = PlaceUnit(5, 11, 1);
    CVeskDataBase* friendly = PlaceUnit(6, 12, 0);
    // The last argument is the unit id, which GetPlayerUnitId(0) returns. Player 1 is not set and
    // reads as 316, the id that means no unit.
    Players().SetPlayer(0, 0, 4);
    EXPECT_EQ(GetPlayerUnitId(0), 4u);
    EXPECT_EQ(GetPlayerUnitId(1), 316u);
    EXPECT_EQ(GetPlayerCount(), 1u);
    EXPECT_TRUE(IsActorEnemyOfPlayer(enemy));
    EXPECT_FALSE(IsActorEnemyOfPlayer(friendly));

    // Without the manager there is no player to compare sides with, so even the side 1 unit is no
    // longer reported as the player's enemy.
    CPlayerManager::Destroy();
    EXPECT_EQ(GetPlayerUnitId(0), 316u);
    EXPECT_EQ(GetPlayerCount(), 0u);
    EXPECT_FALSE(IsActorEnemyOfPlayer(enemy));
    CExhibitionManager exhibition;
    exhibition.SetPreparingViews(1);
    CExhibitionManager::SetInstance(&exhibition);
    // While the exhibition is preparing its views, the player index itself serves as the unit id:
    // 0 gives 0 and 1 gives 1.
    EXPECT_EQ(GetPlayerUnitId(0), 0u);
    EXPECT_EQ(GetPlayerUnitId(1), 1u);
    // The exhibition is a local object, so the global pointer to it has to be cleared before the
    // test returns.
    CExhibitionManager::SetInstance(nullptr);
    CPlayerManager::Create();
    (void)player;
}

TEST_F(UnitQueriesTest, AControllingPlayerIsFoundThroughTheOwnerOnce) {
    CVeskDataBase* player = PlaceUnit(4, 10, 0);
    CVeskDataBase* other = PlaceUnit(5, 11, 0);
    // This state is what makes the unit count as player 1. The other unit lacks it and yields -1.
    player->GetStatusModule()->SetState(actorstate::kSecondPriority);
    // The start value 7 is neither of the expected results, so the checks below prove that the
    // query writes 1 on success and -1 on failure.
    std::int32_t who = 7;
    EXPECT_TRUE(GetControllingPlayerOfActor(player, &who));
    EXPECT_EQ(who, 1);
    // The shot carries no player state of its own. The answer comes from its owner, and a shot
    // whose owner is not a player fails in the same way as that owner does.
    EXPECT_TRUE(GetControllingPlayerOfActor(PlaceShot(player), &who));
    EXPECT_EQ(who, 1);
    EXPECT_FALSE(GetControllingPlayerOfActor(PlaceShot(other), &who));
    EXPECT_EQ(who, -1);
    EXPECT_FALSE(GetControllingPlayerOfActor(other, &who));
    EXPECT_FALSE(GetControllingPlayerOfActor(nullptr, &who));
}

TEST_F(UnitQueriesTest, ArmyFlagQueriesReadAndWriteTheUnitsArmy) {
    PlaceUnit(7, 20, 0);
    CArmy& army = m_battle->GetArmy(20);
    SetUnitArmyFlags(7, FlagBit(14) | FlagBit(48));
    EXPECT_TRUE(IsUnitArmyFlag14or15(7));
    EXPECT_TRUE(TestUnitArmyFlags(7, FlagBit(48)));
    EXPECT_TRUE(IsUnitArmyFlag48Allowed(7));
    // The army's flags are untouched here: the battle's flag 40 alone turns the answer to false.
    // It is cleared again below so that the next refusal can come only from army flag 47.
    m_env.SetFlags(FlagBit(40));
    EXPECT_FALSE(IsUnitArmyFlag48Allowed(7)); // a blocking battle flag
    m_env.SetFlags(0);
    army.SetFlags(FlagBit(47));
    EXPECT_FALSE(IsUnitArmyFlag48Allowed(7));
    ClearUnitArmyFlags(7, FlagBit(14) | FlagBit(47));
    EXPECT_FALSE(IsUnitArmyFlag14or15(7));
    EXPECT_TRUE(IsUnitArmyFlag48Allowed(7));

    // The second flag word is separate from the 64-bit one. Value 2 answers to mark B and leaves
    // marks A and C false.
    army.SetSecondFlags(2);
    EXPECT_TRUE(IsUnitMarkedB(7));
    EXPECT_FALSE(IsUnitMarkedA(GetActorById(7)));
    EXPECT_FALSE(IsUnitMarkedC(7));

    // Bit 28 is taken once: the second ask finds it clear.
    army.SetFlags(FlagBit(28));
    // The bit is consumed even when the query has no answer to give: the result is -1, yet flag 28
    // is clear afterwards.
    EXPECT_EQ(TakeUnitFlag28Query(7), -1); // no unit type answers
    EXPECT_FALSE(TestUnitArmyFlags(7, FlagBit(28)));

    // Missing links: no army behind the entry, an id of 316, no battle world.
    m_battle->SetActorArmySlot(8, 536);
    // An all-ones mask would match any set flag, so false here shows that no army was reached at
    // all. Each of the three ids gives slot 536.
    for (std::int32_t id : {8, 316, -1}) {
        EXPECT_FALSE(TestUnitArmyFlags(id, ~std::uint64_t{0})) << id;
        EXPECT_EQ(GetArmySlotOfUnit(id), 536u) << id;
    }
    CBattle::SetInstance(nullptr);
    EXPECT_FALSE(TestUnitArmyFlags(7, FlagBit(48)));
    // With no battle the write is dropped without an error. After the battle is back, bit 1 is
    // still clear, so nothing was kept for later.
    SetUnitArmyFlags(7, FlagBit(1));
    CBattle::SetInstance(m_battle.get());
    EXPECT_FALSE(TestUnitArmyFlags(7, FlagBit(1)));
}

TEST_F(UnitQueriesTest, HpRatioWithoutAMaximumAnswersAsAMissingUnit) {
    PlaceUnit(7, 20, 0);
    CArmy& army = m_battle->GetArmy(20);
    army.SetHp(20);
    // The ratio is 20 / 100, so a placed unit starts with a maximum of 100.
    EXPECT_FLOAT_EQ(GetHpRatioOfUnit(7), 0.2f);
    // A zero maximum must be caught before the division, since 20 / 0 in floating point would give
    // infinity instead of 0.
    army.SetMaxHp(0);
    EXPECT_EQ(GetHpRatioOfUnit(7), 0.0f);
    EXPECT_EQ(GetHpRatioOfUnit(9), 0.0f);
    EXPECT_EQ(GetHpRatioOfUnit(400), 0.0f);
}

TEST_F(UnitQueriesTest, SpecialStatusIsTheFullGaugeWithFlag30OrWhenAskedTheFlag42Countdown) {
    // Common word 112 holds the value at which the gauge counts as full, 300 in this test.
    SetCommonWords({{112, 300}});
    PlaceUnit(7, 20, 0);
    CArmy& army = m_battle->GetArmy(20);
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    // With flag 30 a gauge of 300 is enough and 299 is not; without the flag even 400 fails. Flag
    // 42 counts only when asked for, and the countdown must be under 0.3: 0.29 passes, 0.3 does
    // not. NaN passes too, so the test must behave as "not at least 0.3"; rewriting it as "less
    // than 0.3" would change that row.
    const struct {
        std::int32_t gauge;
        std::uint64_t flags;
        float countdown;
        bool plain, asked;
    } kCases[] = {
        {300, FlagBit(30), 1.0f, true, true},      {299, FlagBit(30), 1.0f, false, false}, {400, 0, 1.0f, false, false},
        {0, FlagBit(42), 0.29f, false, true},      {0, FlagBit(42), 0.3f, false, false},   {0, FlagBit(42), kNaN, false, true},
        {0, 0, 0.0f, false, false},
    };
    for (const auto& c : kCases) {
        // Flags are wiped between rows. If bit 42 survived into the last row, its countdown of 0
        // would make the asked query true.
        army.ClearFlags(~std::uint64_t{0});
        army.SetFlags(c.flags);
        army.SetGauge(c.gauge);
        army.SetCountdownValue(c.countdown);
        EXPECT_EQ(QueryUnitSpecialStatus(7, false), c.plain) << c.gauge << " " << c.countdown;
        EXPECT_EQ(QueryUnitSpecialStatus(7, true), c.asked) << c.gauge << " " << c.countdown;
    }
    // No unit there: false.
    EXPECT_FALSE(QueryUnitSpecialStatus(9, true));
    EXPECT_FALSE(QueryUnitSpecialStatus(400, true));
}

// A minimal unit type: the key is what the unit type manager finds it by, and the personal id
// leads on to the CPersonalFixData record with the same id.
class QueriesUnitType final : public CUnitType {
public:
    QueriesUnitType(CUnitKey key, std::uint32_t personal) : m_key(key), m_personal(personal) {}
    std::uint32_t GetPersonalId() const override { return m_personal; }
    std::uint32_t GetPersonalFamilyId() const override { return 0; }
    const CUnitKey& GetKey() const override { return m_key; }

private:
    CUnitKey m_key;
    std::uint32_t m_personal;
};

TEST_F(UnitQueriesTest, PersonalRecordsAndUnitTypesReachedByUnitAndByKey) {
    const CUnitKey monster = CUnitKey::Make(107, CUnitKey::kEnemyMonster);
    const CUnitKey family0 = CUnitKey::Make(0, CUnitKey::kFamilyMember);
    const CUnitKey family11 = CUnitKey::Make(11, CUnitKey::kFamilyMember);
    const CUnitKey family5 = CUnitKey::Make(5, CUnitKey::kFamilyMember);
    // The personal ids 33 to 36 differ from the key ids 107, 0, 11 and 5, so a query that returned
    // the key's number by mistake would fail.
    QueriesUnitType monsterType(monster, 33);
    QueriesUnitType family0Type(family0, 34);
    QueriesUnitType family11Type(family11, 35);
    QueriesUnitType family5Type(family5, 36);
    CUnitTypeManager::Create();
    for (QueriesUnitType* t : {&monsterType, &family0Type, &family11Type, &family5Type})
        CUnitTypeManager::GetInstance()->Add(t);
    CAllPersonalFixData::Create();
    CPersonalFixData ranked{};
    ranked.Reset();
    ranked.id = 33;
    ranked.grade = 3;
    ranked.byte16 = 1;
    ranked.byte13 = -2;
    CPersonalFixData plain{};
    plain.Reset();
    plain.id = 34;
    plain.grade = 0;
    // The records are written to bytes and read back, so the table is filled through its own
    // reader. Only 33 and 34 get a record.
    fixtures::Bytes all = fixtures::WriteRecord(ranked);
    fixtures::Append(all, fixtures::WriteRecord(plain));
    ASSERT_TRUE(fixtures::ReadInto(*CAllPersonalFixData::GetInstance(), all));

    PlaceUnit(7, 20, 0); // army key (107, monster)
    // The chain is unit 7, its army's key 107, the unit type, personal id 33 and finally the
    // record with grade 3.
    EXPECT_TRUE(HasPersonalRank(7));
    EXPECT_EQ(GetPersonalFixByte16(7), 1);
    // The byte is read as signed: -2 must not come back as 254.
    EXPECT_EQ(GetPersonalFixByte13(7), -2);
    EXPECT_FALSE(HasPersonalRank(8));
    EXPECT_EQ(GetPersonalFixByte16(8), -1);
    // Both comparisons are strict: grade 3 is above 2 but not above 3.
    EXPECT_TRUE(HasPersonalRankAbove2(monster));
    EXPECT_FALSE(HasPersonalRankAbove3(monster));
    EXPECT_FALSE(HasPersonalRankAbove2(family0));
    EXPECT_FALSE(HasPersonalRankAbove2(family11)); // no record for 35

    // The id comes from the unit type itself, so 35 is returned although no personal record 35
    // exists. A key without a unit type gives -1.
    EXPECT_EQ(GetPersonalIdOfKey(family11), 35);
    EXPECT_EQ(GetPersonalIdOfKey(CUnitKey{}), -1);
    EXPECT_TRUE(IsMonsterUnitKey(monster));
    EXPECT_FALSE(IsMonsterUnitKey(family0));
    EXPECT_FALSE(IsMonsterUnitKey(CUnitKey::Make(99, CUnitKey::kEnemyMonster))); // no unit type

    // Family member 0 gives branch 2 and family member 11 gives branch 1; the other keys give 0.
    // The ally monster shares id 0 with the first key and still gets 0, so the id alone does not
    // decide.
    const struct {
        CUnitKey key;
        std::int32_t branch;
    } kBranches[] = {{family0, 2}, {family11, 1}, {family5, 0}, {monster, 0}, {CUnitKey{}, 0},
                     {CUnitKey::Make(0, CUnitKey::kAllyMonster), 0}};
    for (const auto& c : kBranches) EXPECT_EQ(GetUnitTypeBranch(c.key), c.branch) << c.key.id << " " << int(c.key.kind);

    CAllPersonalFixData::Destroy();
    CUnitTypeManager::Destroy();
}

TEST_F(UnitQueriesTest, PendingConditionsReachTheConditionManagerAtTheFrameEnd) {
    // Types 16 and 17 as the actor layer asks for them; record 17's parameter 0 is its
    // word.
    CConditionData other = conditiontables::Condition(17, 17);
    other.params[0] = 5;
    ASSERT_TRUE(conditiontables::Load({conditiontables::Condition(16, 16), other},
                                      {conditiontables::Type(16), conditiontables::Type(17)}));
    m_env.SetScenarioSetupWord(1);
    CVeskDataBase* holder = PlaceUnit(1, 10, 0);
    PlaceUnit(2, 11, 1);
    conditiontables::CPlainUnitType holderType, targetType;
    m_battle->GetArmy(10).SetUnitType(&holderType);
    m_battle->GetArmy(11).SetUnitType(&targetType);
    // The last argument names the unit whose list holds the request, here unit 1, while the
    // condition is meant for unit 2. The 3 is the condition's value.
    EXPECT_TRUE(RequestConditionWithRate(2, 16, 1.0f, 3, 1));
    EXPECT_TRUE(RequestCondition(2, 17)); // in the target's own list
    // A request is only pending until the frame is finished, so the target does not have the
    // condition yet.
    EXPECT_FALSE(HasUnitCondition16(2));
    // Together with the first request this makes eight entries in unit 1's list. The request for
    // condition 17 sits in unit 2's list and takes none of them.
    for (int i = 0; i < 7; ++i) RequestConditionWithRate(2, 16, 1.0f, 0, 1);
    // The holder's eight entries are used: a ninth request is dropped.
    EXPECT_FALSE(RequestConditionWithRate(2, 16, 1.0f, 0, 1));

    // Both units must finish the frame: unit 2's list delivers condition 17 and unit 1's list
    // delivers condition 16.
    GetActorById(2)->GetStatusModule()->FinishFrame(1.0f);
    holder->GetStatusModule()->FinishFrame(1.0f);
    EXPECT_TRUE(HasUnitCondition16(2));
    EXPECT_FALSE(IsUnitFreeOfCondition16(2));
    EXPECT_EQ(GetUnitCondition17Word(2), 5);
    EXPECT_TRUE(IsUnitCondition17Open(2));
    // Holding the request does not give the holder the condition.
    EXPECT_FALSE(HasUnitCondition16(1));
    // Each request renews the one node of condition 16: the last one's value stands.
    EXPECT_EQ(m_conditions->GetMaxConditionValue(&m_battle->GetArmy(11), 16), 0);
    // Two nodes are in use, one for each condition. If every request took a node of its own, nine
    // would be gone.
    EXPECT_EQ(m_conditions->CountFreeNodes(3), 600 - 2);
    // All eight entries are free again.
    EXPECT_TRUE(RequestConditionWithRate(2, 16, 1.0f, 0, 1));

    // Without the manager a unit counts as free of condition 16, and the word of condition 17
    // reads 0.
    CArmyConditionMgr::SetInstance(nullptr);
    EXPECT_FALSE(HasUnitCondition16(2));
    EXPECT_TRUE(IsUnitFreeOfCondition16(2));
    EXPECT_EQ(GetUnitCondition17Word(2), 0);
    CArmyConditionMgr::SetInstance(m_conditions.get());
    // The unit types are locals of this test, so the armies must let go of them before it ends.
    m_battle->GetArmy(10).SetUnitType(nullptr);
    m_battle->GetArmy(11).SetUnitType(nullptr);
    conditiontables::Unload();
}

TEST_F(UnitQueriesTest, AreasByStateAndLinks) {
    PlaceUnit(1, 10, 0);
    m_battle->GetArmy(10).SetNavMode(1);
    S_BATTLE_AREA* a = m_battle->GetArea(3);
    S_BATTLE_AREA* b = m_battle->GetArea(4);
    a->state = 1;
    b->state = 2;
    // The link is stored in area 4 and points to area 3. Passing from 3 to 4 succeeds through it,
    // so the link is looked up in the second area named.
    b->links[5].neighbour = 3;
    b->links[5].stateB[1] = 2;
    EXPECT_FALSE(IsAreaStateNot1(3));
    EXPECT_TRUE(IsAreaStateNot1(4));
    EXPECT_FALSE(IsAreaStateNot1or2(4));
    // An area number of 160 names no area and gives false, not "state other than 1".
    EXPECT_FALSE(IsAreaStateNot1(160));
    EXPECT_TRUE(IsAreaEnterableByUnit(1, 4));
    EXPECT_TRUE(CanUnitPassBetweenAreas(1, 3, 4));
    EXPECT_FALSE(CanUnitPassBetweenAreas(1, 4, 3)); // area 3 has no link back
    // Staying in the same area needs no link.
    EXPECT_TRUE(CanUnitPassBetweenAreas(1, 4, 4));
    EXPECT_FALSE(CanUnitPassBetweenAreas(1, 3, 160));
    // The areas and the link are unchanged; nav mode 0 alone closes the passage.
    m_battle->GetArmy(10).SetNavMode(0);
    EXPECT_FALSE(CanUnitPassBetweenAreas(1, 3, 4));

    // The army operation is asked about the passage from b to a. Player side (no
    // player manager: every side): refused only from state 1 into another state.
    CPlayerManager::Destroy();
    // Here the passage runs from area 3, state 1, to area 4, state 2, and is refused. The reverse
    // starts from state 2 and is allowed. A missing area counts as another state, so leaving area
    // 3 for 160 is refused while coming from 160 is not.
    EXPECT_FALSE(AreAreasConnectedForUnit(1, 4, 3));
    EXPECT_TRUE(AreAreasConnectedForUnit(1, 3, 4));
    EXPECT_FALSE(AreAreasConnectedForUnit(1, 160, 3));
    EXPECT_TRUE(AreAreasConnectedForUnit(1, 3, 160));
    CPlayerManager::Create();
}

TEST_F(UnitQueriesTest, TheAiRecordGivesTheLeaderTargetOnlyWhileGrouped) {
    CVeskDataBase* a = PlaceUnit(1, 10, 0);
    PlaceUnit(2, 11, 1);
    CAlgArmy* record = m_ai->GetArmy(10);
    record->m_targetSlot = 11;
    // The target's slot is readable without a group, but the matching actor is withheld until the
    // group index is set below.
    EXPECT_EQ(GetAlgLeaderTargetArmy(a), 11u);
    EXPECT_EQ(GetAlgLeaderTargetActor(a), nullptr);
    record->m_groupIndex = 5; // a group without a head: the army leads itself
    EXPECT_EQ(GetAlgLeaderTargetActor(a), GetActorById(2));
    record->m_engageSlot = 11;
    EXPECT_TRUE(IsAlgArmyEngaged(a));
    // Flag 32 overrides the engagement: m_engageSlot still holds 11, yet the army no longer counts
    // as engaged.
    record->m_flags = FlagBit(32);
    EXPECT_FALSE(IsAlgArmyEngaged(a));
    // Without the AI manager the actor query gives null and the army query gives 536, the slot
    // that means no army.
    CAlgManager::SetInstance(nullptr);
    EXPECT_EQ(GetAlgLeaderTargetActor(a), nullptr);
    EXPECT_EQ(GetAlgLeaderTargetArmy(a), 536u);
    CAlgManager::SetInstance(m_ai.get());
}

} // namespace
