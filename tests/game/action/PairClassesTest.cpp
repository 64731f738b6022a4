// The pair classes over the real manager and phases: fusion through the fusion
// request, trailing clones through the clone request, binds, riding, orbit, hit links.
#include "game/action/actions/BehaviorModules.h"
#include "game/action/core/PairRequests.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/UnitHistories.h"
#include "tests/game/action/PairFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The one is widened to 64 bits before the shift, because tests use bits past 31, such as 47 and
// 57; n must stay below 64.
constexpr std::uint64_t Bit(std::uint32_t n) { return std::uint64_t{1} << n; }

class PairClassesTest : public PairTest {
protected:
    // Reads m_stateFlags, a different word from m_requestFlags. Bit 56 is tested in both words
    // below, and the two bits are not the same.
    std::uint64_t FlagsB(CVeskDataBase* actor) { return actor->GetActionModule()->m_stateFlags; }
};

TEST_F(PairClassesTest, AFusionFliesItsMembersInOneAfterAnotherAndEndsWithOneSummon) {
    m_common[224] = 0; // a flight of no time: riding one step after take-off
    m_common[225] = 0;
    m_common[226] = 10;
    m_common[227] = 5;
    m_world.fusionMonster = 42;
    CVeskDataBase* leader = MakeUnit(0, 0);
    std::int32_t members[7];
    for (std::int32_t i = 0; i < 7; ++i) {
        members[i] = i + 1;
        ASSERT_NE(MakeUnit(0, i + 1), nullptr);
    }
    ASSERT_TRUE(RequestFusion(0, members, 7));
    EXPECT_FALSE(RequestFusion(0, members, 7)); // all queued already
    std::int32_t takeOff[7], riding[7];
    // -1 marks a flag not seen yet, so each array keeps the first frame in which the flag showed.
    // The last member takes off in frame 11 + 5 * 6 = 41 and rides in 42, inside the 50 frames
    // run.
    for (std::int32_t i = 0; i < 7; ++i) takeOff[i] = riding[i] = -1;
    for (std::int32_t frame = 1; frame <= 50; ++frame) {
        RunAllActionPhases();
        for (std::int32_t i = 0; i < 7; ++i) {
            const std::uint64_t flags = FlagsB(Actors().GetActor(i + 1));
            if (takeOff[i] < 0 && (flags & Bit(1)) != 0) takeOff[i] = frame;
            if (riding[i] < 0 && (flags & Bit(2)) != 0) riding[i] = frame;
        }
    }
    // Order n waits until the gathering time exceeds 10 + 5n (one step a frame).
    for (std::int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(takeOff[i], 11 + 5 * i) << i;
        EXPECT_EQ(riding[i], 12 + 5 * i) << i;
    }
    EXPECT_NE(FlagsB(leader) & Bit(3), 0u); // order 6 arrived
    EXPECT_EQ(CountKind(15), 7u);
    EXPECT_TRUE(m_world.calls.empty());
    // Nothing is summoned until bit 4 is set on the leader. The next frame then ends all seven
    // pairs, yet the summon is logged once, and the kill flag is set for the leader as well as the
    // members, hence ids 0 to 7.
    leader->GetActionModule()->m_stateFlags |= Bit(4);
    RunAllActionPhases();
    EXPECT_EQ(CountKind(15), 0u);
    EXPECT_EQ(m_world.calls, (std::vector<std::string>{"Summon0:42"}));
    for (std::int32_t id = 0; id <= 7; ++id) EXPECT_TRUE(m_world.killFlags[id]) << id;
    EXPECT_EQ(FlagsB(Actors().GetActor(7)) & 0x3Fu, 0u);
}

TEST_F(PairClassesTest, AFusionOfAMonsterWithoutAFusedFormSummonsNothing) {
    for (std::int32_t monster : {-1, 200}) {
        m_world.fusionMonster = monster;
        m_world.calls.clear();
        CVeskDataBase* leader = MakeUnit(0, 0);
        std::int32_t members[7] = {1, 2, 3, 4, 5, 6, 7};
        for (std::int32_t id : members) MakeUnit(0, id);
        ASSERT_TRUE(RequestFusion(0, members, 7));
        Pairs().ProcessCreateRequests();
        leader->GetActionModule()->m_stateFlags |= Bit(4);
        Pairs().RunPass(0);
        EXPECT_TRUE(m_world.calls.empty()) << monster;
        EXPECT_TRUE(m_world.killFlags[0]);
        // m_world lives across both turns of the loop, so a flag left over from the first would
        // let the second pass without checking anything.
        m_world.killFlags[0] = false;
        Actors().DeleteAllActors();
    }
}

TEST_F(PairClassesTest, TraceClonesTrailTheirSourceOnOppositeSides) {
    m_common[264] = 0;  // the newest trace entry
    m_common[265] = 50; // spread distance
    m_common[266] = 90; // side angle
    m_common[270] = 0;
    m_common[271] = 0;
    CVeskDataBase* source = MakeUnit(0, 4);
    SpawnTraceClones(source, 2, 0);
    SUnitHistoryEntry entry;
    entry.x = 100.0f;
    entry.z = 200.0f;
    entry.yaw = 0.0f;
    entry.nodeId = 3;
    entry.clock = 7.0f;
    entry.value = 1.0f; // well before the gathering time
    for (int frame = 0; frame < 2; ++frame) {
        Actors().GetUnitHistories().Add(4, entry);
        RunAllActionPhases();
    }
    ASSERT_EQ(CountKind(8), 2u);
    Vector4 targets[2];
    for (std::uint32_t i = 0; i < 2; ++i) {
        CVeskPairBase* pair = Pairs().GetKindList(8)[i];
        CVeskDataBase* clone = pair->m_second;
        EXPECT_EQ(ActionOf(clone).m_traceNode, 3);
        EXPECT_EQ(ActionOf(clone).m_traceTime, 7.0f);
        // 0x5880 is bits 7, 11, 12 and 14. A shown clone has all four clear, and a hidden one,
        // checked at the end, has all four set.
        EXPECT_EQ(clone->GetStatusModule()->GetState() & 0x5880u, 0u);
        targets[i] = clone->GetPositionModule()->GetMoveTarget();
    }
    // 50 to either side of the trace point, across its heading.
    EXPECT_NEAR((targets[0].x + targets[1].x) / 2.0f, 100.0f, 1e-3f);
    EXPECT_NEAR((targets[0].z + targets[1].z) / 2.0f, 200.0f, 1e-3f);
    // The midpoint and the distance come out the same whichever clone takes which side, so the
    // test does not depend on their order in the kind list: 50 + 50 = 100.
    EXPECT_NEAR(std::hypot(targets[0].x - targets[1].x, targets[0].z - targets[1].z), 100.0f, 1e-3f);
    // Without a trace entry the clones hide.
    Actors().GetUnitHistories().Clear(4);
    Pairs().RunPass(0);
    EXPECT_EQ(Pairs().GetKindList(8)[0]->m_second->GetStatusModule()->GetState() & 0x5880u, 0x5880u);
}

TEST_F(PairClassesTest, AMovingCloneFollowsAtItsTurnedOffsetUnlessItMovesOnItsOwn) {
    static const std::uint8_t kLink[11] = {0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0};
    CVeskDataBase* source = MakeUnit(0, 4);
    source->GetPositionModule()->m_rotation.y = 1.5707964f;
    for (bool onItsOwn : {false, true}) {
        source->GetPositionModule()->SetMoveTarget({0.0f, 0.0f, 0.0f, 1.0f});
        CVeskDataBase* clone = Clone(32);
        ASSERT_NE(clone, nullptr);
        if (onItsOwn) clone->GetActionModule()->m_stateFlags |= Bit(47);
        CVeskPairBase* pair = Pairs().CreatePair(source, clone, 6);
        pair->SetLinkedObject(kLink);
        // CreatePair does not run Init, so a test that makes a pair directly calls it by hand,
        // here once the link is in place.
        pair->Init();
        const Vector4 o = static_cast<CVeskPairLv1CloneUnit*>(pair)->GetTurnedLinkOffset();
        EXPECT_NEAR(o.x, 0.0f, 1e-5f);
        EXPECT_EQ(o.z, -10.0f);
        EXPECT_EQ(o.w, 0.0f);
        source->GetPositionModule()->SetMoveTarget({30.0f, 0.0f, 40.0f, 1.0f});
        Pairs().RunCollisionLevel(0);
        const Vector4 target = clone->GetPositionModule()->GetMoveTarget();
        // The source's z of 40 plus the offset's -10 gives 30. With bit 47 set the clone is not
        // moved along, so z 0 is expected, though its input still follows the source.
        EXPECT_NEAR(target.z, onItsOwn ? 0.0f : 30.0f, 1e-4f) << onItsOwn;
        EXPECT_EQ(static_cast<PairTestInput*>(clone->GetInputModule())->m_source,
                  source->GetInputModule());
        Pairs().DropPairsOfActor(clone);
        EXPECT_EQ(static_cast<PairTestInput*>(clone->GetInputModule())->m_source, nullptr);
    }
}

TEST_F(PairClassesTest, ACloneEndingWithItsSourceQueuesTheFollowUp) {
    // The index parameter is the follow-up request. With skill 115 learned, 104 turns into 105;
    // without it, 104 is queued as it is; with no parameter set, nothing is queued. The 4 in the
    // expected text is the source's id, so the request goes to the source, not to the clone.
    struct Case {
        std::int16_t followUp;
        std::int32_t learned;
        const char* expected;
    } const cases[] = {{104, 115, "Status4:105"}, {104, -1, "Status4:104"}, {-1, 115, nullptr}};
    for (const Case& c : cases) {
        m_world.calls.clear();
        m_world.learnedSkill = c.learned;
        CVeskDataBase* source = MakeUnit(0, 4);
        CVeskDataBase* clone = Clone(32);
        CVeskPairBase* pair = Pairs().CreatePair(source, clone, 6);
        if (c.followUp >= 0) pair->SetIndexParam(c.followUp);
        pair->Init();
        // Bit 39 in the source's request flags ends the pair in the next pass. The clone is then
        // marked removed rather than freed on the spot, so its state can still be read.
        source->GetActionModule()->m_requestFlags |= Bit(39);
        Pairs().RunPass(0);
        EXPECT_EQ(Pairs().GetUsedCount(), 0u);
        EXPECT_TRUE(clone->GetStatusModule()->TestState(actorstate::kRemoved));
        EXPECT_EQ(m_world.calls, c.expected != nullptr ? std::vector<std::string>{c.expected}
                                                       : std::vector<std::string>{});
        ClearAllActors();
    }
}

TEST_F(PairClassesTest, AGrabbedVictimBreaksFreeOnlyAfterMoreThanTheStruggleLimit) {
    m_bind[2] = 3;
    CVeskDataBase* grabber = MakeUnit(0, 1);
    CVeskDataBase* victim = MakeUnit(0, 2);
    ActionOf(grabber).m_attributes.set(19);
    // The press is held for the whole test, so each pass counts one more. The pass that makes the
    // pair counts already: passes 1 to 3 reach the limit of 3 and still hold, the fourth exceeds
    // it and sets bit 57.
    static_cast<PairTestInput*>(victim->GetInputModule())->m_pressed = 1u << 2;
    ASSERT_TRUE(Request(17, grabber, victim));
    for (int press = 1; press <= 3; ++press) {
        Pairs().RunPass(0);
        EXPECT_NE(FlagsB(victim) & Bit(55), 0u) << press;
        EXPECT_EQ(FlagsB(victim) & Bit(57), 0u) << press;
    }
    Pairs().RunPass(0);
    EXPECT_NE(FlagsB(victim) & Bit(57), 0u);
    EXPECT_EQ(CountKind(17), 1u);
    // Breaking free takes a pass of its own: bit 57 shows while the pair still exists, and the
    // pair ends, clearing bits 55 to 57, in the pass after.
    Pairs().RunPass(0);
    EXPECT_EQ(CountKind(17), 0u);
    EXPECT_EQ(FlagsB(victim) & (Bit(55) | Bit(56) | Bit(57)), 0u);
}

TEST_F(PairClassesTest, AThrowOfNoTimeEndsInTheStepThatStartsIt) {
    m_bind[0] = -2;
    m_bind[1] = 0;
    CVeskDataBase* grabber = MakeUnit(0, 1);
    CVeskDataBase* victim = MakeUnit(0, 2);
    ActionOf(grabber).m_attributes.set(19).set(75);
    ASSERT_TRUE(Request(17, grabber, victim));
    Pairs().RunPass(0);
    EXPECT_EQ(CountKind(17), 0u);
}

TEST_F(PairClassesTest, ANormalBindHoldsWhileBothNodesSayItDoes) {
    // Attribute 35 is asked of the first actor and 76 of the second. Losing either one ends the
    // bind in its first pass.
    struct Case {
        bool holder35, held76, holds;
    } const cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        CVeskDataBase* a = MakeUnit(0, 1);
        CVeskDataBase* b = MakeUnit(0, 2);
        ActionOf(a).m_attributes.set(35, c.holder35);
        ActionOf(b).m_attributes.set(76, c.held76);
        ASSERT_TRUE(Request(16, a, b));
        Pairs().RunPass(0);
        EXPECT_EQ(CountKind(16), c.holds ? 1u : 0u);
        Actors().DeleteAllActors();
    }
}

TEST_F(PairClassesTest, ASecondRiderIsRefusedAndNeverChangesTheMount) {
    CVeskDataBase* rider = MakeUnit(0, 1);
    CVeskDataBase* late = MakeUnit(0, 2);
    CVeskDataBase* mount = MakeUnit(10, 3);
    rider->GetStatusModule()->SetState(Bit(0)); // player 0's actor
    ActionOf(rider).m_attributes.set(14);
    ActionOf(late).m_attributes.set(14);
    ASSERT_TRUE(Request(4, rider, mount));
    ASSERT_TRUE(Request(4, late, mount));
    Pairs().RunPass(0);
    auto* mountInput = static_cast<PairTestInput*>(mount->GetInputModule());
    EXPECT_EQ(mountInput->m_source, rider->GetInputModule());
    EXPECT_EQ(m_world.calls, (std::vector<std::string>{"RidingView0", "ShowMountPanel"}));
    EXPECT_EQ(Pairs().GetPairedActorIdA(3), 1u);
    EXPECT_EQ(Pairs().GetPairedActorIdB(1), 3u);
    mount->GetPositionModule()->Warp({10.0f, 20.0f, 30.0f, 1.0f});
    Pairs().RunCollisionLevel(0);
    const Vector4 seat = rider->GetPositionModule()->GetMoveTarget();
    EXPECT_EQ(seat.x, 10.0f); // no seat offset: exactly on the mount
    EXPECT_EQ(seat.z, 30.0f);
    Pairs().BeginFrame();
    EXPECT_EQ(ActionOf(late).m_defaultResets, 1);
    EXPECT_EQ(ActionOf(rider).m_defaultResets, 0);
    // Taking attribute 14 from the refused rider must leave the first ride alone: its pair is the
    // one still counted, and the mount's input still follows the first rider.
    ActionOf(late).m_attributes.reset(14);
    Pairs().RunPass(0);
    EXPECT_EQ(CountKind(4), 1u);
    EXPECT_EQ(mountInput->m_source, rider->GetInputModule()); // the refused pair dismounted no one
    // A battle flag ends the ride although the rider still has attribute 14. The end undoes what
    // the start did: the rider returns to its default node, the mount's input loses its source and
    // the panel is hidden.
    m_world.battleFlags = Bit(35);
    Pairs().RunPass(0);
    EXPECT_EQ(CountKind(4), 0u);
    EXPECT_EQ(ActionOf(rider).m_defaultResets, 1);
    EXPECT_EQ(mountInput->m_source, nullptr);
    EXPECT_EQ(m_world.calls.back(), "HideMountPanel");
}

TEST_F(PairClassesTest, AVehicleAimsByInputOnlyWhileItsRidePairHoldsAPlayerRider) {
    CVeskDataBase* rider = MakeUnit(0, 1);
    CVeskDataBase* vehicle = MakeUnit(10, 3);
    CVeskDataBase* beast = MakeUnit(0, 4); // a mount that is no vehicle
    ActionOf(rider).m_attributes.set(14);
    S_AIM_STATE vehicleAim, beastAim;
    vehicleAim.status = vehicle->GetStatusModule();
    beastAim.status = beast->GetStatusModule();
    rider->GetStatusModule()->SetState(Bit(1)); // player 1's actor, not yet riding
    EXPECT_FALSE(vehicleAim.IsPlayerSteered());
    ASSERT_TRUE(Request(4, rider, vehicle));
    Pairs().RunPass(0);
    EXPECT_TRUE(vehicleAim.IsPlayerSteered());
    // Bits 0 and 1 mark the actors of players 0 and 1; with both clear the ride pair still exists
    // but the vehicle no longer counts as steered.
    rider->GetStatusModule()->ClearState(Bit(0) | Bit(1)); // a computer's rider steers nothing by pad
    EXPECT_FALSE(vehicleAim.IsPlayerSteered());
    rider->GetStatusModule()->SetState(Bit(0));
    EXPECT_TRUE(vehicleAim.IsPlayerSteered());
    ActionOf(rider).m_attributes.reset(14); // the ride ends with the riding attribute
    Pairs().RunPass(0);
    EXPECT_EQ(CountKind(4), 0u);
    EXPECT_FALSE(vehicleAim.IsPlayerSteered());
    // Only vehicles take their steering from the rider.
    ActionOf(rider).m_attributes.set(14);
    ASSERT_TRUE(Request(4, rider, beast));
    Pairs().RunPass(0);
    EXPECT_EQ(CountKind(4), 1u);
    EXPECT_FALSE(beastAim.IsPlayerSteered());
}

TEST_F(PairClassesTest, ARideCheckAllowsAVehicleOnlyWhileNoRidePairSeatsSomeoneOnIt) {
    CVeskDataBase* player = MakeUnit(0, 1);
    CVeskDataBase* other = MakeUnit(0, 2);
    CVeskDataBase* vehicle = MakeUnit(10, 3);
    player->GetStatusModule()->SetState(Bit(0));
    ActionOf(other).m_attributes.set(14);
    CVeskModuleBehaviorNpc behavior;
    behavior.m_status = player->GetStatusModule();
    behavior.Init();
    // Sets actor 3 as the target and updates again on each call, so each check sees the current
    // pairs and world values; 0x10 is the flag bit that allows the ride.
    const auto allowed = [&] {
        behavior.SetRideTarget(3);
        behavior.Update();
        return (behavior.GetRideCheck().flags & 0x10u) != 0;
    };
    EXPECT_TRUE(allowed());
    ASSERT_TRUE(Request(4, other, vehicle));
    Pairs().RunPass(0);
    EXPECT_FALSE(allowed()); // taken by the other unit
    ActionOf(other).m_attributes.reset(14);
    Pairs().RunPass(0);
    EXPECT_EQ(CountKind(4), 0u);
    EXPECT_TRUE(allowed()); // free again once that ride ends
    // A vehicle with no charges left, or one whose kind flag takes no riders, is refused.
    m_world.armyRecordValue = 0;
    EXPECT_FALSE(allowed());
    m_world.armyRecordValue = 3;
    EXPECT_TRUE(allowed());
    // The cast holds because kind 10 is built with the arms status. The charges were put back
    // first, so only the cleared kind flag can cause this refusal.
    static_cast<CVeskModuleStatusArms*>(vehicle->GetStatusModule())->m_kindFlags = 0;
    EXPECT_FALSE(allowed());
}

TEST_F(PairClassesTest, AnOrbitKeepsItsMinimumRadiusAndAStillActorDoesNotMove) {
    struct Case {
        float caughtStep;
        float expectedX;
    } const cases[] = {{1.0f, 150.0f}, {0.0f, 100.0f}};
    for (const Case& c : cases) {
        CVeskDataBase* holder = MakeUnit(0, 1);
        CVeskDataBase* caught = MakeUnit(0, 2);
        PairTestAction& words = ActionOf(holder);
        words.m_hasAttackWords = true;
        const std::int32_t attack[6] = {0, 0, 10, 150, 3, 1}; // no turn, pull 10, at least 150, horizontal
        std::copy(attack, attack + 6, words.m_attackWords);
        // At x = 100 the caught actor is inside the minimum of 150, so it is pushed out to 150
        // instead of being pulled 10 closer to 90. With an action step of 0 it stays at 100.
        caught->GetPositionModule()->Warp({100.0f, 0.0f, 0.0f, 1.0f});
        caught->GetActionModule()->m_actionStep = c.caughtStep;
        ActionOf(caught).m_held = true;
        ASSERT_TRUE(Request(10, holder, caught));
        Pairs().RunPass(0);
        EXPECT_EQ(Pairs().CountRevolutionPairs(holder), 1u);
        EXPECT_NE(caught->GetActionModule()->m_requestFlags & Bit(56), 0u);
        Pairs().RunCollisionLevel(0);
        EXPECT_NEAR(caught->GetPositionModule()->GetPosition().x, c.expectedX, 1e-3f);
        caught->GetStatusModule()->SetState(Bit(10));
        Pairs().RunPass(0);
        EXPECT_EQ(CountKind(10), 0u);
        EXPECT_EQ(caught->GetActionModule()->m_requestFlags & Bit(56), 0u);
        Actors().DeleteAllActors();
    }
}

TEST_F(PairClassesTest, ABodyTakesOverItsFallenUnitAndThePairEndsInItsFirstPass) {
    CVeskDataBase* unit = MakeUnit(0, 1);
    unit->GetPositionModule()->Warp({5.0f, 6.0f, 7.0f, 1.0f});
    unit->GetPositionModule()->m_rotation.y = 4.0f;
    RequestDeadUnitPair(unit);
    const PairCreateRequest* request = Pairs().GetRequest(0, 0);
    ASSERT_NE(request, nullptr);
    // The id is reserved when the request is queued, while the actor itself is made in the pass.
    // It is copied out first because processing empties the request list.
    const std::int16_t bodyId = request->createdActorId;
    Pairs().RunPass(0);
    CVeskDataBase* body = Actors().GetActor(bodyId);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsInitialized());
    EXPECT_EQ(body->GetPositionModule()->GetPosition().z, 7.0f);
    // The yaw of 4 is carried over wrapped by one full turn to about -2.283, which is the same
    // heading.
    EXPECT_NEAR(body->GetPositionModule()->m_rotation.y, 4.0f - 6.2831855f, 1e-5f);
    EXPECT_EQ(Pairs().GetUsedCount(), 0u);
}

TEST_F(PairClassesTest, TheTrapWithTheLargestKeyPullsAndTheEarlierWinsATie) {
    CVeskDataBase* owner = MakeUnit(0, 1);
    EXPECT_EQ(Pairs().GetTrapPullPoint(owner).w, 1.0f);
    struct Trap {
        float key, x;
    } const traps[] = {{0.0f, 1.0f}, {2.0f, 2.0f}, {2.0f, 3.0f}, {1.0f, 4.0f}};
    // The two keys of 2 tie at x = 2 and x = 3. The first made wins, so a later key must be
    // strictly larger to replace it; the last trap's key of 1 checks that the newest does not
    // simply win.
    for (const Trap& t : traps) {
        CVeskDataBase* trap = Object(47);
        trap->GetPositionModule()->Warp({t.x, 0.0f, 0.0f, 1.0f});
        Pairs().CreatePair(owner, trap, 12)->SetKey(t.key);
    }
    EXPECT_EQ(Pairs().GetTrapPullPoint(owner).x, 2.0f);
}

TEST_F(PairClassesTest, BoomerangsOfOneThrowShareTheLargerValueButNeverTheSources) {
    CVeskDataBase* thrower = MakeUnit(0, 1);
    CVeskDataBase* source = Object(47);
    CVeskDataBase* other = Object(47);
    CVeskDataBase* otherThrow = Object(47);
    const float keys[3] = {5.0f, 5.0f, 6.0f};
    CVeskDataBase* objects[3] = {source, other, otherThrow};
    // The key tells the throws apart: the first two objects share 5 and the third has 6. All three
    // belong to the same thrower, so the thrower alone would not separate them.
    for (int i = 0; i < 3; ++i) {
        ActionOf(objects[i]).m_shared = 3;
        Pairs().CreatePair(thrower, objects[i], 13)->SetKey(keys[i]);
    }
    std::int32_t caller = 9;
    // The larger value wins in either direction. Here the caller's 9 replaces the other
    // boomerang's 3, while the source is left out by its pointer and the third object by its key;
    // below, the other's 12 raises the caller's 9.
    Pairs().SyncBoomerangValue(thrower, 5.0f, &caller, source);
    EXPECT_EQ(ActionOf(other).m_shared, 9);
    EXPECT_EQ(ActionOf(source).m_shared, 3);
    EXPECT_EQ(ActionOf(otherThrow).m_shared, 3);
    ActionOf(other).m_shared = 12;
    Pairs().SyncBoomerangValue(thrower, 5.0f, &caller, source);
    EXPECT_EQ(caller, 12);
}

TEST_F(PairClassesTest, AConsecutiveHitWindowOfZeroEndsInTheFirstPass) {
    CVeskDataBase* a = MakeUnit(0, 1);
    CVeskDataBase* b = MakeUnit(0, 2);
    m_common[67] = 0;
    ASSERT_TRUE(Request(14, a, b));
    Pairs().RunPass(0);
    EXPECT_EQ(CountKind(14), 0u);
}

} // namespace
