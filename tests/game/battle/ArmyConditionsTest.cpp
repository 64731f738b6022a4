// The units' conditions: stacking by id and type, the pools, the clock's timeline of
// expiry, ticks and dormant wake-ups, the thread guard, and what each effect kind does.
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/PlayerManager.h"
#include "game/main/Main.h"
#include "source/system/RealTimeUpdater.h"
#include "source/system/Random.h"
#include "tools/fixtures/ConditionTables.h"
#include "tests/game/battle/UnitLifeFixture.h"

#include <thread>

namespace {

using conditiontables::Condition;
using conditiontables::Type;

// Common ground for the condition tests. The base fixture supplies the world, the environment and
// the condition manager; this class adds a running battle clock, a fixed random state and short
// helpers. A test loads its own condition tables, places units, adds conditions and then moves the
// clock, in that order, since adding looks up the loaded records.
class ArmyConditionsTest : public UnitLifeTest {
protected:
    // The base comes first because the members used below belong to it.
    void SetUp() override {
        UnitLifeTest::SetUp();
        // A failed assertion leaves SetUp at once and gtest skips the test body, so no test runs
        // without a clock. TearDown still runs in that case.
        ASSERT_TRUE(CreateRealTimeUpdater());
        CRealTimeUpdater::GetInstance()->SetBattleTimeRuns(true);
        m_conditions->Init();
        // With a setup word of 0 every add is refused, as RefusalsLeaveTheListsAlone shows, so all
        // the other tests depend on this 1.
        m_env.SetScenarioSetupWord(1);
        // A fixed seed makes chance-based steps draw the same numbers on each run.
        SetRandomState(12345);
    }
    // Takes things down in the reverse order: the manager ends while the clock and the tables
    // still exist, and the base goes last. The thread roles are reset because a registration made
    // by one test would otherwise carry over into the next.
    void TearDown() override {
        m_conditions->Term();
        DestroyRealTimeUpdater();
        conditiontables::Unload();
        ResetThreadRoles();
        UnitLifeTest::TearDown();
    }

    // A unit of its own type (naming personal record 0) with the HP.
    CArmy& Unit(std::uint32_t slot, CUnitKey key, std::int32_t hp = 100, std::int32_t side = 1) {
        // A key gets its type here, so further units of the same key are put down with Place
        // alone, as EachPoolHasItsOwnRoom does. m_lastType then still points to the type made by
        // the latest Unit call.
        LifeUnitType& type = AddType(key, hp);
        type.SetPersonalId(0);
        m_lastType = &type;
        return Place(slot, key, side);
    }
    // Returns what AddCondition returns: true when a node was made, renewed or put in dormant.
    // False does not mean that nothing happened, since an instant condition of type 0 does its
    // work and still returns false.
    bool Add(CArmy& unit, std::int32_t id, CArmy* source = nullptr, float factor = 1.0f) {
        ConditionRequest request;
        request.conditionId = id;
        request.source = source;
        request.factor = factor;
        return m_conditions->AddCondition(&unit, request, nullptr, nullptr);
    }
    // Counts the unit's nodes, dormant ones included, where HasConditionId sees the active ones
    // only. No output array is passed, as just the count is wanted.
    std::uint32_t CountNodes(const CArmy& unit) const {
        ConditionQuery query;
        query.unit = &unit;
        query.includeDormant = 1;
        std::uint32_t count = 0;
        (void)m_conditions->CollectConditions(&query, nullptr, 600, &count);
        return count;
    }
    // The clock moves by the seconds, then the unit's conditions take their step.
    void Advance(CArmy& unit, float seconds) {
        // The stamp rises with each call, even for a step of 0 seconds, so no two updates carry
        // the same one. The clock must move before UpdateUnit, which judges expiry and ticks by
        // it. The totals are cleared in between because stat modifiers add themselves again on
        // each step and would otherwise pile up.
        CRealTimeUpdater::GetInstance()->Update(seconds, ++m_stamp);
        unit.ClearConditionTotals();
        m_conditions->UpdateUnit(&unit);
    }

    // The type made by the latest Unit call, not owned here. A test with two units must note which
    // came last: in EffectKinds it is the source's.
    LifeUnitType* m_lastType = nullptr;
    // Shared by Advance and by the tests that update the clock themselves, so that the stamps keep
    // rising within a test.
    std::uint64_t m_stamp = 0;
};

const CUnitKey kEnemy = CUnitKey::Make(101, CUnitKey::kEnemyMonster);

// Each row adds a first condition and then a second of the same type 5, and checks who runs. The
// higher priority number wins and a tie goes to the one already there. With 1 against 2 the plain
// type keeps both nodes, the first dormant, while the exclusive type drops the first and keeps
// one.
TEST_F(ArmyConditionsTest, StackingByIdAndTypeFollowsTheTypesFlagsAndPriorities) {
    constexpr std::uint8_t kNeither = 0, kExclusive = 1, kIndependent = 2;
    struct Row {
        const char* name;
        std::uint8_t stack;
        bool sameId;
        std::uint8_t firstPriority, secondPriority;
        bool added;
        std::uint32_t nodes;
        // Active means found by HasConditionId, so a dormant node counts as false. In the rows
        // with the same id secondActive is not checked, as there is no second id to ask for.
        bool firstActive, secondActive;
    } const rows[] = {
        {"same id renews", kNeither, true, 0, 0, true, 1, true, true},
        {"same id, exclusive: refused", kExclusive, true, 0, 0, false, 1, true, true},
        {"same id, independent renews", kIndependent, true, 0, 0, true, 1, true, true},
        {"stronger takes over", kNeither, false, 1, 2, true, 2, false, true},
        {"equal waits dormant", kNeither, false, 2, 2, true, 2, true, false},
        {"weaker waits dormant", kNeither, false, 3, 2, true, 2, true, false},
        {"exclusive refuses equal", kExclusive, false, 2, 2, false, 1, true, false},
        {"exclusive replaces weaker", kExclusive, false, 1, 2, true, 1, false, true},
        {"independent: both run", kIndependent, false, 3, 2, true, 2, true, true},
    };
    CArmy& unit = Unit(100, kEnemy);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CConditionData first = Condition(10, 5);
        first.priority = row.firstPriority;
        CConditionData second = Condition(11, 5);
        second.priority = row.secondPriority;
        // The tables are loaded anew for each row, since the stacking flag and the priorities sit
        // in the records and not in the request.
        ASSERT_TRUE(conditiontables::Load({first, second}, {Type(5, row.stack)}));
        ASSERT_TRUE(Add(unit, 10));
        const std::int32_t secondId = row.sameId ? 10 : 11;
        EXPECT_EQ(Add(unit, secondId), row.added);
        EXPECT_EQ(CountNodes(unit), row.nodes);
        EXPECT_EQ(m_conditions->HasConditionId(&unit, 10), row.firstActive);
        if (!row.sameId) {
            EXPECT_EQ(m_conditions->HasConditionId(&unit, 11), row.secondActive);
        }
        // Empties the list so that the next row's node count starts from zero.
        m_conditions->RemoveAllOfUnit(&unit);
    }
}

TEST_F(ArmyConditionsTest, PoolOperationsGrowSaturateAndGiveBackMagicPoints) {
    ASSERT_TRUE(conditiontables::Load({Condition(30, 3)}, {Type(3)}));
    CArmy& unit = Unit(100, kEnemy);
    // The maximum leaves room for the 100 + 500 points expected below, so a cap cannot hide a
    // wrong sum.
    unit.SetMaxMp(999);
    unit.SetMp(100);
    ConditionRequest request;
    // One request serves all three calls. Its id and tag stay the same, so the later calls reach
    // the node made by the first; only the amount and the direction change.
    request.mode = 1;
    request.conditionId = 30;
    request.tag = 7;
    request.poolAmount = 30000;
    // Absent: the node is made holding the request's amount.
    ASSERT_TRUE(m_conditions->AddCondition(&unit, request, nullptr, nullptr));
    const CConditionNode* node = m_conditions->GetListHead(100);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->poolAmount, 30000);
    request.addToPool = 1;
    // False here means that no node was added, although the pool did change: 30000 + 30000 = 60000
    // is held at 32767, the top of a signed 16-bit value.
    EXPECT_FALSE(m_conditions->AddCondition(&unit, request, nullptr, nullptr));
    EXPECT_EQ(node->poolAmount, 32767); // saturates, never wraps
    request.addToPool = 0;
    request.poolAmount = 500;
    EXPECT_FALSE(m_conditions->AddCondition(&unit, request, nullptr, nullptr));
    // With addToPool at 0 the amount is taken out and given to the unit as magic points: 32767 -
    // 500 = 32267, and 100 + 500 = 600.
    EXPECT_EQ(node->poolAmount, 32267);
    EXPECT_EQ(unit.GetMp(), 600);
    EXPECT_EQ(CountNodes(unit), 1u);
    // A second start releases what the first left in use.
    m_conditions->Init();
    EXPECT_EQ(CountNodes(unit), 0u);
    // The whole pool is free again, so the nodes were given back and not merely unlinked from the
    // unit.
    EXPECT_EQ(m_conditions->CountFreeNodes(3), 600);
    EXPECT_EQ(m_conditions->GetListHead(100), nullptr);
}

TEST_F(ArmyConditionsTest, EachPoolHasItsOwnRoom) {
    ASSERT_TRUE(conditiontables::Load({Condition(40, 8)}, {Type(8)}));
    // Fifty ally monsters of one type fill their pool.
    const CUnitKey ally = CUnitKey::Make(150, CUnitKey::kAllyMonster);
    Unit(100, ally, 100, 0);
    // Slots 101 to 149 take 49 nodes and slot 100 takes the fiftieth below, so the unit at slot
    // 150 finds pool 2 empty.
    for (std::uint32_t slot = 101; slot < 150; ++slot) ASSERT_TRUE(Add(Place(slot, ally, 0), 40)) << slot;
    ASSERT_TRUE(Add(m_world->GetArmy(100), 40));
    EXPECT_FALSE(Add(Place(150, ally, 0), 40));
    EXPECT_EQ(m_conditions->CountFreeNodes(2), 0);
    CArmy& member = Unit(0, CUnitKey::Make(3, CUnitKey::kFamilyMember, 0), 100, 0);
    // The family member draws from pool 0, so a full pool 2 does not stop it.
    EXPECT_EQ(m_conditions->GetPoolIndex(&member), 0u);
    EXPECT_TRUE(Add(member, 40));
    EXPECT_EQ(m_conditions->GetPoolIndex(nullptr), 3u);
}

TEST_F(ArmyConditionsTest, TheClockExpiresTicksAndWakesTheDormant) {
    // Condition 20: 2 s of 10 HP every 0.5 s, ticks counted from the start. Condition
    // 21, stronger, of the same type: 0.75 s.
    CConditionData regen = Condition(20, 7, 8);
    regen.word2 = 120;
    regen.word3 = 30;
    regen.params[0] = 10;
    CConditionData strong = Condition(21, 7);
    strong.word2 = 45;
    strong.priority = 5;
    CConditionData endless = Condition(22, 9);
    CConditionData kept = Condition(23, 10);
    // Only 0.1 s long, so by the end of the test it would be long gone if the bit set below did
    // not keep it.
    kept.word2 = 6;
    kept.byte28 = 1u << 1; // does not expire by time
    ASSERT_TRUE(conditiontables::Load({regen, strong, endless, kept}, {Type(7), Type(9), Type(10)}));
    CArmy& unit = Unit(100, kEnemy);
    unit.SetHp(50);
    ASSERT_TRUE(Add(unit, 20));
    ASSERT_TRUE(Add(unit, 22));
    ASSERT_TRUE(Add(unit, 23));
    Advance(unit, 0.5f); // due = 0: no tick yet
    EXPECT_EQ(unit.GetHp(), 50);
    Advance(unit, 0.5f); // t = 1.0: first tick
    EXPECT_EQ(unit.GetHp(), 60);
    // Two seconds long and one second in, which leaves 1.0.
    EXPECT_NEAR(m_conditions->GetLongestRemainingOfType(&unit, 7), 1.0f, 1e-5f);
    ASSERT_TRUE(Add(unit, 21)); // the stronger one takes over
    EXPECT_FALSE(m_conditions->HasConditionId(&unit, 20));
    Advance(unit, 0.5f); // t = 1.5: the dormant node only counts its tick
    EXPECT_EQ(unit.GetHp(), 60);
    // Condition 21 came at t = 1.0 and lasts 0.75 s, so it ends exactly here. Condition 20 wakes
    // in the same step and heals at once, from 60 to 70.
    Advance(unit, 0.25f); // t = 1.75: 21 ran out, 20 wakes with its own start and ticks
    EXPECT_FALSE(m_conditions->HasConditionId(&unit, 21));
    EXPECT_TRUE(m_conditions->HasConditionId(&unit, 20));
    EXPECT_EQ(unit.GetHp(), 70);
    Advance(unit, 0.25f); // t = 2.0: its 2 s are over, it ends before it ticks
    EXPECT_FALSE(m_conditions->HasConditionId(&unit, 20));
    EXPECT_EQ(unit.GetHp(), 70);
    Advance(unit, 1000.0f);
    EXPECT_TRUE(m_conditions->HasConditionId(&unit, 22)); // 65535: no end
    EXPECT_TRUE(m_conditions->HasConditionId(&unit, 23)); // kept until removed
    EXPECT_GT(m_conditions->GetLongestRemainingOfType(&unit, 9), 1e38f);
    // The steps add up to 0.5 + 0.5 + 0.5 + 0.25 + 0.25 + 1000 = 1002 s since it was added.
    EXPECT_NEAR(m_conditions->GetLongestElapsedOfType(&unit, 10), 1002.0f, 1e-2f);
    EXPECT_TRUE(m_conditions->RemoveConditionsOfType(&unit, 10));
    // Only the endless condition 22 is left: 20 and 21 ran out and 23 was just removed.
    EXPECT_EQ(CountNodes(unit), 1u);
}

// Here the conditions are stepped by the battle world through Steps and not by Advance, which
// would call the manager directly and prove nothing about the world's own step. The interval is 60
// sixtieths, so the second frame, 1/60 s later, is far from the next tick.
TEST_F(ArmyConditionsTest, AFirstTickAtOnceAndTheBattleWorldsStepRunsTheConditions) {
    CConditionData regen = Condition(20, 7, 8);
    regen.word2 = 600;
    regen.word3 = 60;
    regen.params[0] = 5;
    regen.params[2] = 1; // the first tick at once
    ASSERT_TRUE(conditiontables::Load({regen}, {Type(7)}));
    CArmy& unit = Unit(100, kEnemy);
    unit.SetHp(50);
    ASSERT_TRUE(Add(unit, 20));
    CRealTimeUpdater::GetInstance()->Update(1.0f / 60.0f, ++m_stamp);
    Steps(1);
    EXPECT_EQ(unit.GetHp(), 55);
    CRealTimeUpdater::GetInstance()->Update(1.0f / 60.0f, ++m_stamp);
    Steps(1); // not due again yet
    EXPECT_EQ(unit.GetHp(), 55);
}

// An id is resolved before it is added: kind 17 passes on to the id in params[1] with the percent
// chance in params[0], a personal remap may swap it, and the type's resistance may refuse it. The
// result is the final id or -1. Chances of 0 and 100 keep the outcome free of the random draw.
TEST_F(ArmyConditionsTest, ResolutionRemapsChainsAndResists) {
    CConditionData chain = Condition(50, 11, 17);
    chain.params[0] = 100; // always
    chain.params[1] = 51;
    CConditionData never = Condition(52, 11, 17);
    never.params[0] = 0;
    never.params[1] = 51;
    CConditionTypeData resisted = Type(12);
    // Names the entry of the unit type's resistances that counts for type 12, which is why the
    // test changes resistances[3].
    resisted.resistIndex = 3;
    resisted.resistMode = 1;
    ASSERT_TRUE(conditiontables::Load({chain, never, Condition(51, 11), Condition(53, 11), Condition(54, 12)},
                                      {Type(11), resisted}, {{53, 51, 100}}));
    CArmy& unit = Unit(100, kEnemy);
    EXPECT_EQ(m_conditions->ResolveConditionId(&unit, 50), 51);
    EXPECT_EQ(m_conditions->ResolveConditionId(&unit, 52), -1);
    EXPECT_EQ(m_conditions->ResolveConditionId(&unit, 53), 51); // the personal remap
    EXPECT_EQ(m_conditions->ResolveConditionId(&unit, 54), 54);
    m_lastType->resistances[3] = 100;
    EXPECT_EQ(m_conditions->ResolveConditionId(&unit, 54), -1);
    m_lastType->resistances[3] = 101; // above 100 counts as none
    EXPECT_EQ(m_conditions->ResolveConditionId(&unit, 54), 54);
    EXPECT_EQ(m_conditions->ResolveConditionId(&unit, 199), -1); // no record
    EXPECT_EQ(m_conditions->ResolveConditionId(nullptr, 51), -1);
    SConditionResult result;
    ConditionRequest request;
    request.conditionId = 50;
    ASSERT_TRUE(m_conditions->AddCondition(&unit, request, nullptr, &result));
    // The result reports the id that was really added, 51, and not the 50 asked for.
    EXPECT_EQ(result.conditionId, 51);
}

// The causes are set up one at a time, and the setup word is put back before the HP goes to 0, so
// each refusal has a single cause.
TEST_F(ArmyConditionsTest, RefusalsLeaveTheListsAlone) {
    CConditionData revive = Condition(60, 13, 31);
    ASSERT_TRUE(conditiontables::Load({Condition(61, 13), revive}, {Type(13)}));
    CArmy& unit = Unit(100, kEnemy);
    EXPECT_FALSE(m_conditions->AddCondition(nullptr, ConditionRequest{}, nullptr, nullptr));
    m_env.SetScenarioSetupWord(0); // a scene without combat
    EXPECT_FALSE(Add(unit, 61));
    m_env.SetScenarioSetupWord(1);
    unit.SetHp(0);
    EXPECT_FALSE(Add(unit, 61));
    // Revival needs no HP: it is the one condition a fallen unit takes.
    unit.SetFlags(1ull << 3);
    (void)Add(unit, 60);
    EXPECT_NE(unit.GetFlags() & (1ull << 27), 0u);
    // The one node is the revival's; the refused tries with condition 61 left nothing behind.
    EXPECT_EQ(CountNodes(unit), 1u);
}

// The guard by thread and AI phase: the AI thread only inside the phase, every other
// thread only outside it.
class ArmyConditionsThreaded : public ArmyConditionsTest {};

// Runs the four pairings of thread and phase. The list is emptied before the phase begins and
// checked after it ends, which is when this thread may touch it.
TEST_F(ArmyConditionsThreaded, TheGuardGoesByThreadAndPhase) {
    ASSERT_TRUE(conditiontables::Load({Condition(70, 14)}, {Type(14)}));
    CArmy& unit = Unit(100, kEnemy);
    RegisterMainThread();
    struct Row {
        bool onAiThread;
        bool phase;
        bool allowed;
    } const rows[] = {{false, false, true}, {true, true, true}, {true, false, false}, {false, true, false}};
    for (const Row& row : rows) {
        m_conditions->RemoveAllOfUnit(&unit);
        if (row.phase) m_conditions->BeginAlgoPhase();
        bool added = false;
        if (row.onAiThread) {
            // A new thread for each such row, because the role belongs to the thread that
            // registers itself. The join makes the write to added visible before it is read below.
            std::thread worker([&] {
                RegisterAlgoUpdateThread();
                added = Add(unit, 70);
            });
            worker.join();
        } else {
            added = Add(unit, 70);
        }
        // Also called in the rows that began no phase, so each row leaves the loop outside the
        // phase.
        m_conditions->EndAlgoPhase();
        EXPECT_EQ(added, row.allowed) << row.onAiThread << row.phase;
        EXPECT_EQ(m_conditions->HasConditionId(&unit, 70), row.allowed);
    }
}

// A damage tick whose hit ends the idle state removes condition 92 from the unit's
// list mid-walk: the walk goes on with the nodes left, each stepped once.
TEST_F(ArmyConditionsTest, ADamageTickThatRemovesTheNextNodeKeepsTheWalkSound) {
    CConditionData poison = Condition(80, 15, 4);
    poison.word3 = 60;
    poison.params[0] = 10;
    poison.params[2] = 1;
    CConditionData boost = Condition(81, 16, 12);
    boost.params[0] = 4;
    ASSERT_TRUE(conditiontables::Load({Condition(92, 17), poison, boost}, {Type(15), Type(16), Type(17)}));
    CArmy& unit = Unit(100, kEnemy);
    // New nodes go to the head of the list, so the order of these three adds decides the walk.
    // Condition 92 must come right after the poison, for then the node removed during the poison's
    // tick is the very one the walk would visit next.
    ASSERT_TRUE(Add(unit, 81));
    ASSERT_TRUE(Add(unit, 92));
    ASSERT_TRUE(Add(unit, 80)); // the head: poison, then 92, then the boost
    Advance(unit, 1.0f / 60.0f);
    EXPECT_EQ(unit.GetHp(), 90);
    EXPECT_FALSE(m_conditions->HasConditionId(&unit, 92));
    // A total of 8 would mean that the boost was stepped twice, and 0 that the walk stopped at the
    // removed node.
    EXPECT_EQ(unit.GetConditionTotal(0), 4); // the boost was stepped, once
    EXPECT_EQ(CountNodes(unit), 2u);
}

// Each row runs one instant condition on a target with 80 HP and 50 MP and a source with 50 HP.
// Percent damage goes by the current HP, 50 percent of 80 being 40, while percent recovery goes by
// the maximum, 10 percent of 100 being 10. In the overflow row 30000 x 100000 is 3,000,000,000,
// more than a signed 32-bit value holds.
TEST_F(ArmyConditionsTest, EffectKinds) {
    struct Row {
        const char* name;
        std::int8_t kind;
        std::uint16_t a, c, d;
        std::uint8_t effectFlags;
        bool withSource;
        bool withData;
        float factor;
        std::int32_t hp, mp, sourceHp; // after
    } const rows[] = {
        {"fixed damage", 3, 30, 0, 0, 0, false, true, 1.0f, 50, 50, 50},
        {"percent damage of HP", 2, 50, 0, 0, 0, false, true, 1.0f, 40, 50, 50},
        {"damage on MP", 3, 20, 0, 0, 1, false, true, 1.0f, 80, 30, 50},
        {"damage without hit data does nothing", 3, 30, 0, 0, 0, false, false, 1.0f, 80, 50, 50},
        {"an overflowing product clamps, never wraps", 3, 30000, 0, 0, 0, false, true, 100000.0f, 0, 50, 50},
        {"a factor that is no number scales to nothing", 3, 30, 0, 0, 0, false, true, std::nanf(""), 80, 50, 50},
        {"fixed recovery", 7, 15, 0, 0, 0, false, false, 1.0f, 95, 50, 50},
        {"percent recovery of max HP", 6, 10, 0, 0, 0, false, false, 1.0f, 90, 50, 50},
        {"recovery by the source's stat", 5, 10, 100, 200, 0, true, false, 1.0f, 95, 50, 50},
        {"percent recovery works on the source", 10, 10, 0, 0, 0, true, false, 1.0f, 80, 50, 60},
        {"recovery on the source without one does nothing", 11, 10, 0, 0, 0, false, false, 1.0f, 80, 50, 50},
    };
    CArmy& target = Unit(100, kEnemy);
    CArmy& source = Unit(101, CUnitKey::Make(102, CUnitKey::kEnemyMonster));
    // The source was placed last, so this changes its type and not the target's. With a stat of
    // 150 the recovery of 10 becomes 15, which takes the target from 80 to 95.
    m_lastType->stats[2] = 150; // the source's stat C
    target.SetMaxMp(100);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CConditionData record = Condition(90, 0, row.kind); // type 0: instant
        record.params[0] = row.a;
        record.params[2] = row.c;
        record.params[3] = row.d;
        record.flags = row.effectFlags;
        ASSERT_TRUE(conditiontables::Load({record}, {Type(0)}));
        // The values are set back for each row, so the expected results do not build on one
        // another.
        target.SetHp(80);
        target.SetMp(50);
        source.SetHp(50);
        ConditionRequest request;
        request.conditionId = 90;
        request.source = row.withSource ? &source : nullptr;
        request.factor = row.factor;
        SConditionHitData data;
        // An instant condition returns false even when it took effect, so the outcome is read from
        // the units. The node count below confirms that nothing stays in the list.
        EXPECT_FALSE(m_conditions->AddCondition(&target, request, row.withData ? &data : nullptr, nullptr));
        EXPECT_EQ(target.GetHp(), row.hp);
        EXPECT_EQ(target.GetMp(), row.mp);
        EXPECT_EQ(source.GetHp(), row.sourceHp);
        EXPECT_EQ(CountNodes(target), 0u);
    }
}

// Kind 12 adds its values to the totals, kind 14 subtracts them, kind 13 adds percentages of the
// unit's stats, and kind 33 lowers the last total.
TEST_F(ArmyConditionsTest, StatModifierKindsAddToTheTotalsEachFrame) {
    auto with = [](std::int16_t id, std::int8_t kind, std::initializer_list<std::uint16_t> values) {
        // Each id gets a type of its own, 110 giving 20 and 114 giving 24, so that no condition
        // displaces another and all of them run together.
        CConditionData record = Condition(id, static_cast<std::uint16_t>(20 + id - 110), kind);
        // Places the listed values in the parameters, leaving out 5 and 6: the sixth value goes to
        // params[7]. A list may hold eight values at most, one for each entry here.
        static constexpr std::uint32_t kParams[8] = {0, 1, 2, 3, 4, 7, 8, 9};
        std::uint32_t i = 0;
        for (std::uint16_t value : values) record.params[kParams[i++]] = value;
        return record;
    };
    ASSERT_TRUE(conditiontables::Load({with(110, 12, {1, 2, 3, 4, 5, 6, 7, 8}), with(111, 14, {1, 1, 1, 1, 1, 1, 1, 1}),
                                       with(112, 13, {10, 10, 10, 10, 10, 2, 0, 0}), with(113, 33, {7}),
                                       with(114, 12, {40000})},
                                      {Type(20), Type(21), Type(22), Type(23), Type(24)}));
    CArmy& unit = Unit(100, kEnemy);
    m_lastType->stats[0] = 200;
    m_lastType->stats[1] = 0; // nothing from a stat of 0
    // 10 percent of 55 is 5.5, of which 5 is added: the fraction is dropped.
    m_lastType->stats[2] = 55;
    for (std::int32_t id : {110, 111, 112, 113}) ASSERT_TRUE(Add(unit, id));
    Advance(unit, 0.0f);
    // m0: 1 - 1 + 20; m1: 2 - 1 + 0; m2: 3 - 1 + 5; m3: 4 - 1 + 0; m4: 5 - 1; m5: 6 - 1 + 2
    const std::int16_t expected[9] = {20, 1, 7, 3, 4, 7, 6, 7, -7};
    for (std::uint32_t i = 0; i < 9; ++i) EXPECT_EQ(unit.GetConditionTotal(i), expected[i]) << i;
    Advance(unit, 0.0f); // cleared by the step, added again: no growth
    EXPECT_EQ(unit.GetConditionTotal(0), 20);
    ASSERT_TRUE(Add(unit, 114));
    Advance(unit, 0.0f);
    // The parameter is unsigned and holds 40000, but the total is signed; without the clamp it
    // would turn negative.
    EXPECT_EQ(unit.GetConditionTotal(0), 32767); // saturates at 16 bits
}

// All three conditions are of type 0, so they act at once on the player records or the HP, and the
// results of Add are ignored.
TEST_F(ArmyConditionsTest, PlayerRecordAndHpCutKinds) {
    CConditionData counter = Condition(130, 0, 25);
    CConditionData growth = Condition(131, 0, 27);
    growth.params[0] = 10;
    CConditionData cut = Condition(132, 0, 28);
    ASSERT_TRUE(conditiontables::Load({counter, growth, cut}, {Type(0)}));
    CArmy& member = Unit(0, CUnitKey::Make(3, CUnitKey::kFamilyMember, 0), 100, 0);
    CArmy& enemy = Unit(100, kEnemy);
    CPlayerManager& players = *CPlayerManager::GetInstance();
    players.SetSideIndex(0, 0);
    // The counter of the player controlling the member's party slot, 9 at most.
    for (std::int32_t i = 0; i < 12; ++i) (void)Add(member, 130);
    // Twelve adds, but the counter stops at 9.
    EXPECT_EQ(players.GetConditionCounter(0), 9u);
    (void)Add(enemy, 130); // no player controls an enemy: nothing
    EXPECT_EQ(players.GetConditionCounter(1), 0u);
    // Player 0's value grows by 10 percent for a monster's condition on the player's side.
    players.SetConditionValue(0, 1000);
    (void)Add(member, 131, &enemy);
    EXPECT_EQ(players.GetConditionValue(0), 1100);
    (void)Add(member, 131, nullptr);
    (void)Add(enemy, 131, &enemy); // not the player's side
    m_env.SetConditionGrowthForbidden(true);
    (void)Add(member, 131, &enemy);
    m_env.SetConditionGrowthForbidden(false);
    // None of the three adds since the last check changed the value: one had no source, one was on
    // an enemy, and one came while growth was forbidden.
    EXPECT_EQ(players.GetConditionValue(0), 1100);
    players.SetConditionValue(0, 999000);
    (void)Add(member, 131, &enemy);
    // 999000 and 10 percent would be 1098900, so the value stops at 999999.
    EXPECT_EQ(players.GetConditionValue(0), 999999);
    // The cut takes the unit's rate of its HP; a rate past 100 empties it, never wraps.
    enemy.SetHp(80);
    enemy.SetHpCutRate(50);
    (void)Add(enemy, 132, &member);
    EXPECT_EQ(enemy.GetHp(), 40);
    enemy.SetHpCutRate(2000000000);
    (void)Add(enemy, 132, &member);
    // The rate times the 40 HP left is 80,000,000,000, far past 32 bits, yet the unit ends at 0
    // and not at some wrapped value.
    EXPECT_EQ(enemy.GetHp(), 0);
}

// The same condition is added three times, with no source, with one from the player's side, and on
// an owner that is no monster. Only the first has to wait for the clock: its 60 sixtieths are over
// after two steps of 0.5 s. The other two end in a step of 0 seconds, so time cannot be what ends
// them.
TEST_F(ArmyConditionsTest, AOneShotLinkWaitsForItsSourceAndEndsOnce) {
    CConditionData link = Condition(140, 40, 26);
    link.word2 = 60;
    link.params[0] = 50;
    ASSERT_TRUE(conditiontables::Load({link}, {Type(40)}));
    CPlayerManager::GetInstance()->SetSideIndex(0, 0);
    CArmy& monster = Unit(100, kEnemy);
    CArmy& member = Unit(0, CUnitKey::Make(3, CUnitKey::kFamilyMember, 0), 100, 0);
    ASSERT_TRUE(Add(monster, 140)); // no source: it stays until its second is over
    Advance(monster, 0.5f);
    EXPECT_TRUE(m_conditions->HasConditionId(&monster, 140));
    Advance(monster, 0.5f);
    EXPECT_FALSE(m_conditions->HasConditionId(&monster, 140));
    ASSERT_TRUE(Add(monster, 140, &member)); // from the player's side: one drop, then gone
    Advance(monster, 0.0f);
    EXPECT_FALSE(m_conditions->HasConditionId(&monster, 140));
    ASSERT_TRUE(Add(member, 140, &monster)); // the owner is no monster: ends at once
    Advance(member, 0.0f);
    EXPECT_EQ(CountNodes(member), 0u);
}

TEST_F(ArmyConditionsTest, CleansingKindsAndTheSourcesDefeat) {
    CConditionData byType = Condition(120, 0, 18);
    // For this kind the parameter is the type to remove, not a condition id.
    byType.params[0] = 30;
    CConditionData cleanseA = Condition(121, 0, 29);
    CConditionData bound = Condition(123, 32);
    bound.byte28 = 1; // goes with its source
    ASSERT_TRUE(conditiontables::Load({byType, cleanseA, Condition(122, 30), bound, Condition(124, 31), Condition(125, 33)},
                                      {Type(0), Type(30), Type(31, 0, 1), Type(32), Type(33)}));
    CArmy& unit = Unit(100, kEnemy);
    CArmy& source = Unit(101, CUnitKey::Make(102, CUnitKey::kEnemyMonster));
    ASSERT_TRUE(Add(unit, 122));
    ASSERT_TRUE(Add(unit, 124));
    ASSERT_TRUE(Add(unit, 123, &source));
    ASSERT_TRUE(Add(unit, 125, &source));
    // The cleansing conditions are instant, so Add returns false although the removal took place.
    EXPECT_FALSE(Add(unit, 120)); // removes type 30
    EXPECT_FALSE(m_conditions->HasConditionId(&unit, 122));
    EXPECT_FALSE(Add(unit, 121)); // removes cleanse flag A's type 31
    EXPECT_FALSE(m_conditions->HasConditionId(&unit, 124));
    EXPECT_NE(unit.GetFlags() & (1ull << 52), 0u);
    m_conditions->OnSourceDefeated(&source);
    EXPECT_FALSE(m_conditions->HasConditionId(&unit, 123));
    ASSERT_TRUE(m_conditions->HasConditionId(&unit, 125));
    // Condition 125 was added last and is therefore the head. Its source is set to -1, so the node
    // no longer refers to the defeated unit.
    EXPECT_EQ(m_conditions->GetListHead(100)->source, -1); // forgotten, kept
}

} // namespace
