// The action commands run through their tables on a small battle: what each leaves in
// the army, its target and the armies around it.
#include "game/battle/ai/actions/AlgActionRoutines.h"
#include "game/battle/ai/actions/AlgActionTables.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/BattleServices.h"
#include "tests/game/battle/ai/AlgFixture.h"
#include "tests/game/battle/ai/SkillPanelServices.h"

#include <array>
#include <cmath>
#include <initializer_list>

namespace {

// Command parameters give angles in whole degrees while m_facing and m_direction hold radians, so
// the expected headings are written as degrees times this factor.
constexpr float kDeg = 0.017453292f;

// Packs a command the way the handlers read it: 16-bit words, low byte first, with the code in
// word 0 and the parameters from word 1 on. Code 43 with {0, 10, 0} becomes the bytes 43, 0, 0, 0,
// 10, 0, 0, 0. Parameters left out stay 0 through the initializer of bytes. The list has to fit
// into kAlgCommandBytes, since the loop doesn't check its index.
struct SCommand {
    std::array<std::uint8_t, kAlgCommandBytes> bytes{};
    SCommand(std::uint16_t code, std::initializer_list<std::uint16_t> params) {
        bytes[0] = static_cast<std::uint8_t>(code);
        bytes[1] = static_cast<std::uint8_t>(code >> 8);
        std::uint32_t i = 1;
        for (std::uint16_t p : params) {
            bytes[2 * i] = static_cast<std::uint8_t>(p);
            bytes[2 * i + 1] = static_cast<std::uint8_t>(p >> 8);
            ++i;
        }
    }
};

// Runs the code's handler of the table; an empty slot does nothing.
void RunCode(const SAlgActionTable& table, CAlgArmy& army, std::uint16_t code, std::initializer_list<std::uint16_t> params = {}) {
    // The bytes live on this stack frame, so the pointer in the call is good just until the
    // handler returns. The code indexes the table directly and must be below kAlgActionCodes.
    const SCommand command(code, params);
    const SAlgCommandCall call = {command.bytes.data(), &army, 0};
    if (AlgActionFn fn = table.entries[code]) fn(call);
}
void Start(CAlgArmy& army, std::uint16_t code, std::initializer_list<std::uint16_t> params = {}) {
    RunCode(AlgStartActionTable, army, code, params);
}

} // namespace

// Both monster types of the base fixture point at the same m_record, so a test that changes a
// field of it changes it for the armies of both sides, including those already started.
class AlgActionsTest : public AlgTest {
protected:
    // Area 1 in place of area 0 over the whole field: the field's step test takes no
    // step into area 0.
    void UseAreaOne() {
        // The returned struct is a local copy, but its cells and areas refer to the world's own
        // tables, which is why writing through it changes the field the handlers see.
        SFieldTables field = m_world->GetFieldTables();
        // The variable named field doesn't hide the namespace here, because a name in front of ::
        // is never looked up as a variable.
        for (std::uint32_t i = 0; i < field::kCells * field::kCells; ++i) field.cells[i].bytes[0] = field.cells[i].bytes[1] = 1;
        field.areas[1].state = 0;
        field.areas[1].kind = 1;
    }
};

TEST_F(AlgActionsTest, TheTablesHoldTheirHandlersAndTheEndCodesReuseTheStartOnes) {
    std::uint32_t update = 0, end = 0;
    for (std::uint32_t c = 0; c < kAlgActionCodes; ++c) {
        update += AlgUpdateActionTable.entries[c] != nullptr ? 1 : 0;
        end += AlgEndActionTable.entries[c] != nullptr ? 1 : 0;
    }
    // The four are 64, 66, 69 and 70, checked one by one below, so an end handler added for
    // another code makes this count fail.
    EXPECT_EQ(end, 4u);
    EXPECT_EQ(AlgEndActionTable.entries[64], AlgStartActionTable.entries[10]);
    EXPECT_EQ(AlgEndActionTable.entries[69], AlgStartActionTable.entries[61]);
    EXPECT_EQ(AlgEndActionTable.entries[70], AlgStartActionTable.entries[11]);
    EXPECT_NE(AlgEndActionTable.entries[66], nullptr);
    // Codes 64, 69 and 70 have an end handler but no start handler: starting them does nothing and
    // their work happens when the action ends.
    for (std::uint32_t c : {0u, 64u, 69u, 70u}) EXPECT_EQ(AlgStartActionTable.entries[c], nullptr) << c;
    // Only-once codes have no update handler; 25's update is the circling step alone.
    for (std::uint32_t c : {3u, 12u, 15u, 16u, 23u, 37u, 38u, 51u, 66u}) EXPECT_EQ(AlgUpdateActionTable.entries[c], nullptr) << c;
    EXPECT_NE(AlgUpdateActionTable.entries[25], AlgStartActionTable.entries[25]);
    EXPECT_EQ(AlgUpdateActionTable.entries[8], AlgStartActionTable.entries[9]);
    // A lower bound, so more update handlers can be added without touching this test, unlike the
    // exact count of end handlers above.
    EXPECT_GE(update, 25u);
}

TEST_F(AlgActionsTest, FacingCommandsTurnTowardTheOrderPointOrDropTheTurnWhenClose) {
    CAlgArmy& army = Army(10, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    // Without a command or an order there is no reference point to measure the angle from, so the
    // handler must leave the turn alone.
    Start(army, 1, {90, 0});
    EXPECT_FALSE(army.HasFlag(13)); // neither command nor order
    // The order point lies straight along +z from the army, which is heading 0. Code 1 with 90
    // therefore gives exactly 90 degrees, and code 2 with 0 gives the opposite heading, pi.
    army.IssueOrderAt(5, 0, {1000.0f, 0.0f, 2000.0f, 1.0f}, 0.0f, false);
    Start(army, 1, {90, 0});
    EXPECT_TRUE(army.HasFlag(13));
    EXPECT_NEAR(army.m_facing, 90.0f * kDeg, 1e-5f);
    Start(army, 2, {0, 1});
    // Pi and -pi are the same heading, so either sign is accepted.
    EXPECT_NEAR(std::fabs(army.m_facing), 3.1415927f, 1e-5f);
    // Code 68: absolute with the p3 byte, else relative to the facing now.
    army.m_direction = 0.5f;
    Start(army, 68, {30, 0, 1});
    EXPECT_NEAR(army.m_facing, 30.0f * kDeg, 1e-5f);
    Start(army, 68, {30, 0, 0});
    // The base is m_direction, not the m_facing left by the call before: 0.5 + 0.5236 = 1.0236,
    // where adding to m_facing would give 1.0472.
    EXPECT_NEAR(army.m_facing, 0.5f + 30.0f * kDeg, 1e-5f);
}

TEST_F(AlgActionsTest, FacingTheApproachPointWithinItsToleranceClearsTheTurn) {
    CAlgArmy& target = Army(20, 0, {1000.0f, 0.0f, 3000.0f, 1.0f});
    CAlgArmy& army = Army(10, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    army.SetCommandTarget(1, 20);
    ASSERT_EQ(army.m_targetSlot, 20u);
    // The command position puts the target straight along +z, so the wanted heading is 0 and
    // m_direction alone is the error: 3 degrees lies within the tolerance of 10, while 20 degrees
    // further down does not.
    army.m_commandPosition = target.m_position;
    army.m_direction = 3.0f * kDeg;
    // A facing other than the expected one is set first, so the check below shows that the handler
    // replaced it.
    army.SetFacing(1.0f, false);
    Start(army, 43, {0, 10, 0});
    EXPECT_FALSE(army.HasFlag(13));
    // Two pi is the value m_facing holds when there is no turn. It is kept apart from 0, which is
    // a real heading, as the second half of this test shows, so the two must not be normalised
    // into each other.
    EXPECT_EQ(army.m_facing, 6.2831855f);
    army.m_direction = 20.0f * kDeg;
    Start(army, 43, {0, 10, 0});
    EXPECT_TRUE(army.HasFlag(13));
    EXPECT_NEAR(army.m_facing, 0.0f, 1e-5f);
}

TEST_F(AlgActionsTest, HoldOrdersTakeThePlaceAndClearingGivesTheOrderBack) {
    CAlgArmy& army = Army(10, 1, {1500.0f, 0.0f, 700.0f, 1.0f});
    army.m_direction = 1.25f;
    // Code 4 holds the place with the army's own position and direction, while code 24 below
    // leaves the direction at 0.
    Start(army, 4);
    EXPECT_EQ(army.m_orderKind, 7u);
    EXPECT_EQ(army.m_orderPosition.x, 1500.0f);
    EXPECT_EQ(army.m_orderDirection, 1.25f);
    // 536 in a slot field means no army. The highest slot these tests use is 535, the player's.
    EXPECT_EQ(army.m_orderTarget, 536u);
    Start(army, 24);
    EXPECT_EQ(army.m_orderKind, 9u);
    EXPECT_EQ(army.m_orderDirection, 0.0f);
    Start(army, 7);
    EXPECT_EQ(army.m_orderKind, 0u);
    // Ending the order leaves the order area at the area the army is in, not at a cleared value.
    EXPECT_EQ(army.m_orderArea, army.m_areaIndex);
}

TEST_F(AlgActionsTest, DroppingTheCommandReleasesTheTargetAndRaisesTheCancelEvent) {
    CAlgArmy& target = Army(20, 0);
    CAlgArmy& army = Army(10, 1);
    army.SetCommandTarget(1, 20);
    // The link has two halves, the army's m_targetSlot and the target's m_attackers. Dropping the
    // command must undo both, or the target would go on listing an attacker it no longer has.
    ASSERT_TRUE(target.m_attackers.Contains(10));
    // Events raised while the command was being set are wiped, so event 15 below can come from
    // code 12 alone.
    army.m_eventFlags = 0;
    Start(army, 12);
    EXPECT_TRUE(army.HasEvent(15));
    EXPECT_EQ(army.m_commandMode, 0u);
    EXPECT_EQ(army.m_targetSlot, 536u);
    EXPECT_FALSE(target.m_attackers.Contains(10));
    army.m_eventFlags = 0;
    Start(army, 12);
    EXPECT_FALSE(army.HasEvent(15)); // no command left to cancel
}

TEST_F(AlgActionsTest, WaitCommandsSetTheWaitTimer) {
    CAlgArmy& army = Army(10, 1);
    // Wait times are given in tenths of a second: 25 becomes 2.5.
    Start(army, 15, {25});
    EXPECT_FLOAT_EQ(army.m_actionWaitTimer, 2.5f);
    // Code 16 turns a distance into a walking time. A tenth of m_moveStat is the speed in units a
    // frame, at least 1, and there are 60 frames a second: 120 / (1 * 60) = 2 s here, and 480 / (4
    // * 60) = 2 s for the stat of 40 below.
    army.m_moveStat = 7; // below 10: the divisor is 1
    Start(army, 16, {120});
    EXPECT_FLOAT_EQ(army.m_actionWaitTimer, 2.0f);
    EXPECT_TRUE(army.HasFlag(13));
    army.m_moveStat = 40; // 4 units a frame
    Start(army, 16, {480});
    EXPECT_FLOAT_EQ(army.m_actionWaitTimer, 2.0f);
    Start(army, 30, {7});
    EXPECT_FLOAT_EQ(army.m_actionWaitTimer, 0.7f);
}

TEST_F(AlgActionsTest, CirclingOnTheReferencePointTakesNoStep) {
    CAlgArmy& army = Army(10, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    // The order point is the army's own position, so the distance is 0 and no heading toward it
    // exists to circle on. The handler has to drop the turn instead of using an arbitrary angle.
    army.IssueOrderAt(5, 0, army.m_position, 0.0f, false);
    army.m_spareAngleA = 2.0f;
    RunCode(AlgUpdateActionTable, army, 26, {90});
    EXPECT_FALSE(army.HasFlag(13));
    EXPECT_EQ(army.m_facing, 6.2831855f);
}

TEST_F(AlgActionsTest, TimersTagsFlagsAndWordsAreSetAndBadTimerIndicesRefused) {
    CAlgArmy& army = Army(10, 1);
    // The first parameter picks the timer and the second is its time in tenths: index 1 lands in
    // m_periodicTimers[10], and 25 becomes 2.5.
    Start(army, 50, {1, 25});
    EXPECT_FLOAT_EQ(army.m_periodicTimers[10], 2.5f);
    const float before = army.m_periodicTimers[10];
    Start(army, 50, {2, 99}); // past the two timers: nothing
    EXPECT_EQ(army.m_periodicTimers[10], before);
    Start(army, 49, {77});
    EXPECT_EQ(army.m_excludeValue, 77u);
    Start(army, 53);
    EXPECT_TRUE(army.HasFlag(29));
    Start(army, 54);
    EXPECT_FALSE(army.HasFlag(29));
    // Code 72 adds to the word instead of replacing it: 5 + 6 = 11.
    Start(army, 72, {5});
    Start(army, 72, {6});
    EXPECT_EQ(army.m_actionWord, 11u);
    Start(army, 46, {3});
    // Code 46 stores its parameter as it is, 3 becoming 3.0, unlike the tenths of codes 15, 30 and
    // 50.
    EXPECT_EQ(army.m_actionTimerA, 3.0f);
    // Code 66 holds flag 38 while its action runs.
    Start(army, 66);
    EXPECT_TRUE(army.HasFlag(38));
    RunCode(AlgEndActionTable, army, 66);
    EXPECT_FALSE(army.HasFlag(38));
    // Code 36 asks the hold input only when the record's byte 22 allows it.
    Start(army, 36);
    EXPECT_FALSE(army.HasFlag(16));
    // The handler reads the record when it runs, so a change made after the army was started takes
    // effect on the next call.
    m_record.flag22 = 1;
    Start(army, 36);
    EXPECT_TRUE(army.HasFlag(16));
    EXPECT_NE(army.m_inputButtons & (1ull << 35), 0u);
}

TEST_F(AlgActionsTest, EventsGoToAlliesWithTheSameLeaderTargetAndOnceEvenForACountOfZero) {
    Army(30, 0, {1000.0f, 0.0f, 3000.0f, 1.0f});
    CAlgArmy& sender = Army(10, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    CAlgArmy& first = Army(11, 1, {1100.0f, 0.0f, 1000.0f, 1.0f});
    CAlgArmy& second = Army(12, 1, {1200.0f, 0.0f, 1000.0f, 1.0f});
    CAlgArmy& far = Army(13, 1, {9000.0f, 0.0f, 9000.0f, 1.0f});
    Start(sender, 19, {1}); // the sender has no target: nobody hears
    for (CAlgArmy* a : {&sender, &first, &second, &far}) EXPECT_FALSE(a->HasEvent(10));
    // All four now share the target 30, so they differ just in distance and in who sends.
    for (CAlgArmy* a : {&sender, &first, &second, &far}) a->SetCommandTarget(1, 30);
    // The side-list variant skips the sender; p1 = 0 still raises on the first.
    Start(sender, 57, {0});
    EXPECT_FALSE(sender.HasEvent(10));
    // Which of the three hears it depends on the order of the side's list, so the test counts the
    // listeners instead of naming one. Even the far army may be the one.
    const std::uint32_t heard = (first.HasEvent(10) ? 1u : 0u) + (second.HasEvent(10) ? 1u : 0u) + (far.HasEvent(10) ? 1u : 0u);
    EXPECT_EQ(heard, 1u);
    // The flags are cleared again so that the checks after code 22 see nothing left over from code
    // 57.
    for (CAlgArmy* a : {&sender, &first, &second, &far}) a->m_eventFlags = 0;
    // Within 500: the sender may hear itself, the far one never.
    Start(sender, 22, {10});
    EXPECT_TRUE(first.HasEvent(11));
    EXPECT_TRUE(second.HasEvent(11));
    EXPECT_FALSE(far.HasEvent(11));
    // Besides the event bit, the listener stores the sender's slot. Entry 5 goes with event 11
    // here, and code 23 in the next test reads such an entry to find whom to answer.
    EXPECT_EQ(first.m_eventSources[5], 10u);
}

TEST_F(AlgActionsTest, TakingAnEventSourceLinksAndTargetsItAndRefusesSourcesPastTheList) {
    Army(20, 0, {1200.0f, 0.0f, 1000.0f, 1.0f});
    CAlgArmy& army = Army(10, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    // Code 23 takes the index of a source entry as its first parameter. Index 9 is refused before
    // anything is written, so the target is still 536; index 1 then finds slot 20.
    army.m_eventSources[1] = 20;
    Start(army, 23, {9, 0});
    EXPECT_EQ(army.m_targetSlot, 536u);
    Start(army, 23, {1, 0});
    EXPECT_EQ(army.m_responseSlot, 20u);
    EXPECT_EQ(army.m_targetSlot, 20u);
    EXPECT_EQ(army.m_commandMode, 1u); // the other side
}

TEST_F(AlgActionsTest, PullingTheGroupKeepsTheLeadersThinkContextAndClearsTheMembersFlag) {
    CAlgArmy& leader = Army(10, 1);
    CAlgArmy& a = Army(11, 1);
    CAlgArmy& b = Army(12, 1);
    CAlgGroup* group = m_ai->FindFreeGroup();
    ASSERT_NE(group, nullptr);
    group->Form(10, 0, -1);
    ASSERT_TRUE(group->AddMember(11));
    ASSERT_TRUE(group->AddMember(12));
    // Membership is stored twice, as the member list in the group and as the group index in each
    // army. Handlers go from the army to the group by the index, so the test fills in both.
    leader.m_groupIndex = a.m_groupIndex = b.m_groupIndex = group->GetIndex();
    leader.MarkFlag(25);
    CAlgThinker& thinker = m_ai->GetThinker();
    // The thinker belongs to the manager and not to one army, so work done for the members can
    // pass through the same object. Its army and matched events must be back in place afterwards,
    // or the rest of the leader's think would go on with a member's data. 0x44 is just a value
    // that is easy to recognise.
    thinker.m_army = &leader;
    thinker.m_matchedEvents = 0x44u;
    Start(leader, 51);
    EXPECT_EQ(thinker.m_army, &leader);
    EXPECT_EQ(thinker.m_matchedEvents, 0x44u);
    EXPECT_FALSE(a.HasFlag(27));
    EXPECT_FALSE(b.HasFlag(27));
}

TEST_F(AlgActionsTest, TaggingTheKindNearbyTagsTheArmyItselfAndLinksTheOthers) {
    CAlgArmy& army = Army(10, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    CAlgArmy& near = Army(11, 1, {1100.0f, 0.0f, 1000.0f, 1.0f});
    CAlgArmy& far = Army(12, 1, {5000.0f, 0.0f, 5000.0f, 1.0f});
    Start(army, 65, {9, 5});
    EXPECT_EQ(army.m_excludeValue, 9u);
    EXPECT_EQ(near.m_excludeValue, 9u);
    // The army in reach, 100 away, also gets the slot of the one that tagged it; the far army,
    // about 5657 away, keeps its tag of 0.
    EXPECT_EQ(near.m_responseSlot, 10u);
    EXPECT_EQ(far.m_excludeValue, 0u);
}

TEST_F(AlgActionsTest, SummoningQueuesTheMappedKindOnlyForMonstersOfTheTable) {
    CAlgArmy& army = Army(10, 1);
    Start(army, 40, {3}); // monster 20 is not in the table
    EXPECT_EQ(m_world->GetSummonRequestCount(), 0);
    const CUnitKey six = CUnitKey::Make(6, CUnitKey::kEnemyMonster);
    // Army() places just the two kinds of the fixture, so a unit of this third kind needs its own
    // type, with the record attached, and is placed and started by hand.
    AddType(six, 100).algo = &m_record;
    Place(14, six, 1);
    m_ai->GetArmy(14)->Start(14);
    Start(*m_ai->GetArmy(14), 40, {3});
    // The parameter is the number of requests: 3 queues three, and the refused call before it
    // added none.
    EXPECT_EQ(m_world->GetSummonRequestCount(), 3);
}

TEST_F(AlgActionsTest, AcquiringTakesAnEnemyNearTheOrderPointAndSupportTheMostHurtAlly) {
    m_record.distance1 = 20; // keep range 2000
    LoadParameterWordsForTest({{{60, 2}, 800}, {{60, 101}, 100}, {{60, 135}, 1500}}); // word 101: no crowding cut
    CAlgArmy& army = Army(10, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    // Both enemies are within the keep range of 2000, at 500 and 1900, so it is the distance from
    // the order point that rules out the second.
    Army(20, 0, {1500.0f, 0.0f, 1000.0f, 1.0f});
    Army(21, 0, {2900.0f, 0.0f, 1000.0f, 1.0f}); // in range, far from the order point
    army.IssueOrderAt(5, 0, army.m_position, 0.0f, false);
    Start(army, 29);
    EXPECT_EQ(army.m_targetSlot, 20u);
    EXPECT_EQ(army.m_commandMode, 1u);

    m_record.thresholdB = 80; // byte 26: allies at 80 % or below
    // The second group stands 4000 away along z, outside the keep range of the first, so the two
    // halves don't disturb each other.
    CAlgArmy& healer = Army(30, 1, {1000.0f, 0.0f, 5000.0f, 1.0f});
    Army(31, 1, {1200.0f, 0.0f, 5000.0f, 1.0f});
    Army(32, 1, {1300.0f, 0.0f, 5000.0f, 1.0f});
    m_world->GetArmy(31).SetHp(70);
    // Both allies are under the limit of 80 %. The one at 40 is chosen although it is farther from
    // the healer, 300 against 200, so the hurt outweighs the distance.
    m_world->GetArmy(32).SetHp(40);
    Start(healer, 45);
    EXPECT_EQ(healer.m_targetSlot, 32u);
    // Command mode 2 goes with a target on the army's own side, mode 1 above with an enemy.
    EXPECT_EQ(healer.m_commandMode, 2u);
}

TEST_F(AlgActionsTest, DirectionCodesWalkTheRingAndTurnsStartAtTwentyDegrees) {
    // The ring runs from 89 to 96 and wraps at both ends; true steps back, false steps on. Codes
    // 87 and 88 lie outside it but have fixed places: 87 steps back to 90 as 91 would, and 88
    // steps on to 94 as 93 would. Another code, such as 12, starts the ring at 89.
    EXPECT_EQ(algact::RotateDirectionCode(96, false), 89u);
    EXPECT_EQ(algact::RotateDirectionCode(89, true), 96u);
    EXPECT_EQ(algact::RotateDirectionCode(92, false), 93u);
    EXPECT_EQ(algact::RotateDirectionCode(87, true), 90u);
    EXPECT_EQ(algact::RotateDirectionCode(88, false), 94u);
    EXPECT_EQ(algact::RotateDirectionCode(12, false), 89u);
    CAlgArmy& army = Army(10, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    CAlgArmy& other = Army(11, 1, {1000.0f, 0.0f, 2000.0f, 1.0f});
    // The other unit is at heading 0, so this is exactly 20 degrees off, and the limit itself
    // still turns. The -0.33 below is about 18.9 degrees and drops the turn the first call
    // started.
    army.m_direction = -0.34906584f;
    algact::TurnTowardUnit(army, other);
    EXPECT_TRUE(army.HasFlag(13));
    army.m_direction = -0.33f;
    algact::TurnTowardUnit(army, other);
    EXPECT_FALSE(army.HasFlag(13));
}

TEST_F(AlgActionsTest, AdvanceKeepsOnlyTheBestTierOfBaseAreas) {
    // Areas 1..3 are base areas; an enemy commander stands in area 4, next to area 1,
    // and area 3 is farther than that commander.
    SFieldTables field = m_world->GetFieldTables();
    for (std::uint32_t a = 1; a <= 4; ++a) {
        field.areas[a].kind = a == 4 ? 2 : 1;
        field.areas[a].centre = {1000.0f * static_cast<float>(a), 0.0f, 500.0f, 1.0f};
    }
    // This one link rules out area 1, although at a cost of 100 it is the cheapest. Area 3 falls
    // out because its cost of 900 is above the 300 to the commander's area, which leaves area 2 at
    // 200.
    field.areas[1].links[0].neighbour = 4;
    CAlgArmy& army = Army(10, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    // The costs below are written into the row for area 0, so they apply only while the army
    // stands there.
    ASSERT_EQ(army.m_areaIndex, 0u);
    const std::uint16_t costs[5] = {65535, 100, 200, 900, 300}; // its own area is no goal
    for (std::uint32_t a = 0; a <= 4; ++a) field.areas[0].snapshotCosts[0][a] = costs[a];
    CAlgArmy& enemy = Army(20, 0);
    // The area is set by hand, since the field's cells were not changed to place the unit in area
    // 4. Registering slot 20 as a key unit of side 0 makes it count as a commander.
    enemy.m_areaIndex = 4;
    ASSERT_TRUE(m_world->GetSide(0)->AddKeyUnit(20));
    // The command is repeated so that a choice which sometimes falls on a worse area would show
    // up. The order kind is reset so that each round has to write it again.
    for (int round = 0; round < 8; ++round) {
        army.m_orderKind = 0;
        Start(army, 37);
        EXPECT_EQ(army.m_orderKind, 10u);
        EXPECT_EQ(army.m_orderArea, 2u); // free, clear and not farther than the commander
    }
}

TEST_F(AlgActionsTest, FollowersOnlyFollowTheFormationAndSteeringNeedsACommandOrOrder) {
    CAlgArmy& leader = Army(10, 1);
    CAlgArmy& follower = Army(11, 1, {1300.0f, 0.0f, 1000.0f, 1.0f});
    CAlgGroup* group = m_ai->FindFreeGroup();
    ASSERT_NE(group, nullptr);
    group->Form(10, 0, -1);
    ASSERT_TRUE(group->AddMember(11));
    leader.m_groupIndex = follower.m_groupIndex = group->GetIndex();
    leader.MarkFlag(25);
    // The follower has an order of its own to a distant point, yet codes 8 and 56 must pass it
    // over: flag 26 is set for following and no turn toward the point is made.
    follower.IssueOrderAt(5, 0, {5000.0f, 0.0f, 5000.0f, 1.0f}, 0.0f, false);
    Start(follower, 8, {100});
    EXPECT_TRUE(follower.HasFlag(26));
    EXPECT_FALSE(follower.HasFlag(13));
    follower.ClearFlag(26);
    Start(follower, 56, {5, 0, 0});
    EXPECT_TRUE(follower.HasFlag(26));

    CAlgArmy& lone = Army(20, 1);
    Start(lone, 52, {1000, 2}); // neither command nor order: nothing is written
    EXPECT_EQ(lone.m_requests[4], 0);
    EXPECT_FALSE(lone.HasFlag(13));
    lone.IssueOrderAt(5, 0, {1000.0f, 0.0f, 3000.0f, 1.0f}, 0.0f, false);
    // A value other than 0 shows that standing writes the angle and does not just leave it as it
    // was.
    lone.m_spareAngleB = 1.0f;
    Start(lone, 52, {1000, 2}); // stand
    EXPECT_EQ(lone.m_requests[4], 1);
    EXPECT_EQ(lone.m_spareAngleB, 0.0f);
    EXPECT_EQ(lone.m_facing, 6.2831855f);
    // Exactly two bits are expected: the button and the same button 31 bits higher. The prepared
    // skill further down presses its own button in the same paired way.
    EXPECT_EQ(lone.m_inputButtons, (1ull << 2) | (1ull << 33));
    // The update keeps steering while the request byte lasts, and drops it after.
    RunCode(AlgUpdateActionTable, lone, 52);
    EXPECT_TRUE(lone.HasFlag(14));
    // Clearing the byte by hand plays the part of the request running out.
    lone.m_requests[4] = 0;
    RunCode(AlgUpdateActionTable, lone, 52);
    EXPECT_FALSE(lone.HasFlag(13));
}

TEST_F(AlgActionsTest, ADistanceBandWithTheInnerBoundOutsideTheOuterNeverStands) {
    Army(30, 0, {1000.0f, 0.0f, 1400.0f, 1.0f});
    CAlgArmy& army = Army(10, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    army.SetCommandTarget(1, 30);
    army.m_commandPosition = {1000.0f, 0.0f, 1400.0f, 1.0f};
    // The second parameter is the inner bound and the third the outer. At 400 the army is past an
    // inner bound of 300 and an outer of 200, so it closes in. With {500, 200} it is both inside
    // the inner bound and beyond the outer, and the inner one wins, so it backs off. Standing
    // needs the distance to lie between the two.
    Start(army, 60, {0, 300, 200}); // 400 away: beyond both bounds, toward the target
    EXPECT_NEAR(army.m_spareAngleB, 0.0f, 1e-5f);
    Start(army, 60, {0, 500, 200}); // inside p2: away from it
    EXPECT_NEAR(std::fabs(army.m_spareAngleB), 3.1415927f, 1e-5f);
    Start(army, 60, {0, 300, 500}); // between the bounds: stand
    EXPECT_EQ(army.m_spareAngleB, 0.0f);
    EXPECT_EQ(army.m_facing, 6.2831855f);
}

TEST_F(AlgActionsTest, LeavingStopsAtAnOrderPlaceOffTheBaseAreasOrWhenNoEnemyIsNear) {
    CAlgArmy& army = Army(10, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    Army(20, 0, {1200.0f, 0.0f, 1000.0f, 1.0f});
    army.IssueOrderAt(5, 0, {9000.0f, 0.0f, 9000.0f, 1.0f}, 0.0f, false);
    // The parameter counts hundreds of units. The enemy is 200 away, so 5 (500) finds it and 1
    // (100) does not.
    Start(army, 39, {5}); // an enemy within 500
    EXPECT_FALSE(army.HasFlag(21));
    Start(army, 39, {1}); // none within 100
    EXPECT_TRUE(army.HasFlag(21));
    army.ClearFlag(21);
    SFieldTables field = m_world->GetFieldTables();
    field.areas[5].kind = 2;
    // The enemy is still within 500 here, so flag 21 can only come from the order's area, which is
    // of kind 2 and no base area.
    army.IssueOrderAt(5, 5, army.m_position, 0.0f, false);
    Start(army, 39, {5});
    EXPECT_TRUE(army.HasFlag(21));
}

TEST_F(AlgActionsTest, ThePlacementPointLiesOnTheWayBackFromTheTargetOrWhereTheArmyStands) {
    CAlgArmy& army = Army(10, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    Start(army, 67, {300});
    EXPECT_EQ(m_world->GetArmy(10).GetPlacementPoint().x, 1000.0f); // no target
    Army(30, 0, {1000.0f, 0.0f, 3000.0f, 1.0f});
    army.SetCommandTarget(1, 30);
    // The distance is measured from the target back toward the army: 3000 - 300 = 2700 on z, not
    // 300 from the army.
    Start(army, 67, {300});
    const Vector4& p = m_world->GetArmy(10).GetPlacementPoint();
    EXPECT_NEAR(p.x, 1000.0f, 1e-2f);
    EXPECT_NEAR(p.z, 2700.0f, 1e-2f);
    EXPECT_EQ(p.w, 1.0f);
    // AI kind 111 stands at one of two fixed points.
    m_record.program = 111;
    army.MarkFlag(30);
    Start(army, 63);
    EXPECT_EQ(m_world->GetArmy(10).GetPlacementPoint().x, 42000.0f);
}

TEST_F(AlgActionsTest, ReactionsWaitWithoutRunningCloseInAtOnceAndEndWithoutThreats) {
    UseAreaOne();
    LoadParameterWordsForTest({{{60, 117}, 30}, {{60, 115}, 20}, {{60, 194}, 3}, {{60, 33}, 200}});
    Army(20, 0, {1000.0f, 0.0f, 2000.0f, 1.0f});
    CAlgArmy& army = Army(10, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    army.m_eventSources[0] = 20;
    army.m_alertKind = 4;
    Start(army, 42, {0});
    // The wait depends on the alert kind: kind 4 gets 3.0 s and kind 3 below 2.0 s, matching the
    // 30 and 20 loaded as words 117 and 115 in tenths.
    EXPECT_FLOAT_EQ(army.m_reactionTimer, 3.0f);
    EXPECT_EQ(army.m_threatFlags[2], 1);
    EXPECT_EQ(army.m_reactionSlot, 20u);
    // Starting the reaction uses up the alert, and -1 means none is left, so the same alert can't
    // start a second reaction.
    EXPECT_EQ(army.m_alertKind, -1);
    EXPECT_FALSE(army.HasFlag(13)); // waits without running

    CAlgArmy& other = Army(11, 1, {3000.0f, 0.0f, 1000.0f, 1.0f});
    other.m_eventSources[0] = 20;
    other.m_alertKind = 3;
    Start(other, 42, {0});
    EXPECT_FLOAT_EQ(other.m_reactionTimer, 2.0f);
    // Straight at the source from its side of the army, 350 out (d + 150).
    EXPECT_NEAR(alg::HorizontalDistance(other.m_reactionPosition, {1000.0f, 0.0f, 2000.0f, 1.0f}), 350.0f, 0.5f);
    EXPECT_TRUE(other.HasFlag(13)); // ran at once: a move toward the point

    CAlgArmy& idle = Army(12, 1, {5000.0f, 0.0f, 5000.0f, 1.0f});
    idle.m_reactionTimer = 5.0f;
    // Two calls without threat points leave the timer as it is, so a short gap in the threats
    // doesn't end a reaction.
    for (int i = 0; i < 2; ++i) RunCode(AlgUpdateActionTable, idle, 42);
    EXPECT_EQ(idle.m_reactionTimer, 5.0f);
    RunCode(AlgUpdateActionTable, idle, 42);
    EXPECT_EQ(idle.m_reactionTimer, 0.0f); // the third call without threat points ends it
}

TEST_F(AlgActionsTest, FallingBackWithNoCandidateAndNoFlagSevenChangesNothing) {
    CAlgArmy& target = Army(20, 0, {1000.0f, 0.0f, 2000.0f, 1.0f});
    CAlgArmy& army = Army(10, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    army.SetCommandTarget(1, 20);
    Start(army, 38);
    // The command must survive a failed search: giving up the target before a place to fall back
    // to is found would leave the army with neither.
    EXPECT_EQ(army.m_orderKind, 0u);
    EXPECT_EQ(army.m_targetSlot, 20u);
    EXPECT_FALSE(army.HasFlag(24));
    // With flag 7 it falls back on its own area and drops the command.
    m_world->GetArmy(10).SetFlags(1ull << 7);
    Start(army, 38);
    EXPECT_EQ(army.m_orderKind, 11u);
    EXPECT_EQ(army.m_orderArea, 0u);
    EXPECT_TRUE(army.HasFlag(24));
    EXPECT_EQ(army.m_targetSlot, 536u);
    EXPECT_FALSE(target.m_attackers.Contains(10));
}

TEST_F(AlgActionsTest, NearbyTargetsAreChosenInTheConeAndThePlayersUnitWhenInRange) {
    m_record.distance1 = 20;
    m_record.time1 = 18; // a cone of 90 degrees
    LoadParameterWordsForTest({{{60, 101}, 100}, {{60, 80}, 100}, {{60, 96}, 99}, {{60, 51}, 10}});
    CAlgArmy& army = Army(10, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    Army(20, 0, {1000.0f, 0.0f, 1500.0f, 1.0f}); // ahead
    // At 400 this enemy is nearer than the one ahead at 500, so choosing slot 20 shows that the
    // cone comes before the distance.
    Army(21, 0, {1000.0f, 0.0f, 600.0f, 1.0f});  // behind, nearer
    army.m_direction = 0.0f;
    Start(army, 10);
    EXPECT_EQ(army.m_targetSlot, 20u);
    army.ReleaseTarget();
    Start(army, 11); // party units only: none here
    EXPECT_EQ(army.m_targetSlot, 536u);
    // The player's unit (slot 535) within p1 percent of the keep range is taken.
    Army(535, 0, {1800.0f, 0.0f, 1000.0f, 1.0f});
    Start(army, 61, {50});
    EXPECT_EQ(army.m_targetSlot, 535u);
    army.ReleaseTarget();
    Start(army, 61, {10}); // out of range: the nearby choice instead
    EXPECT_EQ(army.m_targetSlot, 20u);
}

TEST_F(AlgActionsTest, APreparedSkillIsUsedFromItsRowAndOneThatCannotBePaidStopsTheSearch) {
    SkillPanel panel;
    // The services keep a pointer to a panel on this stack frame, so it has to be taken out again
    // before the test returns. The checks after this point are EXPECT and not ASSERT, since an
    // ASSERT that fails would return early and skip that.
    SetBattleServices(&panel);
    Army(20, 0, {1000.0f, 0.0f, 2000.0f, 1.0f});
    CAlgArmy& army = Army(10, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    army.SetCommandTarget(1, 20);
    army.m_eventSources[0] = 20;
    army.m_alertKind = 3;
    // Bit 1 of m_checksDone says the check has been made and the same bit of m_checkResults holds
    // its answer, so both are needed for a result of yes.
    army.m_checksDone |= 2u; // committed, as this think's check found it
    army.m_checkResults |= 2u;
    Start(army, 42, {0, 1, 43});
    EXPECT_EQ(army.m_skillId, 43);
    const std::uint64_t b = 0x100;
    // Skill 43 is on row 3 of the panel, and its use presses bit 8 together with bit 39.
    EXPECT_EQ(army.m_inputButtons, b + (b << 31));
    EXPECT_EQ(army.m_requests[6], 1);
    EXPECT_EQ(army.m_reactionSlot, 20u);
    EXPECT_EQ(army.m_alertKind, -1);
    // Skill 41 on rows 1 and 2: row 1 cannot pay, so row 2 is never tried and the
    // reaction goes on as its kind says.
    army.m_skillId = -1;
    army.m_requests[6] = 0;
    army.m_alertKind = 3;
    panel.asked = 0;
    Start(army, 42, {0, 1, 41});
    // One question asked proves that the search stopped at row 1, since trying row 2 would have
    // asked about the same skill again.
    EXPECT_EQ(panel.asked, 1);
    EXPECT_EQ(army.m_skillId, -1);
    EXPECT_EQ(army.m_requests[6], 0);
    SetBattleServices(nullptr);
}

TEST_F(AlgActionsTest, AnApproachThatFindsNoWayGivesTheTargetUpAfterItsTime) {
    LoadParameterWordsForTest({{{60, 132}, 10}, {{60, 133}, 20}, {{60, 110}, 50}, {{60, 134}, 100}});
    // East of x 5000 lies area 9, which no link joins to area 0.
    SFieldTables field = m_world->GetFieldTables();
    // Cells are 500 units wide, so column 10 begins at x 5000 and the target at 5500 lies inside
    // the cut-off part.
    for (std::uint32_t column = 10; column < field::kCells; ++column) {
        for (std::uint32_t row = 0; row < field::kCells; ++row) {
            field.cells[FieldRecordIndex(column, row)].bytes[0] = 9;
            field.cells[FieldRecordIndex(column, row)].bytes[1] = 9;
        }
    }
    field.areas[9].state = 0;
    field.areas[9].kind = 1;
    Army(30, 0, {5500.0f, 0.0f, 1000.0f, 1.0f});
    CAlgArmy& army = Army(10, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    army.SetCommandTarget(1, 30);
    ASSERT_EQ(army.m_targetSlot, 30u);
    army.m_commandPosition = {5500.0f, 0.0f, 1000.0f, 1.0f};
    RunCode(AlgUpdateActionTable, army, 14, {0, 0});
    // Each failed approach adds 1.0 here. The second call brings the time to 2.0, the target is
    // let go and excluded so that it isn't simply taken again, and the timer goes back to 0 for
    // the next one.
    EXPECT_FLOAT_EQ(army.m_actionTimerC, 1.0f);
    EXPECT_EQ(army.m_targetSlot, 30u);
    RunCode(AlgUpdateActionTable, army, 14, {0, 0});
    EXPECT_EQ(army.m_targetSlot, 536u);
    EXPECT_EQ(army.m_commandMode, 0u);
    EXPECT_TRUE(army.IsExcluded(30));
    EXPECT_EQ(army.m_actionTimerC, 0.0f);
}

TEST_F(AlgActionsTest, LeavingADangerZoneTimesTheWalkAtOneUnitAFrameAtLeast) {
    UseAreaOne();
    LoadParameterWordsForTest({{{60, 119}, 5}, {{60, 194}, 100}});
    CAlgArmy& army = Army(10, 1, {3000.0f, 0.0f, 3000.0f, 1.0f});
    // Without the lower limit of one unit a frame, 0.4 units a frame would stretch the 600 units
    // from 10 s to 25 s.
    army.m_moveStat = 4; // below 10: one unit a frame
    army.m_dangerPosition = {3000.0f, 0.0f, 2000.0f, 1.0f};
    army.m_dangerRadius = 600.0f;
    army.m_alertKind = 6;
    Start(army, 42, {0});
    EXPECT_NEAR(army.m_reactionPosition.z, 3600.0f, 1e-2f); // straight away from the danger
    EXPECT_FLOAT_EQ(army.m_reactionTimer, 10.0f);            // 600 units at 60 a second
    EXPECT_EQ(army.m_alertKind, -1);
    // A danger zone has a place but no unit behind it, so the reaction names no slot.
    EXPECT_EQ(army.m_reactionSlot, 536u);
}

TEST_F(AlgActionsTest, EveryCodeOfEveryTableTakesExtremeParametersOnABusyBattle) {
    Army(30, 0, {1000.0f, 0.0f, 1600.0f, 1.0f});
    Army(31, 0, {63990.0f, 0.0f, 10.0f, 1.0f});
    CAlgArmy& army = Army(10, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    CAlgArmy& mate = Army(11, 1, {1100.0f, 0.0f, 1000.0f, 1.0f});
    CAlgGroup* group = m_ai->FindFreeGroup();
    ASSERT_NE(group, nullptr);
    group->Form(10, 1, -1);
    ASSERT_TRUE(group->AddMember(11));
    army.m_groupIndex = mate.m_groupIndex = group->GetIndex();
    army.MarkFlag(25);
    const std::initializer_list<std::uint16_t> params[] = {{0, 0, 0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
                                                           {1, 9, 0xFFFF, 1, 0}, {9, 1, 40, 0, 1}};
    for (const SAlgActionTable* table : {&AlgStartActionTable, &AlgUpdateActionTable, &AlgEndActionTable}) {
        for (std::uint16_t code = 0; code < kAlgActionCodes; ++code) {
            for (const auto& p : params) {
                // Handlers may drop the target, move the command or use up the alert, so these are
                // set anew before every call. Other state carries over from code to code, which
                // adds to the mix of situations.
                army.SetCommandTarget(1, 30);
                army.m_commandPosition = {1000.0f, 0.0f, 1600.0f, 1.0f};
                // Runs through the alert kinds from -1, none, up to 8 as the code rises.
                army.m_alertKind = static_cast<std::int32_t>(code % 10) - 1;
                army.m_eventSources[0] = 30;
                army.m_dangerRadius = 500.0f;
                RunCode(*table, army, code, p);
                EXPECT_TRUE(std::isfinite(army.m_spareAngleA)) << code;
                // A handler that sets the manager's move context has to clear it before it
                // returns, on its early exits too, or the next army's move would work with a stale
                // one.
                EXPECT_EQ(m_ai->m_moveContext, nullptr) << code;
            }
        }
    }
}

TEST_F(AlgActionsTest, TurningTowardTheTargetsLeadAimsWhereItWillBe) {
    CAlgArmy& target = Army(30, 0, {2000.0f, 0.0f, 1000.0f, 1.0f});
    target.m_direction = 0.0f; // heading +z
    target.m_moveStat = 50;    // 5 units a frame: 300 a second
    CAlgArmy& army = Army(10, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    Start(army, 32, {10, 0, 0}); // no target: nothing
    EXPECT_FALSE(army.HasFlag(13));
    army.SetCommandTarget(1, 30);
    Start(army, 32, {10, 0, 0}); // one second ahead: (2000, 1300)
    // Headings are measured from +z toward +x, so atan2 takes x first: 1000 across and 300 ahead
    // is about 73 degrees. Code 33 faces the opposite way.
    EXPECT_NEAR(army.m_facing, std::atan2(1000.0f, 300.0f), 1e-5f);
    Start(army, 33, {10, 0, 0});
    EXPECT_NEAR(army.m_facing, std::atan2(1000.0f, 300.0f) - 3.1415927f, 1e-5f);
    // The flank circle runs only under the leader's attack command.
    CAlgArmy& idle = Army(11, 1);
    Start(idle, 27, {30});
    EXPECT_FALSE(idle.HasFlag(13));
}

TEST_F(AlgActionsTest, SevenOfTheKindInRangeMergeIntoOneAndSixDoNot) {
    CAlgArmy& army = Army(10, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    // With the army itself these are already seven, yet nothing merges: the seven needed are
    // counted without the army that gives the command. Slot 17 below is the seventh other one.
    for (std::uint32_t i = 0; i < 6; ++i) Army(11 + i, 1, {1000.0f + 50.0f * static_cast<float>(i), 0.0f, 1100.0f, 1.0f});
    Start(army, 62, {5});
    EXPECT_EQ(m_world->GetSummonRequestCount(), 0);
    Army(17, 1, {1000.0f, 0.0f, 900.0f, 1.0f});
    Start(army, 62, {5});
    ASSERT_EQ(m_world->GetSummonRequestCount(), 1);
    // All eight units get bit 12, the commanding one included, although a single summon request
    // replaces them.
    for (std::uint32_t s = 10; s <= 17; ++s) EXPECT_NE(m_world->GetArmy(s).GetFlags() & (1ull << 12), 0u) << s;
}

TEST_F(AlgActionsTest, OrdersGoToTheCheapestCommanderAndPartyOrdersOnlyFromSideOne) {
    SFieldTables field = m_world->GetFieldTables();
    for (std::uint32_t a = 1; a <= 2; ++a) field.areas[a].kind = 1;
    // The costs are from area 0, where the army stands: 400 to area 1 and 300 to area 2. Slot 21
    // wins by the lower cost although slot 20 was registered first.
    field.areas[0].snapshotCosts[0][1] = 400;
    field.areas[0].snapshotCosts[0][2] = 300;
    CAlgArmy& army = Army(10, 1);
    CAlgArmy& farCommander = Army(20, 0);
    CAlgArmy& nearCommander = Army(21, 0);
    farCommander.m_areaIndex = 1;
    nearCommander.m_areaIndex = 2;
    ASSERT_TRUE(m_world->GetSide(0)->AddKeyUnit(20));
    ASSERT_TRUE(m_world->GetSide(0)->AddKeyUnit(21));
    Start(army, 3);
    EXPECT_EQ(army.m_orderKind, 1u);
    EXPECT_EQ(army.m_orderTarget, 21u);
    EXPECT_EQ(army.m_orderArea, 2u);
    // Code 55 gives side 0 nothing; side 1 goes for the cheapest party unit.
    m_world->SetPartyUnitSlot(0, 20);
    m_world->SetPartyUnitSlot(1, 21);
    CAlgArmy& friendly = Army(12, 0);
    Start(friendly, 55);
    EXPECT_EQ(friendly.m_orderKind, 0u);
    // The order from code 3 already names slot 21, so it is ended first; otherwise the check below
    // would pass without code 55 doing anything.
    army.EndOrder();
    Start(army, 55);
    EXPECT_EQ(army.m_orderTarget, 21u);
}
