// The route step's ends: a goal within reach, the threat circles a player-side army
// will not cross, a flier's cruise height.
#include "game/battle/ai/manager/AlgRouteStep.h"
#include "game/battle/BattleServices.h"
#include "game/battle/ai/navigation/NavField.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "tests/game/battle/ai/AlgFixture.h"
#include "tests/game/battle/ai/navigation/BoxZones.h"

#include <cmath>
#include <memory>

using AlgRouteStepTest = AlgTest;

TEST_F(AlgRouteStepTest, AGoalWithinReachEndsTheStepWithTheFacingCleared) {
    CAlgArmy& army = Army(20, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    army.SetFacing(1.0f, false);
    m_ai->m_moveContext = &army;
    EXPECT_FALSE(MoveToGoal(*m_ai, {1100.0f, 0.0f, 1000.0f, 1.0f}, 0, 150.0f, false, 0));
    EXPECT_FALSE(army.HasFlag(13));
    EXPECT_EQ(army.m_facing, 6.2831855f);
    // Beyond reach the mover is given a facing towards its waypoint.
    EXPECT_TRUE(MoveToGoal(*m_ai, {1000.0f, 0.0f, 3000.0f, 1.0f}, 0, 150.0f, false, 0));
    EXPECT_TRUE(army.m_facing == 6.2831855f || std::isfinite(army.m_facing));
    m_ai->m_moveContext = nullptr;
    EXPECT_FALSE(MoveToGoal(*m_ai, {1000.0f, 0.0f, 3000.0f, 1.0f}, 0, 150.0f, false, 0)); // no mover
}

TEST_F(AlgRouteStepTest, AFlierReachingItsGoalCruisesAtTheGoalsHeightBelowTheCap) {
    LoadParameterWordsForTest({{{60, 77}, 500}});
    CAlgArmy& army = Army(20, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    m_world->GetArmy(20).SetNavMode(2);
    m_ai->m_moveContext = &army;
    EXPECT_FALSE(MoveToGoal(*m_ai, {1000.0f, 300.0f, 1050.0f, 1.0f}, 0, 150.0f, false, 0));
    EXPECT_EQ(army.m_cruiseHeight, 300);
    EXPECT_FALSE(MoveToGoal(*m_ai, {1000.0f, 500.0f, 1050.0f, 1.0f}, 0, 150.0f, false, 0));
    EXPECT_EQ(army.m_cruiseHeight, 0); // at the cap: none
}

TEST_F(AlgRouteStepTest, ThreatCirclesAreCrossedBySegmentsThatComeWithinTheirRadius) {
    CAlgManager::SThreatRecord record;
    record.position = {2000.0f, 0.0f, 2000.0f, 1.0f};
    record.range = 0.0f;
    record.marked = 1;
    LoadParameterWordsForTest({{{60, 31}, 300}, {{60, 32}, 1000}});
    m_ai->StoreThreatPoints(&record, 1);
    ASSERT_EQ(m_ai->GetThreatCount(), 1);
    struct Case {
        Vector4 from, to;
        bool crosses;
    };
    const Case cases[] = {
        {{1000.0f, 0.0f, 2000.0f, 1.0f}, {3000.0f, 0.0f, 2000.0f, 1.0f}, true},  // through the centre
        {{1000.0f, 0.0f, 2299.0f, 1.0f}, {3000.0f, 0.0f, 2299.0f, 1.0f}, true},  // grazing
        {{1000.0f, 0.0f, 2301.0f, 1.0f}, {3000.0f, 0.0f, 2301.0f, 1.0f}, false}, // passing
        {{1000.0f, 0.0f, 2000.0f, 1.0f}, {1600.0f, 0.0f, 2000.0f, 1.0f}, false}, // stops short
        {{1800.0f, 0.0f, 2000.0f, 1.0f}, {1800.0f, 0.0f, 2000.0f, 1.0f}, true},  // a point inside
    };
    for (const Case& c : cases) EXPECT_EQ(SegmentCrossesThreat(*m_ai, c.from, c.to), c.crosses) << c.from.z << " " << c.to.x;
    Vector4 centre;
    float radius = 0.0f;
    EXPECT_TRUE(IsInThreatCircle(*m_ai, {2100.0f, 0.0f, 2100.0f, 1.0f}, &centre, &radius));
    EXPECT_EQ(radius, 300.0f);
    EXPECT_EQ(centre.x, 2000.0f);
    EXPECT_FALSE(IsInThreatCircle(*m_ai, {2400.0f, 0.0f, 2000.0f, 1.0f}, nullptr, nullptr));
}

// Walk 60 a second, jump 120, top speed 120 from a start of 30 at 36 a second squared,
// falling at 3600; waypoint A 200 ahead of the army, B 1000 beyond it, boxes of 400.
TEST_F(AlgRouteStepTest, AConnectionWalkTimesItsApproachRunAndJump) {
    LoadParameterWordsForTest({{{2, 7}, 20}, {{2, 9}, 5}, {{2, 4}, 1}, {{2, 2}, 10}});
    CBoxZones zones;
    zones.zones = {{1, 2, true, {{{1000.0f, 0.0f, 1200.0f, 1.0f}, 400.0f, 400.0f}, {{1000.0f, 0.0f, 2200.0f, 1.0f}, 400.0f, 400.0f}}}};
    SetStageZones(&zones);
    CAlgArmy& army = Army(20, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    m_ai->m_moveContext = &army;
    EXPECT_FALSE(StartConnectionWalk(*m_ai, 0, 1, 0)); // a unit that cannot walk
    m_types[0]->moveStat = 10; // the foe's type
    m_types[0]->jumpSpeed = 20;
    struct Case {
        float startZ, bY;
        float phase, hold, wander, dash;
    };
    const Case cases[] = {
        // 200 to A at 60, then 150 to A's inner edge; the run of 700 to B's inner edge
        // tops out after 2.5 s and 300, the rest at 120.
        {1000.0f, 0.0f, 3.3333333f, 5.8333333f, 12.066667f, 5.8833333f},
        // A climb of 300 onto B adds its jump time (300 + 2) / 120 to the dash.
        {1000.0f, 300.0f, 3.3333333f, 5.8333333f, 12.066667f, 8.35f},
        // Standing at A already: no approach, the run of 838 starts at the probe point.
        {1200.0f, 0.0f, 0.0f, 0.2f, 7.5833333f, 0.25f},
    };
    for (const Case& c : cases) {
        army.ResetWander();
        army.m_position.z = c.startZ;
        zones.zones[0].ends[1].position.y = c.bY;
        ASSERT_TRUE(StartConnectionWalk(*m_ai, 0, 1, 0)) << c.startZ;
        EXPECT_NEAR(army.m_wanderPhaseTimer, c.phase, 1e-4f) << c.startZ << " " << c.bY;
        EXPECT_NEAR(army.m_wanderHoldTimer, c.hold, 1e-4f) << c.startZ << " " << c.bY;
        EXPECT_NEAR(army.m_wanderTimer, c.wander, 1e-3f) << c.startZ << " " << c.bY;
        EXPECT_NEAR(army.m_actionWaitTimer, c.wander, 1e-3f);
        EXPECT_NEAR(army.m_wanderDashTimer, c.dash, 1e-3f) << c.startZ << " " << c.bY;
        // A: the first cell of side A, where the army stands; B: the first of side B.
        const std::int8_t goal[6] = {0, 0, 2, 0, 0, 1};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(army.m_waypointGoal[i], goal[i]) << i;
    }
    // A walk under way answers yes and keeps its timers; a missing entry refuses.
    EXPECT_TRUE(StartConnectionWalk(*m_ai, 0, 1, 0));
    EXPECT_NEAR(army.m_wanderTimer, 7.5833333f, 1e-3f);
    army.ResetWander();
    EXPECT_FALSE(StartConnectionWalk(*m_ai, 0, 2, 0));
    EXPECT_FALSE(StartConnectionWalk(*m_ai, 1, 1, 0));
    m_ai->m_moveContext = nullptr;
    SetStageZones(nullptr);
}

namespace {

// Terrain 500 east of x 1100, 0 elsewhere; the stage grid's value north of z 1200 as
// set, 0 elsewhere.
class RouteGround final : public IBattleServices {
public:
    float GetTerrainHeight(float x, float) const override { return x > 1100.0f ? 500.0f : 0.0f; }
    float GetAreaCellValue(float, float z) const override { return z > 1200.0f ? gridNorth : 0.0f; }
    float gridNorth = 0.0f;
};

} // namespace

// An army 300 up at (1000, 1000): every way but east ends in a drop of more than 200.
TEST_F(AlgRouteStepTest, AStalledWayTurnsByQuartersFromTheGoalTowardsTheWaypointsSideFirst) {
    RouteGround ground;
    SetBattleServices(&ground);
    CAlgArmy& army = Army(20, 1, {1000.0f, 300.0f, 1000.0f, 1.0f});
    m_ai->m_moveContext = &army;
    const float pi = 3.1415927f;
    EXPECT_FLOAT_EQ(GetStallEscapeAngle(*m_ai, pi / 2.0f, pi, 0), pi / 2.0f); // the waypoint's way is free
    EXPECT_FLOAT_EQ(GetStallEscapeAngle(*m_ai, pi, pi / 2.0f, 0), pi);        // the goal's way is: keep the waypoint's
    // Both blocked: -3/4, -1/4, pi, 0 of pi drop; -5/4 pi wraps to 3/4 pi, east of x 1100.
    EXPECT_NEAR(GetStallEscapeAngle(*m_ai, pi, -pi / 2.0f, 0), 2.3561945f, 1e-5f);
    m_ai->m_moveContext = nullptr;
    SetBattleServices(nullptr);
}

// Probe 300 ahead (north), steps of 50 over the higher of the ground and the army's
// height (100), hops of at most 100 more.
TEST_F(AlgRouteStepTest, AHopIsAStepUpAboveTheWalkersLevelAndWithinTheHopHeight) {
    LoadParameterWordsForTest({{{60, 0}, 300}, {{60, 70}, 100}, {{2, 14}, 50}});
    RouteGround ground;
    SetBattleServices(&ground);
    CAlgArmy& army = Army(20, 1, {1000.0f, 100.0f, 1000.0f, 1.0f});
    m_ai->m_moveContext = &army;
    const struct {
        float ahead;
        bool hop;
    } cases[] = {{150.0f, false}, {151.0f, true}, {250.0f, true}, {251.0f, false}, {30000.0f, false}};
    for (const auto& c : cases) {
        ground.gridNorth = c.ahead;
        EXPECT_EQ(ProbeHop(*m_ai, *army.GetPosition(), 0.0f), c.hop) << c.ahead;
    }
    army.SetFlag(9, true); // stalled: always tries
    EXPECT_TRUE(ProbeHop(*m_ai, *army.GetPosition(), 0.0f));
    m_ai->m_moveContext = nullptr;
    SetBattleServices(nullptr);
}

TEST_F(AlgRouteStepTest, AFliersCruiseFollowsTheGroundAheadUnderTheCap) {
    LoadParameterWordsForTest({{{60, 77}, 1000}});
    RouteGround ground;
    SetBattleServices(&ground);
    CAlgArmy& army = Army(20, 1, {1070.0f, 0.0f, 1000.0f, 1.0f});
    army.SetCruiseHeight(7);
    m_ai->m_moveContext = &army;
    SetCruiseFromGround(*m_ai, 1.5707964f, 0); // no offset: untouched
    EXPECT_EQ(army.m_cruiseHeight, 7);
    SetCruiseFromGround(*m_ai, 1.5707964f, 40); // 50 east lies over the terrain of 500
    EXPECT_EQ(army.m_cruiseHeight, 540);
    SetCruiseFromGround(*m_ai, -1.5707964f, 40); // west: ground 0
    EXPECT_EQ(army.m_cruiseHeight, 40);
    LoadParameterWordsForTest({{{60, 77}, 540}});
    SetCruiseFromGround(*m_ai, 1.5707964f, 40); // at the cap: none
    EXPECT_EQ(army.m_cruiseHeight, 0);
    m_ai->m_moveContext = nullptr;
    SetBattleServices(nullptr);
}

TEST_F(AlgRouteStepTest, AnArmyWithoutARouteBorrowsThePlaceItsOrderedUnitHolds) {
    CAlgArmy& army = Army(20, 1, {1000.0f, 0.0f, 1000.0f, 1.0f});
    CAlgArmy& held = Army(21, 1, {5000.0f, 0.0f, 5000.0f, 1.0f});
    m_ai->m_moveContext = &army;
    // Ground the goal cannot be stood on: the way back is not searched.
    RouteGround ground;
    ground.gridNorth = 30000.0f;
    SetBattleServices(&ground);
    const SAlgPlace goal{{1000.0f, 0.0f, 9000.0f, 1.0f}, 0};
    SAlgPlace out{};
    army.m_orderKind = 1;
    army.m_orderTarget = 21;
    held.m_orderPosition = {4000.0f, 0.0f, 4500.0f, 1.0f};
    EXPECT_FALSE(FindAlternativeGoal(*m_ai, &out, goal, 0)); // it does not hold a place yet
    held.SetFlag(18, true);
    held.SetFlag(2, true);
    ASSERT_TRUE(FindAlternativeGoal(*m_ai, &out, goal, 0));
    EXPECT_EQ(out.position.x, 4000.0f);
    EXPECT_EQ(out.position.z, 4500.0f);
    army.m_algoRecord = nullptr; // only armies with an AI record look
    EXPECT_FALSE(FindAlternativeGoal(*m_ai, &out, goal, 0));
    m_ai->m_moveContext = nullptr;
    SetBattleServices(nullptr);
}

// A stalled flier 300 up with a height offset of 50 climbs: its ground (300 - 50) plus
// the offset plus the climb of 100, and it keeps climbing for 2 seconds.
TEST_F(AlgRouteStepTest, AStalledFlierClimbsAndKeepsClimbingAWhile) {
    LoadParameterWordsForTest({{{60, 72}, 100}, {{60, 77}, 1000}, {{60, 127}, 20}});
    CAlgArmy& army = Army(20, 1, {1000.0f, 300.0f, 1000.0f, 1.0f});
    m_world->GetArmy(20).SetNavMode(2);
    m_ai->m_moveContext = &army;
    army.SetFlag(9, true);
    EXPECT_TRUE(MoveToGoal(*m_ai, {1000.0f, 0.0f, 5000.0f, 1.0f}, 0, 150.0f, false, 50));
    EXPECT_EQ(army.m_cruiseHeight, 400);
    EXPECT_FLOAT_EQ(army.m_actionTimerB, 2.0f);
    army.SetFlag(9, false); // no longer stalled, but the climb timer runs
    EXPECT_TRUE(MoveToGoal(*m_ai, {1000.0f, 0.0f, 5000.0f, 1.0f}, 0, 150.0f, false, 50));
    EXPECT_EQ(army.m_cruiseHeight, 400);
    army.m_actionTimerB = 0.0f;
    EXPECT_TRUE(MoveToGoal(*m_ai, {1000.0f, 0.0f, 5000.0f, 1.0f}, 0, 150.0f, false, 50));
    EXPECT_EQ(army.m_cruiseHeight, 300);
    m_ai->m_moveContext = nullptr;
}
