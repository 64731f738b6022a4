#include "game/battle/BattleServices.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/behaviour/AlgConditionTests.h"
#include "game/battle/ai/behaviour/AlgThinker.h"
#include "source/system/Random.h"
#include "tests/game/battle/ai/AlgFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class AlgConditionCodesTest : public AlgTest {
protected:
    void SetUp() override {
        AlgTest::SetUp();
        m_army = &Army(40, 1, {5000.0f, 0.0f, 5000.0f, 1.0f});
        m_thinker.m_army = m_army;
    }
    // One entry {code, p1..p5} alone in its list.
    bool Holds(std::uint16_t code, std::uint16_t p1 = 0, std::uint16_t p2 = 0, std::uint16_t p3 = 0) {
        std::uint8_t list[48] = {};
        const std::uint16_t words[4] = {code, p1, p2, p3};
        for (std::uint32_t i = 0; i < 4; ++i) {
            list[2 * i] = static_cast<std::uint8_t>(words[i]);
            list[2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
        }
        const std::uint8_t links[3] = {};
        return EvaluateAlgoConditions(&m_thinker, list, links, 4);
    }
    // A foe of the army at the offset, its target.
    CAlgArmy& Target(Vector4 offset, std::uint32_t slot = 41) {
        const Vector4& at = *m_army->GetPosition();
        CAlgArmy& t = Army(slot, 0, {at.x + offset.x, at.y + offset.y, at.z + offset.z, 1.0f});
        m_army->SetTargetDirect(slot);
        return t;
    }
    CAlgArmy* m_army = nullptr;
    CAlgThinker m_thinker;
};

} // namespace

TEST_F(AlgConditionCodesTest, NegatedCodesInvertTheMissingSubjectAnswerToo) {
    // Without a target: {code, its answer}; the negated partner answers the opposite.
    struct Row {
        std::uint16_t code, p1, p2;
        bool expected;
    } rows[] = {
        {6, 0, 0, false},   {7, 0, 0, true},    {8, 1, 0, true},    {10, 1, 0, false}, // distance 0
        {16, 0, 10, true},  {17, 0, 10, true},  {18, 1, 10, false}, {19, 1, 10, false},
        {20, 0, 0, false},  {35, 0, 0, false},  {43, 100, 0, true}, {44, 100, 0, false}, // 0 <= 0
        {50, 0, 0, false},  {51, 0, 0, true},   {52, 0, 0, false},  {53, 0, 0, true},
        {54, 0, 0, false},  {55, 0, 0, true},   {68, 0, 0, false},  {69, 0, 0, true},
        {72, 3, 0, false},  {73, 3, 0, true},   {76, 0, 0, false},  {80, 0, 0, false},
        {81, 0, 0, false},  {82, 0, 0, true},   {122, 0, 0, false}, {123, 0, 0, true},
        {146, 0, 0, false}, {147, 0, 0, true},  {150, 0, 0, false}, {151, 0, 0, true},
        {156, 4, 0, false}, {157, 4, 0, true},  {160, 0, 0, false}, {161, 0, 0, true},
        {162, 0, 0, false}, {163, 0, 0, true},  {74, 0, 0, false},  {75, 0, 0, true},
        {12, 0, 0, true},   {27, 0, 0, true},
    };
    // Codes 43/44: own strength 100 x 0 x 0 is 0, at most p1 % of a missing target's 0.
    // Codes 12-15, 21-23, 26 and 27 are not assigned: true.
    for (const Row& row : rows) EXPECT_EQ(Holds(row.code, row.p1, row.p2), row.expected) << "code " << row.code;
}

TEST_F(AlgConditionCodesTest, FieldAndFlagCodesReadTheArmy) {
    struct Row {
        std::uint16_t code, p1;
        std::function<void(CAlgArmy&)> set;
        bool before, after;
    } rows[] = {
        {2, 0, [](CAlgArmy& a) { a.m_orderKind = 1; }, false, true},
        {3, 0, [](CAlgArmy& a) { a.m_orderKind = 1; }, true, false},
        {63, 4, [](CAlgArmy& a) { a.m_orderKind = 4; }, false, true},
        {64, 4, [](CAlgArmy& a) { a.m_orderKind = 4; }, true, false},
        {41, 0, [](CAlgArmy& a) { a.MarkFlag(9); }, false, true},
        {42, 0, [](CAlgArmy& a) { a.MarkFlag(9); }, true, false},
        {93, 0, [](CAlgArmy& a) { a.MarkFlag(29); }, false, true},
        {113, 0, [](CAlgArmy& a) { a.MarkFlag(34); }, false, true},
        {133, 0, [](CAlgArmy& a) { a.MarkFlag(19); }, false, true},
        {99, 1, [](CAlgArmy& a) { a.MarkFlag(31); }, false, true},
        {100, 1, [](CAlgArmy& a) { a.MarkFlag(31); }, true, false},
        {83, 7, [](CAlgArmy& a) { a.m_excludeValue = 7; }, false, true},
        {85, 0, [](CAlgArmy& a) { a.m_reactionTimer = 0.5f; }, false, true},
        {116, 0, [](CAlgArmy& a) { a.m_periodicTimers[9] = 1.0f; }, false, true},  // timer 9
        {116, 1, [](CAlgArmy& a) { a.m_periodicTimers[10] = 1.0f; }, false, true}, // timer 10
        {117, 1, [](CAlgArmy& a) { a.m_periodicTimers[10] = 1.0f; }, true, false},
        {120, 15, [](CAlgArmy& a) { a.m_elapsed = 1.5f; }, false, true},            // tenths
        {121, 15, [](CAlgArmy& a) { a.m_elapsed = 1.5f; }, true, false},
        {148, 0, [](CAlgArmy& a) { a.m_actorNodeId = 3; }, true, false},
        {158, 2, [](CAlgArmy& a) { a.m_actionWord = 2; }, false, true},
        {56, 300, [](CAlgArmy& a) { a.m_orderPosition.x += 300.0f; }, true, true},  // p1 not x100
        {57, 299, [](CAlgArmy& a) { a.m_orderPosition.x += 300.0f; }, false, true},
    };
    for (const Row& row : rows) {
        m_army->Start(40);
        m_army->m_periodicTimers[9] = m_army->m_periodicTimers[10] = 0.0f;
        EXPECT_EQ(Holds(row.code, row.p1), row.before) << "code " << row.code << " p1 " << row.p1;
        row.set(*m_army);
        EXPECT_EQ(Holds(row.code, row.p1), row.after) << "code " << row.code << " p1 " << row.p1;
    }
    // Only timers 9 and 10 can be named; 99/100 know flags 30 and 31 only.
    EXPECT_FALSE(Holds(116, 2));
    EXPECT_FALSE(Holds(117, 2));
    EXPECT_FALSE(Holds(99, 2));
    EXPECT_TRUE(Holds(100, 2));
}

TEST_F(AlgConditionCodesTest, HpAndMpCodesCompareInWholeNumbers) {
    CArmy& unit = m_world->GetArmy(40);
    unit.SetMaxHp(999999);
    unit.SetHp(999999);
    EXPECT_TRUE(Holds(28, 100)); // 100 x 999999 does not overflow
    unit.SetHp(999998);
    EXPECT_FALSE(Holds(28, 100));
    EXPECT_TRUE(Holds(29, 100));
    unit.SetMaxMp(200);
    unit.SetMp(100);
    EXPECT_TRUE(Holds(143, 50, 0, 1));  // 50 % of 200 <= 100
    EXPECT_FALSE(Holds(143, 50, 0, 0)); // the inverted answer
    EXPECT_FALSE(Holds(143, 51, 0, 1));
    m_army->m_algoRecord = nullptr;
    EXPECT_FALSE(Holds(9));
    EXPECT_TRUE(Holds(11));
}

TEST_F(AlgConditionCodesTest, ChanceCodesDrawOnlyWhenEvaluated) {
    // States whose next draw of 100 is 37 and 38.
    std::uint32_t at37 = 0, at38 = 0;
    for (std::uint32_t s = 1; at37 == 0 || at38 == 0; ++s) {
        SetRandomState(s);
        const std::uint32_t draw = RandomInt(100);
        if (draw == 37 && at37 == 0) at37 = s;
        if (draw == 38 && at38 == 0) at38 = s;
    }
    m_army->m_aiLevel = 7; // 10 + (70 - 10) x 7 / 15 = 38
    SetRandomState(at37);
    EXPECT_TRUE(Holds(65, 10, 70));
    SetRandomState(at38);
    EXPECT_FALSE(Holds(65, 10, 70));
    SetRandomState(at37);
    EXPECT_TRUE(Holds(1, 38));
    SetRandomState(at38);
    EXPECT_FALSE(Holds(1, 38));

    // 74 (false) AND 1: the chance is skipped and no number is drawn.
    std::uint8_t list[48] = {74, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 50, 0};
    const std::uint8_t links[3] = {0, 0, 0};
    SetRandomState(at37);
    EXPECT_FALSE(EvaluateAlgoConditions(&m_thinker, list, links, 4));
    EXPECT_EQ(GetRandomState(), at37);
}

TEST_F(AlgConditionCodesTest, SettledParametersAnswerFalse) {
    EXPECT_FALSE(Holds(45, 0)); // a percent of 0 divides nothing
    EXPECT_FALSE(Holds(46, 0));
    EXPECT_TRUE(Holds(154, 3, 0)); // a count of 0 is always reached
    EXPECT_FALSE(Holds(155, 3, 0));
}

TEST_F(AlgConditionCodesTest, SectorMinusOneIsTheFrontHalf) {
    // Facing +z (direction 0); the target due +x is 90 degrees off.
    m_army->MarkFlag(17);
    m_army->MarkFlag(19);
    Target({1000.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(TestTargetReach(*m_army, 0.0f, 100.0f, -1, 0.0f, false, true));
    EXPECT_TRUE(TestTargetReach(*m_army, 0.0f, 100.0f, 2, 0.0f, false, true));  // a flank
    EXPECT_FALSE(TestTargetReach(*m_army, 0.0f, 100.0f, 0, 0.0f, false, true)); // not the front quarter
    EXPECT_FALSE(TestTargetReach(*m_army, 0.0f, 100.0f, 4, 0.0f, false, true)); // wrap(f - h) = -90
    EXPECT_TRUE(TestTargetReach(*m_army, 0.0f, 100.0f, 5, 0.0f, false, true));
    EXPECT_TRUE(TestTargetReach(*m_army, 0.0f, 100.0f, 65535, 0.0f, false, true)); // unsigned: front half
    m_army->m_direction = -0.0002f; // now a little past 90 degrees
    EXPECT_FALSE(TestTargetReach(*m_army, 0.0f, 100.0f, -1, 0.0f, false, true));
    // The distance band is to the reference point: the army's own place without a goal.
    m_army->m_direction = 1.5707964f;
    EXPECT_FALSE(TestTargetReach(*m_army, 1.0f, 100.0f, -1, 0.0f, false, true));
}

TEST_F(AlgConditionCodesTest, ACrowdingRefusalSetsTheDangerFlag) {
    CAlgArmy& friendArmy = Army(42, 0);
    m_army = &friendArmy; // the player's side
    m_thinker.m_army = m_army;
    ASSERT_TRUE(m_army->HasFlag(2));
    m_army->MarkFlag(17);
    m_army->MarkFlag(19);
    CAlgArmy& foe = Army(43, 1, {1000.0f, 0.0f, 1500.0f, 1.0f});
    m_army->SetTargetDirect(43);
    foe.m_playerAttackTimer = 1.0f; // the player is on it and it is not exempt
    EXPECT_FALSE(TestTargetReach(*m_army, 0.0f, 1000.0f, 3, 0.0f, false, true));
    EXPECT_EQ(m_army->m_dangerFlag, 1);
    m_army->m_dangerFlag = 0;
    m_ai->SetCooldownA(1.0f); // a side cooldown lets it through
    EXPECT_TRUE(TestTargetReach(*m_army, 0.0f, 1000.0f, 3, 0.0f, false, true));
    EXPECT_EQ(m_army->m_dangerFlag, 0);
}

TEST_F(AlgConditionCodesTest, ConesAndTheApproachPoint) {
    Target({0.0f, 0.0f, 1000.0f, 0.0f}); // straight ahead
    EXPECT_TRUE(IsTargetInCone(*m_army, 0.0f, 0.0f)); // on the centre line, half width 0
    EXPECT_FALSE(IsTargetInCone(*m_army, 3.1415927f, 1.0f));
    EXPECT_TRUE(Holds(16, 1, 10));
    EXPECT_FALSE(Holds(17, 1, 10));
    EXPECT_TRUE(Holds(17, 0, 10)); // asked outside the rear cone
    m_army->m_commandPosition = {5000.0f, 0.0f, 5300.0f, 1.0f};
    EXPECT_FLOAT_EQ(GetApproachPointDistance(*m_army), 300.0f);
    EXPECT_TRUE(Holds(8, 4));
    EXPECT_FALSE(Holds(8, 3));
    // A target standing on the army's spot has heading 0: ahead along +z.
    Target({0.0f, 0.0f, 0.0f, 0.0f}, 44);
    EXPECT_TRUE(IsTargetInCone(*m_army, 0.0f, 0.0f));
}

// The walk to a target ends within the engage radius, the radius itself included; the
// in-reach code takes over there, so an army that arrives (or is placed) exactly that
// far off swings rather than standing between walking and swinging.
TEST_F(AlgConditionCodesTest, InReachStartsWhereTheWalkToTheTargetEnds) {
    m_record.distance2 = 2; // engage radius 200
    for (const float off : {150.0f, 200.0f, 201.0f}) {
        Target({0.0f, 0.0f, off, 0.0f});
        m_army->m_commandPosition = *alg::ArmyAt(41)->GetPosition();
        const bool arrived = m_army->IsWithinReach(m_army->m_commandPosition, m_army->GetAreaIndex(), m_army->GetEngageRadius(), false);
        EXPECT_EQ(arrived, off <= 200.0f) << off;
        EXPECT_EQ(Holds(9), arrived) << off;
        EXPECT_EQ(Holds(11), !arrived) << off;
    }
}

TEST_F(AlgConditionCodesTest, TheFoesStrengthIsCollectedOncePerStamp) {
    const CUnitKey weak = CUnitKey::Make(22, CUnitKey::kEnemyMonster), strong = CUnitKey::Make(23, CUnitKey::kEnemyMonster);
    LifeUnitType& w = AddType(weak, 100);
    w.stats[0] = w.stats[1] = 10; // 100 x 10 x 10 = 10,000
    w.algo = &m_record;
    LifeUnitType& s = AddType(strong, 100);
    s.stats[0] = s.stats[1] = 20; // 40,000
    s.algo = &m_record;
    Place(45, weak, 1, {3000.0f, 0.0f, 3000.0f, 1.0f});
    Place(46, strong, 0, {3100.0f, 0.0f, 3000.0f, 1.0f});
    CAlgArmy& army = *m_ai->GetArmy(45);
    army.Start(45);
    m_ai->GetArmy(46)->Start(46);
    ASSERT_TRUE(army.m_attackers.AddUnique(46, 0));
    EXPECT_TRUE(IsWeakerThanFoes(army, 100));  // 10,000 < 40,000
    EXPECT_FALSE(IsWeakerThanFoes(army, 400)); // 10,000 < 10,000 fails
    army.m_attackers.Remove(46);
    EXPECT_TRUE(IsWeakerThanFoes(army, 100)); // the same stamp: the kept total
    m_ai->SetUpdateStamp(m_ai->GetUpdateStamp() + 1);
    EXPECT_FALSE(IsWeakerThanFoes(army, 100)); // collected again: no attackers
    // Code 43 compares as floats: own <= p1 % of the target's.
    army.SetTargetDirect(46);
    m_thinker.m_army = &army;
    EXPECT_TRUE(Holds(43, 25));
    EXPECT_FALSE(Holds(43, 24));
}

TEST_F(AlgConditionCodesTest, SpawnerCodesReadTheWaveOrTheSquadCounters) {
    LoadParameterWordsForTest({{{60, 97}, 2}});
    CBattle& battle = *m_world;
    CArmy& unit = battle.GetArmy(40);
    // Neither a wave's nor a squad's unit: the missing-unit answers.
    EXPECT_FALSE(Holds(108));
    EXPECT_TRUE(Holds(109));
    EXPECT_FALSE(Holds(110));
    EXPECT_TRUE(Holds(111));
    EXPECT_FALSE(Holds(124));
    EXPECT_TRUE(Holds(125));

    // Wave 3 holds one in counter A, none in B: the cap is 2 + 8 x 1 = 10 of its units.
    unit.SetSpawnFields(3, -1, 5, 0);
    battle.GetWave(3)->formationWords[0] = 1;
    battle.GetWave(3)->formationWords[1] = 0;
    battle.GetSquadCounters(5)[1] = 4; // a wave unit never reads its squad's pair
    EXPECT_TRUE(Holds(108));
    EXPECT_FALSE(Holds(109));
    EXPECT_FALSE(Holds(124));
    EXPECT_TRUE(Holds(125));
    EXPECT_TRUE(Holds(110));
    // Nine more of wave 3 on the side make ten standing; others of wave 4 do not count.
    for (std::uint32_t s = 50; s < 63; ++s) {
        (void)Army(s, 1);
        battle.GetArmy(s).SetSpawnFields(s < 59 ? 3 : 4, -1, -1, 0);
    }
    EXPECT_FALSE(Holds(110));
    EXPECT_TRUE(Holds(111));
    battle.GetWave(3)->formationWords[0] = 2; // cap 18
    EXPECT_TRUE(Holds(110));
    battle.GetWave(3)->formationWords[0] = 0; // an empty counter A never spawns
    EXPECT_FALSE(Holds(110));
    EXPECT_FALSE(Holds(108));

    // A squad's unit reads its squad's pair; one of squad 31 the last, none above.
    unit.SetSpawnFields(-1, -1, 5, 0);
    battle.GetSquadCounters(5)[0] = 0;
    EXPECT_FALSE(Holds(108));
    EXPECT_TRUE(Holds(124));
    EXPECT_FALSE(Holds(125));
    battle.GetSquadCounters(5)[0] = 1;
    EXPECT_TRUE(Holds(110)); // the wave units of squad -1 are not its own: 1 standing of 10
    unit.SetSpawnFields(-1, -1, 32, 0);
    EXPECT_FALSE(Holds(124));
    EXPECT_TRUE(Holds(125));
}

namespace {

// The HUD's warning class: critical for slot 32 only.
class HpWarnings final : public IBattleServices {
public:
    std::int32_t GetHpWarningLevel(std::uint32_t slot) const override { return slot == 32 ? 2 : 1; }
};

} // namespace

TEST_F(AlgConditionCodesTest, TheCriticalHpCodeAsksAboutTheUnitPlayerZeroControls) {
    EXPECT_FALSE(Holds(141)); // no HUD: never critical
    HpWarnings warnings;
    SetBattleServices(&warnings);
    EXPECT_FALSE(Holds(141)); // player 0's unit (slot 535) is not running
    MakePlayer(33);
    (void)Army(33, 0);
    EXPECT_FALSE(Holds(141)); // running, only low
    MakePlayer(32);
    EXPECT_FALSE(Holds(141)); // critical, not running
    (void)Army(32, 0);
    EXPECT_TRUE(Holds(141));
    SetBattleServices(nullptr);
    EXPECT_FALSE(Holds(141));
}
