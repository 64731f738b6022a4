// The army AI's record: its reset and start, the admission of attackers, the leader
// chain, the hand-over at a stop, events, cooldowns and the input mask.
#include "game/battle/ai/manager/AlgServices.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "tests/game/battle/ai/AlgFixture.h"
#include "tests/game/battle/ai/navigation/BoxZones.h"
#include "tests/game/battle/ai/SkillPanelServices.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr std::uint64_t AlgBit(std::uint32_t n) { return 1ull << n; }

} // namespace

using AlgArmyTest = AlgTest;

TEST_F(AlgArmyTest, AResetGivesTheRandomisedTimersAPhaseAndTheOthersTheirPeriod) {
    for (std::uint32_t round = 0; round < 20; ++round) {
        CAlgArmy& army = *m_ai->GetArmy(round);
        army.Reset(round);
        EXPECT_EQ(army.m_periodicTimers[0], 3.0f);
        EXPECT_EQ(army.m_periodicTimers[2], 10.0f);
        EXPECT_EQ(army.m_periodicTimers[4], 30.0f);
        for (std::uint32_t i : {6u, 9u, 10u}) EXPECT_EQ(army.m_periodicTimers[i], 0.0f) << i;
        const float periods[] = {3.0f, 10.0f, 30.0f, 10.0f, 10.0f};
        const std::uint32_t timers[] = {1, 3, 5, 7, 8};
        for (std::uint32_t k = 0; k < 5; ++k) {
            EXPECT_GE(army.m_periodicTimers[timers[k]], 0.5f * periods[k]) << timers[k];
            EXPECT_LT(army.m_periodicTimers[timers[k]], 1.5f * periods[k]) << timers[k];
        }
        EXPECT_EQ(army.GetFlags(), 0u);
        EXPECT_EQ(army.m_facing, 6.2831855f);
        EXPECT_EQ(army.m_algoId, 0xFFFFFFFFu);
        EXPECT_EQ(army.m_closestOrderDistance, 3.4028235e38f);
    }
}

TEST_F(AlgArmyTest, AStartOnAMissingOrBlockedUnitLeavesTheAiOff) {
    CAlgArmy& none = *m_ai->GetArmy(40);
    none.Start(40); // nobody placed
    EXPECT_FALSE(none.IsRunning());
    Place(41, kFoe, 1).SetFlags(1ull | 2ull); // active, blocked by bit 1
    m_ai->GetArmy(41)->Start(41);
    EXPECT_FALSE(m_ai->GetArmy(41)->IsRunning());
    CAlgArmy& army = Army(42, 1, {1200.0f, 50.9f, 800.0f, 1.0f});
    EXPECT_EQ(army.m_position.x, 1200.0f);
    EXPECT_EQ(army.m_homePosition.z, 800.0f);
    EXPECT_EQ(army.m_cruiseHeight, 50);
    EXPECT_EQ(army.m_maxAttackers, 20u); // the record's byte 15 for side 1
    EXPECT_EQ(army.m_attackers.Capacity(), 20);
    EXPECT_EQ(army.m_engagers.Capacity(), 8);
    EXPECT_EQ(army.GetHeightLevel(), 50); // class 0 adds nothing
}

TEST_F(AlgArmyTest, AZeroAttackerLimitMakesTheArmyUnlisted) {
    m_record.enable1 = 0;
    CAlgArmy& target = Army(10, 1);
    EXPECT_TRUE(target.HasFlag(18));
    EXPECT_EQ(target.m_maxAttackers, 1u);
    CAlgArmy& attacker = Army(11, 0);
    attacker.SetCommandTarget(1, 10);
    EXPECT_EQ(attacker.m_targetSlot, 10u);
    EXPECT_EQ(target.m_attackers.Count(), 0);
}

TEST_F(AlgArmyTest, ANewcomerEvictsTheLaterEqualAttackerAndALowerOneIsRefused) {
    CAlgArmy& target = Army(10, 1);
    target.m_maxAttackers = 2;
    m_record.weight = 5;
    CAlgArmy& first = Army(20, 0);
    CAlgArmy& second = Army(21, 0);
    first.SetCommandTarget(1, 10);
    second.SetCommandTarget(1, 10);
    ASSERT_EQ(target.m_attackers.Count(), 2);
    CAlgArmy& third = Army(22, 0);
    third.m_eventFlags = 0;
    second.m_eventFlags = 0;
    third.SetCommandTarget(1, 10);
    EXPECT_EQ(target.m_attackers.Count(), 2);
    EXPECT_TRUE(target.m_attackers.Contains(20));
    EXPECT_TRUE(target.m_attackers.Contains(22));
    EXPECT_EQ(second.m_targetSlot, 536u); // its command was reset
    EXPECT_EQ(second.m_commandMode, 0u);
    EXPECT_TRUE(second.HasEvent(15));
    // Priority 4 evicts nobody: the target is set, the army is not listed.
    m_record.weight = 4;
    CAlgArmy& fourth = Army(23, 0);
    fourth.SetCommandTarget(1, 10);
    EXPECT_EQ(fourth.m_targetSlot, 10u);
    EXPECT_FALSE(target.m_attackers.Contains(23));
    EXPECT_EQ(target.m_attackers.Count(), 2);
    EXPECT_FALSE(fourth.CanTarget(10, false));
}

// A target list larger than the allowance (20 places, allowance 2 after a swap of
// control) does not grow past the allowance: an eviction that frees nothing lists
// nobody.
TEST_F(AlgArmyTest, AnAttackerListAboveItsAllowanceNeverGrows) {
    CAlgArmy& target = Army(10, 1);
    for (std::uint32_t s = 20; s < 24; ++s) Army(s, 0).SetCommandTarget(1, 10);
    ASSERT_EQ(target.m_attackers.Count(), 4);
    target.m_maxAttackers = 2;
    m_record.weight = 0;
    CAlgArmy& late = Army(30, 0);
    late.SetCommandTarget(1, 10);
    EXPECT_EQ(late.m_targetSlot, 10u);
    EXPECT_FALSE(target.m_attackers.Contains(30));
}

TEST_F(AlgArmyTest, APartyMembersAllowanceShrinksByThePartyBonusToAtLeastOne) {
    CAlgArmy& army = Army(0, 0);
    m_world->GetArmy(0).SetKey(CUnitKey::Make(3, CUnitKey::kFamilyMember, 0));
    ASSERT_TRUE(m_world->GetArmy(0).IsPartyMember());
    army.m_maxAttackers = 3;
    m_ai->m_partyBonus = 0.8f;
    EXPECT_EQ(army.GetMaxAttackers(), 1u); // 0.6 truncates to 0, raised to 1
    m_ai->m_partyBonus = 0.0f;
    EXPECT_EQ(army.GetMaxAttackers(), 3u);
    m_ai->m_partyBonus = 2.0f;
    EXPECT_EQ(army.GetMaxAttackers(), 1u);
}

TEST_F(AlgArmyTest, ABreakOffFromTheTargetKeepsTheCommandAndFromAnyoneElseEndsIt) {
    Army(10, 1);
    Army(11, 1);
    CAlgArmy& army = Army(20, 0);
    army.SetCommandTarget(1, 10);
    army.OnBreakOff(10);
    EXPECT_TRUE(army.HasFlag(20));
    EXPECT_EQ(army.m_commandMode, 1u);
    EXPECT_EQ(army.m_eventSources[7], 10u);
    EXPECT_TRUE(army.HasEvent(22));
    army.OnBreakOff(11);
    EXPECT_EQ(army.m_commandMode, 0u);
    EXPECT_EQ(army.m_targetSlot, 536u);
    EXPECT_TRUE(army.HasEvent(15));
    army.m_eventFlags = 0;
    army.OnBreakOff(536); // no source: nothing
    EXPECT_EQ(army.m_eventFlags, 0u);
}

TEST_F(AlgArmyTest, CooldownsShrinkWithTheAiLevel) {
    CAlgArmy& army = Army(20, 1);
    CAlgArmy::SCooldownRecord halving{4, 1, 0};
    CAlgArmy::SCooldownRecord vanishing{4, 2, 0};
    army.m_aiLevel = 15;
    army.StartCooldown(&halving);
    ASSERT_TRUE(army.IsOnCooldown(&halving));
    EXPECT_FLOAT_EQ(army.m_cooldowns[0].seconds, 2.0f);
    army.StartCooldown(&vanishing);
    EXPECT_FALSE(army.IsOnCooldown(&vanishing));
    army.m_aiLevel = 5;
    army.StartCooldown(&vanishing);
    ASSERT_TRUE(army.IsOnCooldown(&vanishing));
    EXPECT_FLOAT_EQ(army.m_cooldowns[1].seconds, 4.0f * (1.0f - 5.0f / 15.0f));
    // A shared cooldown holds every record with one on the army's side.
    CAlgArmy::SCooldownRecord shared{0, 0, 3};
    CAlgArmy::SCooldownRecord other{1, 0, 1};
    army.StartCooldown(&shared);
    EXPECT_FLOAT_EQ(m_ai->GetCooldownB(), 3.0f);
    EXPECT_TRUE(army.IsOnCooldown(&other));
    // Entries run out by the step's time.
    army.UpdateTimers(2.5f);
    EXPECT_FALSE(army.IsOnCooldown(&halving));
}

TEST_F(AlgArmyTest, ExclusionsReplaceTheOneClosestToExpiryWhenFull) {
    CAlgArmy& army = Army(20, 1);
    for (std::uint32_t s = 0; s < 8; ++s) army.Exclude(100 + s, 10.0f + static_cast<float>(s));
    army.m_excluded[5].seconds = 1.0f;
    army.Exclude(300, 4.0f);
    EXPECT_TRUE(army.IsExcluded(300));
    EXPECT_FALSE(army.IsExcluded(105));
    army.Exclude(300, 50.0f); // already excluded: unchanged
    EXPECT_EQ(army.m_excluded[5].seconds, 4.0f);
}

TEST_F(AlgArmyTest, TheLeaderChainStopsWhereItClosesOnItself) {
    CAlgArmy& a = Army(20, 1);
    CAlgArmy& b = Army(21, 1);
    CAlgGroup& ga = *m_ai->GetGroup(1);
    CAlgGroup& gb = *m_ai->GetGroup(2);
    // Each army follows a group whose first member is the other: neither heads one.
    ga.Form(21, 0, -1);
    gb.Form(20, 0, -1);
    a.m_groupIndex = 1;
    b.m_groupIndex = 2;
    b.m_commandMode = 1;
    b.m_targetSlot = 7;
    const CAlgArmy& head = a.GetChainHead();
    EXPECT_TRUE(&head == &a || &head == &b);
    // A head that commands itself ends the chain.
    b.MarkFlag(25);
    EXPECT_EQ(&a.GetChainHead(), &b);
    EXPECT_EQ(a.GetGroupLeaderCommand(), 1u);
    EXPECT_EQ(a.GetGroupLeaderTarget(), 7u);
    // A follower cannot put itself into command mode 1.
    a.SetCommandMode(1);
    EXPECT_EQ(a.m_commandMode, 0u);
    a.SetCommandModeDirect(1);
    EXPECT_EQ(a.m_commandMode, 0u);
}

TEST_F(AlgArmyTest, AStoppedGroupHeadHandsItsTargetToTheNextMember) {
    Army(10, 1);
    CAlgArmy& head = Army(20, 0);
    CAlgArmy& next = Army(21, 0);
    CAlgGroup& group = *m_ai->GetGroup(3);
    group.Form(20, 0, -1);
    ASSERT_TRUE(group.AddMember(21));
    head.m_groupIndex = 3;
    head.MarkFlag(25);
    next.m_groupIndex = 3;
    head.SetCommandTarget(1, 10);
    ASSERT_TRUE(m_ai->GetArmy(10)->m_attackers.Contains(20));
    head.Stop();
    EXPECT_FALSE(head.IsRunning());
    EXPECT_EQ(group.GetMember(0), 21u);
    EXPECT_TRUE(next.HasFlag(25));
    EXPECT_EQ(next.m_commandMode, 1u);
    EXPECT_EQ(next.m_targetSlot, 10u);
    EXPECT_FALSE(m_ai->GetArmy(10)->m_attackers.Contains(20));
    EXPECT_TRUE(m_ai->GetArmy(10)->m_attackers.Contains(21));
}

TEST_F(AlgArmyTest, TheInputMaskLetsThroughOnlyWhatTheFlagsAndRequestsOpen) {
    CAlgArmy& army = Army(20, 1);
    struct Case {
        std::uint64_t flags;
        std::uint32_t request; // 7: none
        std::uint64_t in;
        std::uint64_t out;
    };
    const std::uint64_t all = ~0ull;
    const Case cases[] = {
        {0, 7, all, 0},
        {AlgBit(14), 7, all, (0xFull << 31) | (0xFFull << 36) | (0x1FFFFull << 46)},
        {AlgBit(15), 7, all, AlgBit(44) | AlgBit(45)},
        {AlgBit(16), 7, all, AlgBit(35)},
        {0, 2, all, 0xFFFFFFFFull},
        {0, 4, all, 0xFFFFFFFFull},
        {0, 1, all, 0}, // request byte 1 opens nothing
        {AlgBit(14) | AlgBit(15) | AlgBit(16), 6, all, ~AlgBit(63)},
    };
    for (const Case& c : cases) {
        army.SetFlags(AlgBit(0) | c.flags);
        for (std::uint8_t& r : army.m_requests) r = 0;
        if (c.request < 7) army.m_requests[c.request] = 1;
        army.m_inputButtons = c.in;
        army.MaskInput();
        EXPECT_EQ(army.m_inputButtons, c.out) << std::hex << c.flags << " " << c.request;
    }
    // A forced facing lets bit 33 through, but bit 2 only with a request byte.
    for (std::uint8_t& r : army.m_requests) r = 0;
    army.ForceFacing(1.0f);
    army.MaskInput();
    EXPECT_EQ(army.m_inputButtons, AlgBit(33));
    EXPECT_EQ(army.m_facing, 1.0f);
    // A facing not renewed is gone after the step.
    army.ClearFacing();
    army.SetFacing(0.5f, false);
    army.ClearFlag(13);
    army.MaskInput();
    EXPECT_EQ(army.m_facing, 6.2831855f);
}

TEST_F(AlgArmyTest, APerFrameStepCountsTheTimersDownAndRaisesTheirEvents) {
    CAlgArmy& army = Army(20, 1);
    army.m_periodicTimers[0] = 0.25f;
    army.m_periodicTimers[2] = 0.5f;
    army.m_engageTimer = 0.2f;
    army.m_engageSlot = 3;
    army.m_stopTimer = 0.1f;
    army.UpdateTimers(0.25f);
    army.UpdatePeriodicTimers(0.25f);
    EXPECT_TRUE(army.HasEvent(1));
    EXPECT_FALSE(army.HasEvent(3));
    EXPECT_EQ(army.m_periodicTimers[0], 3.0f); // reloaded
    EXPECT_FLOAT_EQ(army.m_periodicTimers[2], 0.25f);
    EXPECT_EQ(army.m_engageSlot, 536u);
    EXPECT_TRUE(army.HasFlag(21));
    EXPECT_FLOAT_EQ(army.m_elapsed, 0.25f);
}

TEST_F(AlgArmyTest, AMoveOrderEndsWithin250UnitsOfItsGoal) {
    CAlgArmy& army = Army(20, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    army.IssueOrderAt(10, 0, {1300.0f, 0.0f, 1000.0f, 1.0f}, 4.0f, false);
    EXPECT_FLOAT_EQ(army.m_orderDirection, 4.0f - 6.2831855f);
    army.UpdateCommandAndOrder();
    EXPECT_EQ(army.m_orderKind, 10u);
    army.m_position.x = 1050.0f;
    army.UpdateCommandAndOrder();
    EXPECT_EQ(army.m_orderKind, 0u);
    EXPECT_EQ(army.m_orderPosition.x, 1050.0f);
    // A bound order whose unit is gone ends, kind 4 finds the nearest enemy instead.
    Army(30, 0, {9000.0f, 0.0f, 1000.0f, 1.0f});
    Army(31, 0, {2000.0f, 0.0f, 1000.0f, 1.0f});
    army.IssueOrderOnUnit(4, 30, false);
    m_ai->GetArmy(30)->Stop();
    army.UpdateCommandAndOrder();
    EXPECT_EQ(army.m_orderKind, 4u);
    EXPECT_EQ(army.m_orderTarget, 31u);
}

// One row per way out of the keep-target test.
TEST_F(AlgArmyTest, TheKeepTargetTestDropsATargetForEachOfItsReasons) {
    LoadParameterWordsForTest({{{60, 134}, 50}, {{60, 78}, 0}, {{60, 101}, 100}}); // no widening by density
    m_record.distance1 = 10; // keep range 1000
    CAlgArmy& army = Army(20, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    Army(30, 0, {1500.0f, 0.0f, 1000.0f, 1.0f});
    EXPECT_FALSE(army.ShouldDropTarget(30, false)); // near, same area, available
    EXPECT_TRUE(army.ShouldDropTarget(536, false)); // nobody
    // Far beyond the keep range.
    m_ai->GetArmy(30)->m_position.x = 2500.0f;
    EXPECT_TRUE(army.ShouldDropTarget(30, false));
    // Flag 40 keeps an available target at any distance.
    army.MarkFlag(40);
    EXPECT_FALSE(army.ShouldDropTarget(30, false));
    army.ClearFlag(40);
    m_ai->GetArmy(30)->m_position.x = 1500.0f;
    army.Exclude(30, 5.0f);
    EXPECT_TRUE(army.ShouldDropTarget(30, false));
    army.m_excluded[0] = {};
    // While the retarget timer runs, the periodic test answers availability alone.
    army.m_retargetTimer = 1.0f;
    m_ai->GetArmy(30)->m_position.x = 9000.0f;
    EXPECT_FALSE(army.ShouldDropTarget(30, true));
    army.m_retargetTimer = 0.0f;
    EXPECT_TRUE(army.ShouldDropTarget(30, true));
    EXPECT_FLOAT_EQ(army.m_retargetTimer, 0.5f);
    // Order 7 keeps the army near its order position.
    m_ai->GetArmy(30)->m_position.x = 1500.0f;
    m_record.commandCount = 2;
    army.IssueOrderAt(7, 0, {5000.0f, 0.0f, 1000.0f, 1.0f}, 0.0f, false);
    EXPECT_TRUE(army.ShouldDropTarget(30, false));
}

TEST_F(AlgArmyTest, TheKeepRangeWithEqualDensityWordsStepsAtTheLowerWord) {
    m_record.distance1 = 10;
    m_record.weight = 0;
    CAlgArmy& army = Army(20, 1);
    LoadParameterWordsForTest({{{60, 99}, 0}, {{60, 100}, 0}, {{60, 101}, 200}, {{60, 102}, 10}});
    // Density 0 at or above word 99 = 0: the whole widening, no division by zero.
    const float range = army.GetKeepRange();
    EXPECT_TRUE(std::isfinite(range));
    EXPECT_FLOAT_EQ(range, 2000.0f);
    LoadParameterWordsForTest({{{60, 99}, 5}, {{60, 100}, 5}, {{60, 101}, 200}, {{60, 102}, 10}});
    EXPECT_FLOAT_EQ(army.GetKeepRange(), 1000.0f); // below word 99: none
}

TEST_F(AlgArmyTest, AlertsAndAttacksRaiseTheirEventsWithTheirSources) {
    CAlgArmy& army = Army(20, 1);
    const std::int32_t kinds[][2] = {{0, 1}, {1, 0}, {2, 2}, {3, 3}, {4, 0}, {5, 4}, {6, 7}, {7, 7}, {8, 8}, {9, 0}, {-1, 0}};
    for (const auto& k : kinds) {
        army.OnAlerted(12, k[0]);
        EXPECT_EQ(army.m_alertKind, k[1]) << k[0];
    }
    EXPECT_TRUE(army.HasEvent(8));
    EXPECT_EQ(army.m_eventSources[0], 12u);
    army.OnAttacked(13, true);
    EXPECT_TRUE(army.HasEvent(7));
    EXPECT_TRUE(army.HasEvent(25));
    EXPECT_EQ(army.m_eventSources[8], 13u);
    army.ResetEvents();
    army.OnAttacked(536, true);
    EXPECT_EQ(army.m_eventFlags, 0u);
    army.RaiseEvent(32); // beyond the word: ignored
    EXPECT_EQ(army.m_eventFlags, 0u);
}

// The facings the step hands on are an angle or the no-angle value, never NaN, even
// for a target on the army's own spot.
TEST_F(AlgArmyTest, EveryFacingHandedOnIsFiniteOrTheNoAngle) {
    CAlgArmy& army = Army(20, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    Army(30, 0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    army.m_program = &army; // any program: the full step runs
    army.SetCommandTarget(1, 30);
    army.m_watchFlags = (1u << 12) | (1u << 16);
    for (int i = 0; i < 30; ++i) {
        army.Step(1.0f / 60.0f);
        const float f = m_world->GetArmy(20).GetRequestedFacing();
        EXPECT_TRUE(f == 6.2831855f || (std::isfinite(f) && std::fabs(f) <= 3.1415927f)) << f;
    }
}

TEST_F(AlgArmyTest, InputRequestsMirrorTheButtonsAndAForcedOneHoldsUntilRenewed) {
    CAlgArmy& army = Army(20, 1);
    army.RequestInput(AlgBit(3), true);
    EXPECT_EQ(army.m_inputButtons, AlgBit(3) | AlgBit(34));
    EXPECT_TRUE(army.HasFlag(14));
    army.m_inputButtons |= AlgBit(1);
    army.RequestInput(AlgBit(3), true); // forced again with the same buttons: unchanged
    EXPECT_EQ(army.m_inputButtons, AlgBit(1) | AlgBit(3) | AlgBit(34));
    army.RequestInput(AlgBit(4), false);
    EXPECT_EQ(army.m_inputButtons, AlgBit(4) | AlgBit(35));
    EXPECT_FALSE(army.HasFlag(14));
    // Climbing after descending ends with 13 and 44 set, 14 and 45 cleared.
    army.m_inputButtons = 0;
    army.RequestDescend();
    army.RequestClimb();
    EXPECT_EQ(army.m_inputButtons & (AlgBit(13) | AlgBit(14) | AlgBit(44) | AlgBit(45)), AlgBit(13) | AlgBit(44));
    army.m_inputButtons &= ~AlgBit(13);
    army.RequestClimb(); // bit 44 already held: 13 stays clear
    EXPECT_EQ(army.m_inputButtons & (AlgBit(13) | AlgBit(44)), AlgBit(44));
    army.RequestReactionInput();
    EXPECT_EQ(army.m_inputButtons, AlgBit(15) | AlgBit(46));
    EXPECT_EQ(army.m_facing, 6.2831855f);
    army.SetFacingAndInput(AlgBit(2), false, 1.5f, 3);
    EXPECT_EQ(army.m_facingLocked, 3);
    EXPECT_TRUE(army.HasFlag(13));
    EXPECT_EQ(army.m_inputButtons, AlgBit(2) | AlgBit(33));
}

TEST_F(AlgArmyTest, ACallReachesFreeOrHurtArmiesOfTheSideWithinReach) {
    LoadParameterWordsForTest({{{60, 135}, 1000}});
    CAlgArmy& nearFree = Army(20, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    CAlgArmy& edge = Army(21, 1, {2200.0f, 0.0f, 1000.0f, 1.0f}); // exactly 1000 x 1.2 away
    CAlgArmy& busy = Army(22, 1, {1000.0f, 0.0f, 1100.0f, 1.0f});
    CAlgArmy& beyond = Army(23, 1, {2300.0f, 0.0f, 1000.0f, 1.0f});
    CAlgArmy& other = Army(24, 0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    Army(30, 0, {9000.0f, 0.0f, 1000.0f, 1.0f});
    busy.SetCommandTarget(1, 30); // full health and a command: not called
    SignalNearbyArmies(1, {1000.0f, 0.0f, 1000.0f, 1.0f}, 7);
    EXPECT_TRUE(nearFree.HasEvent(18));
    EXPECT_EQ(nearFree.m_eventSources[6], 7u);
    EXPECT_TRUE(edge.HasEvent(18));
    EXPECT_FALSE(busy.HasEvent(18));
    EXPECT_FALSE(beyond.HasEvent(18));
    EXPECT_FALSE(other.HasEvent(18));
    nearFree.ResetEvents();
    SignalNearbyArmies(1, {1000.0f, 0.0f, 1000.0f, 1.0f}, 536);
    EXPECT_FALSE(nearFree.HasEvent(18));
}

TEST_F(AlgArmyTest, TheStatusUpdateSetsTheSpecialRuleBitsOfTheirAiKinds) {
    CAlgArmy& army = Army(20, 1, {12250.0f, 0.0f, 5250.0f, 1.0f}); // cell (24, 10)
    army.MarkFlag(19);
    struct Case {
        std::uint32_t algoId;
        Vector4 at;
        std::uint32_t area;
        bool bit30;
    };
    const Case cases[] = {
        {102, {12250.0f, 0.0f, 5250.0f, 1.0f}, 0, true},  // row 10, column 24
        {102, {13750.0f, 0.0f, 6750.0f, 1.0f}, 0, false}, // row 13, column 27: inside
        {102, {15750.0f, 0.0f, 6750.0f, 1.0f}, 0, true},  // row 13, column 31
        {111, {1000.0f, 0.0f, 1000.0f, 1.0f}, 47, true},
        {111, {1000.0f, 0.0f, 1000.0f, 1.0f}, 46, false},
    };
    for (const Case& c : cases) {
        army.m_algoId = c.algoId;
        army.m_position = c.at;
        army.m_areaIndex = c.area;
        army.UpdateStatus();
        EXPECT_EQ(army.HasFlag(30), c.bit30) << c.algoId << " " << c.at.x << " " << c.area;
    }
    // Without flag 19 the second set of rules does not run.
    army.ClearFlag(19);
    army.m_algoId = 111;
    army.m_areaIndex = 46;
    army.ClearFlag(30);
    army.m_areaIndex = 47;
    army.UpdateStatus();
    EXPECT_FALSE(army.HasFlag(30));
}

// Zone 3's ends: side A east of the army, side B north of it.
TEST_F(AlgArmyTest, AConnectionWalkHeadsForItsWaypointsAndRunsOnlyBetweenHoldAndDash) {
    LoadParameterWordsForTest({{{60, 10}, 100}});
    CBoxZones zones;
    zones.zones.resize(4, {1, 2, true, {{{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 0.0f}, {{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 0.0f}}});
    zones.zones[3].ends[0] = {{2000.0f, 0.0f, 1000.0f, 1.0f}, 200.0f, 200.0f};
    zones.zones[3].ends[1] = {{1000.0f, 0.0f, 3000.0f, 1.0f}, 200.0f, 200.0f};
    SetStageZones(&zones);
    CAlgArmy& army = Army(20, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    CArmy& unit = m_world->GetArmy(20);
    // Side A's first cell, then side B's, of zone 3.
    const std::int8_t goal[6] = {0, 0, 2, 0, 3, 0};
    std::copy(goal, goal + 6, army.m_waypointGoal);
    army.m_wanderTimer = 2.0f;
    army.m_wanderPhaseTimer = 0.5f;
    army.m_wanderHoldTimer = 0.5f;
    army.m_wanderDashTimer = 1.0f;
    army.m_inputButtons = AlgBit(2) | AlgBit(33) | AlgBit(40);
    army.ApplyOutput(); // holding before waypoint A: turned, not running
    EXPECT_FLOAT_EQ(army.m_facing, 1.5707964f);
    EXPECT_FLOAT_EQ(unit.GetRequestedFacing(), 1.5707964f);
    EXPECT_EQ(army.m_inputButtons, AlgBit(40));
    EXPECT_EQ(unit.GetRequestedInput(), AlgBit(40)); // a unit without an actor gathers the bits
    // Past the hold towards waypoint B: a walker (class 0) stores nothing, a class-1
    // mover runs at it.
    army.m_wanderPhaseTimer = 0.0f;
    army.m_wanderHoldTimer = 0.0f;
    army.ApplyOutput();
    EXPECT_FLOAT_EQ(army.m_facing, 1.5707964f);
    unit.SetNavMode(1);
    army.ApplyOutput();
    EXPECT_FLOAT_EQ(army.m_facing, 0.0f);
    EXPECT_EQ(army.m_inputButtons, AlgBit(2) | AlgBit(33));
    EXPECT_TRUE(army.HasFlag(13) && army.HasFlag(14));
    EXPECT_EQ(unit.GetRequestedInput(), AlgBit(2) | AlgBit(33) | AlgBit(40));
    // Within word 10 of the waypoint, or with a set the stage lacks, the facing stays.
    army.m_facing = 0.7f;
    army.m_position = {1050.0f, 0.0f, 2950.0f, 1.0f};
    army.ApplyOutput();
    EXPECT_FLOAT_EQ(army.m_facing, 0.7f);
    army.m_position = {1000.0f, 0.0f, 1000.0f, 1.0f};
    army.m_waypointGoal[4] = 9;
    army.ApplyOutput();
    EXPECT_FLOAT_EQ(army.m_facing, 0.7f);
    SetStageZones(nullptr);
}

TEST_F(AlgArmyTest, ACharactersPressedSkillButtonAsksForTheThinksSkillOncePerRow) {
    SkillPanel panel;
    SetBattleServices(&panel);
    const CUnitKey member = CUnitKey::Make(3, CUnitKey::kFamilyMember);
    AddType(member, 100).algo = &m_record;
    Place(40, member, 1);
    CAlgArmy& character = *m_ai->GetArmy(40);
    character.Start(40);
    CAlgArmy& monster = Army(20, 1);
    struct Case {
        CAlgArmy* army;
        std::int32_t skill;
        std::uint64_t buttons;
        int asked;
    };
    const Case cases[] = {
        {&character, 41, AlgBit(6) | AlgBit(7), 2}, // rows 1 and 2 both hold it
        {&character, 43, AlgBit(5) | AlgBit(8), 1}, // row 0 holds another skill
        {&character, 41, AlgBit(9), 0},          // no button of a row
        {&character, 250, AlgBit(5) | AlgBit(6) | AlgBit(7) | AlgBit(8), 0},
        {&monster, 41, AlgBit(6), 0},            // only characters
    };
    for (const Case& c : cases) {
        c.army->m_actorFlags |= 1u;
        c.army->m_actorIndex = 7;
        c.army->m_skillId = c.skill;
        c.army->m_inputButtons = c.buttons;
        panel.asked = 0;
        c.army->ApplyOutput();
        EXPECT_EQ(panel.asked, c.asked) << c.skill << " " << c.buttons;
    }
    SetBattleServices(nullptr);
}

TEST_F(AlgArmyTest, WatchedArmiesRaiseTheCrossingEventOnTheirStagesCells) {
    CAlgArmy& army = Army(20, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    CArmy& unit = m_world->GetArmy(20);
    struct Case {
        std::uint32_t algoId;
        Vector4 from;
        Vector4 to;
        bool watched;
        bool event;
    };
    const Case cases[] = {
        {23, {4250.0f, 0.0f, 8750.0f, 1.0f}, {4250.0f, 0.0f, 8250.0f, 1.0f}, true, true},    // (8,17) -> (8,16)
        {23, {4250.0f, 0.0f, 8250.0f, 1.0f}, {4250.0f, 0.0f, 8750.0f, 1.0f}, true, false},   // the other way
        {23, {11250.0f, 0.0f, 7250.0f, 1.0f}, {11250.0f, 0.0f, 7750.0f, 1.0f}, true, true},  // (22,14) -> (22,15)
        {23, {4250.0f, 0.0f, 8750.0f, 1.0f}, {4250.0f, 0.0f, 8250.0f, 1.0f}, false, false},  // not watching
        {203, {12750.0f, 0.0f, 11250.0f, 1.0f}, {12750.0f, 0.0f, 11250.0f, 1.0f}, true, true}, // standing in (25,22)
        {203, {7250.0f, 0.0f, 10750.0f, 1.0f}, {9000.0f, 0.0f, 10750.0f, 1.0f}, true, true},   // leaving (14,21)
        {203, {7750.0f, 0.0f, 10750.0f, 1.0f}, {7250.0f, 0.0f, 10750.0f, 1.0f}, true, false},  // entering it
        {5, {4250.0f, 0.0f, 8750.0f, 1.0f}, {4250.0f, 0.0f, 8250.0f, 1.0f}, true, false},
    };
    for (const Case& c : cases) {
        army.m_algoId = c.algoId;
        army.m_watchFlags = c.watched ? 1u << 20 : 0u;
        army.m_eventFlags = 0;
        army.m_position = c.from;
        unit.SetPosition(c.to);
        army.UpdateMovement();
        EXPECT_EQ(army.HasEvent(20), c.event) << c.algoId << " " << c.from.x << "," << c.from.z;
    }
}

namespace {

// View 0 stands at the eye and looks along the forward direction.
class OneCamera final : public IBattleServices {
public:
    bool GetCameraMatrix(std::uint32_t view, Matrix44* matrix) const override {
        if (view != 0) return false;
        *matrix = Matrix44{};
        matrix->m[2][0] = forward.x;
        matrix->m[2][1] = forward.y;
        matrix->m[2][2] = forward.z;
        matrix->m[3][0] = eye.x;
        matrix->m[3][1] = eye.y;
        matrix->m[3][2] = eye.z;
        matrix->m[3][3] = 1.0f;
        return true;
    }
    Vector4 eye = {1500.0f, 0.0f, 0.0f, 1.0f};
    Vector4 forward = {0.0f, 0.0f, 1.0f, 0.0f};
};

} // namespace

// An escort (order 5) of the player's unit keeps a target by where the camera sees it:
// word 15 in front (word 12 while the army is provoked), towards word 13 at the side
// and word 14 behind. The target stands 500 from the escorted unit.
TEST_F(AlgArmyTest, AnEscortKeepsATargetByTheCamerasAngleToIt) {
    LoadParameterWordsForTest({{{60, 134}, 50}, {{60, 78}, 0}, {{60, 101}, 100}, {{60, 60}, 300}, {{60, 15}, 1000},
                               {{60, 13}, 400}, {{60, 14}, 0}, {{60, 12}, 100}, {{60, 11}, 600}});
    m_record.distance1 = 10;
    OneCamera camera;
    SetBattleServices(&camera);
    CAlgArmy& army = Army(20, 1, {1000.0f, 0.0f, 1500.0f, 1.0f});
    Army(30, 0, {1500.0f, 0.0f, 1000.0f, 1.0f});
    // The escorted unit: party slot 0, which player 0 controls.
    const CUnitKey member = CUnitKey::Make(3, CUnitKey::kFamilyMember, 0);
    AddType(member, 100).algo = &m_record;
    Place(10, member, 0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    m_ai->GetArmy(10)->Start(10);
    ASSERT_TRUE(m_world->GetArmy(10).IsPlayerControlled());
    army.IssueOrderOnUnit(5, 10, false);
    ASSERT_EQ(army.m_orderKind, 5u);
    struct Case {
        float degrees;
        bool provoked;
        bool drop;
    };
    const Case cases[] = {
        {0.0f, false, false},   // word 15: 1000
        {60.0f, false, false},  // halfway to word 13: 700
        {85.0f, false, true},   // 450
        {135.0f, false, true},  // halfway from word 13 to word 14: 200
        {0.0f, true, true},     // word 12: 100
    };
    for (const Case& c : cases) {
        const float r = c.degrees * 0.017453292f;
        camera.forward = {std::sin(r), 0.0f, std::cos(r), 0.0f};
        m_ai->m_provokedCount = c.provoked ? 1 : 0;
        EXPECT_EQ(army.ShouldDropTarget(30, false), c.drop) << c.degrees << " " << c.provoked;
    }
    m_ai->m_provokedCount = 0;
    // An escort of a unit nobody controls keeps word 11 wherever the camera looks.
    CUnitTypeManager::GetInstance()->SetControlledPartySlot(0, 2);
    camera.forward = {0.0f, 0.0f, 1.0f, 0.0f};
    EXPECT_FALSE(army.ShouldDropTarget(30, false));
    m_ai->GetArmy(30)->m_position = {1000.0f, 0.0f, 1700.0f, 1.0f}; // 700 from the escorted unit
    EXPECT_TRUE(army.ShouldDropTarget(30, false));
    CUnitTypeManager::GetInstance()->SetControlledPartySlot(0, 0);
    SetBattleServices(nullptr);
}

// A target in another area is kept only over a passable link into an area of kind 1.
TEST_F(AlgArmyTest, ATargetInAnotherAreaIsKeptOnlyOverAPassableLink) {
    LoadParameterWordsForTest({{{60, 134}, 50}, {{60, 78}, 0}, {{60, 101}, 100}});
    m_record.distance1 = 10;
    CAlgArmy& army = Army(20, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    CAlgArmy& target = Army(30, 0, {1500.0f, 0.0f, 1000.0f, 1.0f});
    S_BATTLE_AREA& one = *m_world->GetArea(1);
    S_BATTLE_AREA& two = *m_world->GetArea(2);
    one.kind = two.kind = 1;
    one.state = two.state = 1;
    one.links[0].neighbour = 2;
    two.links[0].neighbour = 1;
    army.m_areaIndex = 1;
    target.m_areaIndex = 2;
    struct Case {
        std::uint8_t there; // the link's state for class 0 from the army's area
        std::uint8_t back;  // and back
        std::int8_t kind;   // the target area's kind
        bool drop;
    };
    const Case cases[] = {
        {2, 0, 1, false}, // open there
        {0, 3, 1, false}, // closed there, open back
        {0, 0, 1, true},  // closed both ways
        {2, 0, 4, true},  // open, but onto an area of another kind
    };
    for (const Case& c : cases) {
        one.links[0].stateA[0] = c.there;
        two.links[0].stateA[0] = c.back;
        two.state = c.kind;
        EXPECT_EQ(army.ShouldDropTarget(30, false), c.drop) << int(c.there) << int(c.back) << int(c.kind);
    }
    // An area that is no neighbour at all.
    one.links[0].neighbour = 160;
    two.state = 1;
    EXPECT_TRUE(army.ShouldDropTarget(30, false));
}

// A target on ground above the army's reach, or below what it may climb down to, is
// kept only while the stage cells lead straight to it.
TEST_F(AlgArmyTest, ATargetOutOfHeightReachIsKeptOnlyOnAStraightWay) {
    LoadParameterWordsForTest({{{60, 134}, 50}, {{60, 78}, 0}, {{60, 101}, 100}, {{60, 69}, 100}, {{60, 66}, 300}});
    m_record.distance1 = 10;
    auto stage = std::make_unique<StageAreaGrids>();
    ResetStageAreaGrids(stage.get());
    SetStageAreaGrids(stage.get());
    CAlgArmy& army = Army(20, 1, {1125.0f, 0.0f, 1125.0f, 1.0f}); // cell (4, 4)
    Army(30, 0, {1625.0f, 0.0f, 1125.0f, 1.0f});                  // cell (6, 4)
    auto ground = [&](std::uint32_t x, std::uint16_t h) { stage->heights[4 * StageAreaGrids::kCells + x] = h; };
    struct Case {
        std::uint16_t here, there;
        std::uint8_t climb; // the record's climb selector: 1 is word 66
        bool open;
        bool drop;
    };
    const Case cases[] = {
        {0, 100, 0, false, false},  // at the reach (0 + word 69)
        {0, 101, 0, false, true},   // above it, no straight way
        {0, 101, 0, true, false},   // above it, cells open
        {400, 100, 1, false, false}, // 300 down: within word 66 (reach 400 + 100)
        {401, 100, 1, false, true},  // 301 down
        {401, 100, 1, true, false},
    };
    for (const Case& c : cases) {
        std::memset(stage->links, c.open ? StageAreaGrids::kAllLinks : 0, sizeof stage->links);
        for (std::uint32_t x = 4; x <= 5; ++x) ground(x, c.here);
        ground(6, c.there);
        m_record.queryValue = c.climb;
        EXPECT_EQ(army.ShouldDropTarget(30, false), c.drop) << c.here << " " << c.there << " " << c.open;
    }
    SetStageAreaGrids(nullptr);
}
