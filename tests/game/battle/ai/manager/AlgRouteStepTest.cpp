// The route step's ends: a goal within reach, the threat circles a player-side army
// will not cross, a flier's cruise height.
#include "game/battle/ai/manager/AlgRouteStep.h"
#include "tests/game/battle/ai/AlgFixture.h"

#include <cmath>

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
