#include "tests/game/battle/ai/navigation/NavFixture.h"

#include "game/battle/ai/navigation/CoarseCells.h"
#include "game/battle/ai/navigation/FineCells.h"
#include "game/battle/ai/navigation/NavGrid.h"
#include "game/battle/ai/navigation/PathSearchPool.h"
#include "game/battle/ai/navigation/RouteCells.h"
#include "tests/game/battle/ai/navigation/BoxZones.h"

#include <limits>

namespace {

// The two linked areas and the unlinked third of the fixture, routed.
class NavPoolTest : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        LoadTwoLinkedAreas();
        auto stage = std::make_unique<fixtures::StageAreaWriter>();
        LoadStage(*stage);
        Grid().Build();
        GetAreaRouteTable()->ComputeAll();
    }
    CAlgPathSearchPool& Pool() { return m_ai->m_pathSearch; }
    bool Route(const SAlgCell& from, const SAlgCell& to, SAlgCell* out, std::uint8_t checkObstacles = 1,
               std::uint32_t seed = kNoCrossingSeed) {
        S_ALG_CELL_RULES rules;
        rules.checkObstacles = checkObstacles;
        return NextRouteCell(Pool(), Grid(), from, FieldCellCenterVector(from.x, from.z), to,
                             FieldCellCenterVector(to.x, to.z), seed, rules, out);
    }
};

TEST_F(NavPoolTest, RouteCellsCrossAtTheBorderAndStepOver) {
    SAlgCell cell;
    ASSERT_TRUE(Route({5, 5, 1}, {30, 5, 2}, &cell));
    EXPECT_EQ(cell.x, 19u);
    EXPECT_EQ(cell.z, 5u);
    EXPECT_EQ(cell.area, 1u);
    // On the crossing cell itself: the neighbour over the border, in the next area.
    ASSERT_TRUE(Route({19, 5, 1}, {30, 5, 2}, &cell));
    EXPECT_EQ(cell.x, 20u);
    EXPECT_EQ(cell.area, 2u);
    // Within one area the goal itself.
    ASSERT_TRUE(Route({5, 5, 1}, {15, 30, 1}, &cell));
    EXPECT_EQ(cell.x, 15u);
    EXPECT_EQ(cell.z, 30u);
    // No next area: no step, and the rules say so.
    std::uint8_t noRoute = 0;
    S_ALG_CELL_RULES rules;
    rules.noRouteOut = &noRoute;
    EXPECT_FALSE(NextRouteCell(Pool(), Grid(), {5, 5, 1}, FieldCellCenterVector(5, 5), {45, 5, 3},
                               FieldCellCenterVector(45, 5), kNoCrossingSeed, rules, &cell));
    EXPECT_EQ(noRoute, 1);
    EXPECT_EQ(cell.x, 5u);
}

// A connection from area 1's cell (5, 5) to area 2's cell (30, 5): a mover standing on its
// area-1 end takes it only for a goal across it; for a goal in its own area it walks off
// the end like anywhere else (it was held on the end for good).
TEST_F(NavPoolTest, AMoverOnAConnectionsEndTakesItOnlyForAGoalAcrossIt) {
    CBoxZones zones;
    zones.zones = {{1, 2, true, {{FieldCellCenterVector(5, 5), 400.0f, 400.0f}, {FieldCellCenterVector(30, 5), 400.0f, 400.0f}}}};
    SetStageZones(&zones);
    Grid().Build();
    struct Case {
        SAlgCell to;
        std::uint32_t connection, x, z;
    };
    const Case cases[] = {
        {{15, 30, 1}, 0xFFFFFFFFu, 15, 30}, // the goal in its own area
        {{30, 5, 2}, 0, 5, 5},              // across: the connection, from where it stands
    };
    for (const Case& c : cases) {
        std::uint32_t connection = 0xFFFFFFFFu;
        S_ALG_CELL_RULES rules;
        rules.connectionOut = &connection;
        SAlgCell cell;
        ASSERT_TRUE(NextRouteCell(Pool(), Grid(), {5, 5, 1}, FieldCellCenterVector(5, 5), c.to,
                                  FieldCellCenterVector(c.to.x, c.to.z), kNoCrossingSeed, rules, &cell))
            << c.to.x;
        EXPECT_EQ(connection, c.connection) << c.to.x;
        EXPECT_EQ(cell.x, c.x);
        EXPECT_EQ(cell.z, c.z);
    }
    SetStageZones(nullptr);
}

TEST_F(NavPoolTest, SeedsSpreadUnitsOverTheBorderAndNoSeedTakesTheNearest) {
    S_ALG_CELL_RULES rules;
    SAlgCell a, b;
    ASSERT_TRUE(ChooseCrossingCell(Grid(), 1, 2, {5, 12, 1}, {30, 20, 2}, kNoCrossingSeed, rules, &a));
    // |5 - 19| + |12 - z| + |30 - 19| + |20 - z| is least for every z of 12..20: the first.
    EXPECT_EQ(a.x, 19u);
    EXPECT_EQ(a.z, 12u);
    ASSERT_TRUE(ChooseCrossingCell(Grid(), 1, 2, {5, 12, 1}, {30, 20, 2}, 1, rules, &a));
    ASSERT_TRUE(ChooseCrossingCell(Grid(), 1, 2, {5, 12, 1}, {30, 20, 2}, 2, rules, &b));
    EXPECT_EQ(a.x, 19u);
    EXPECT_EQ(b.x, 19u);
    EXPECT_NE(a.z, b.z);
    // No usable border towards an area that is not a link.
    EXPECT_FALSE(ChooseCrossingCell(Grid(), 1, 3, {5, 12, 1}, {45, 20, 3}, 1, rules, &a));
    EXPECT_EQ(a.z, 12u);
}

TEST_F(NavPoolTest, ABlockShareAHitAndAnotherCheckAMiss) {
    SAlgCell cell;
    ASSERT_TRUE(Route({5, 5, 1}, {30, 5, 2}, &cell));
    EXPECT_EQ(Pool().GetComputeCount(), 1u);
    // Another start of block (0, 0), another goal of block (3, 0): the stored crossing.
    ASSERT_TRUE(Route({7, 8, 1}, {33, 3, 2}, &cell));
    EXPECT_EQ(Pool().GetComputeCount(), 1u);
    EXPECT_EQ(cell.z, 5u);
    // Its own choice: every row 3..8 is as near both ends, the first listed wins.
    ASSERT_TRUE(Route({7, 8, 1}, {33, 3, 2}, &cell, 0));
    EXPECT_EQ(Pool().GetComputeCount(), 2u);
    EXPECT_EQ(cell.z, 3u);
    ASSERT_TRUE(Route({7, 18, 1}, {33, 3, 2}, &cell));
    EXPECT_EQ(Pool().GetComputeCount(), 3u);
}

TEST_F(NavPoolTest, ThirtyTwoMissesOverwriteTheFirstEntryAndFailuresKeepTheHead) {
    S_ALG_CELL_RULES rules;
    rules.checkObstacles = 1;
    SAlgCell cell;
    // 33 questions of ring 0 (class 0, starts below column and row 64) with distinct
    // keys: starts of blocks (0..1, 0..3), goals of blocks (2..3, 0..3).
    std::uint32_t asked = 0;
    for (std::uint32_t g = 0; g < 8 && asked < 33; ++g)
        for (std::uint32_t f = 0; f < 8 && asked < 33; ++f, ++asked)
            ASSERT_TRUE(Pool().LookupCrossing(Grid(), {(f % 2) * 10 + 1, (f / 2) * 10 + 1, 1},
                                              {(g % 2) * 10 + 21, (g / 2) * 10 + 1, 2}, 2, kNoCrossingSeed, rules, &cell));
    EXPECT_EQ(Pool().GetComputeCount(), 33u);
    // The first entry now holds the 33rd question (start block (0, 0), goal block (2, 2)).
    const S_ALG_ROUTE_ENTRY* first = Pool().GetCrossingEntry(0);
    EXPECT_EQ(first->fromKey[0], 0u);
    EXPECT_EQ(first->toKey[0], 2u);
    EXPECT_EQ(first->toKey[1], 2u);
    EXPECT_EQ(Pool().GetCrossingHead(0), Pool().GetCrossingEntry(1));
    // The first question is no longer held; the third still is.
    ASSERT_TRUE(Pool().LookupCrossing(Grid(), {1, 11, 1}, {21, 1, 2}, 2, kNoCrossingSeed, rules, &cell));
    EXPECT_EQ(Pool().GetComputeCount(), 33u);
    ASSERT_TRUE(Pool().LookupCrossing(Grid(), {1, 1, 1}, {21, 1, 2}, 2, kNoCrossingSeed, rules, &cell));
    EXPECT_EQ(Pool().GetComputeCount(), 34u);
    // A failed computation empties the head entry and leaves the head where it was.
    const S_ALG_ROUTE_ENTRY* head = Pool().GetCrossingHead(0);
    EXPECT_FALSE(Pool().LookupCrossing(Grid(), {1, 1, 1}, {41, 1, 3}, 3, kNoCrossingSeed, rules, &cell));
    EXPECT_EQ(cell.x, 1u);
    EXPECT_EQ(Pool().GetCrossingHead(0), head);
    EXPECT_EQ(head->fromArea, 160);
}

TEST_F(NavPoolTest, PublishedTablesEmptyThePool) {
    SAlgCell cell;
    ASSERT_TRUE(Route({5, 5, 1}, {30, 5, 2}, &cell));
    EXPECT_EQ(Pool().GetCrossingEntry(0)->fromArea, 1);
    GetAreaRouteTable()->ComputeAll();
    for (std::uint32_t i = 0; i < CAlgPathSearchPool::kCrossingRings * CAlgPathSearchPool::kRingLength; ++i)
        ASSERT_EQ(Pool().GetCrossingEntry(i)->fromArea, 160) << i;
    EXPECT_EQ(Pool().GetCrossingHead(0), Pool().GetCrossingEntry(0));
    ASSERT_TRUE(Route({5, 5, 1}, {30, 5, 2}, &cell));
    EXPECT_EQ(Pool().GetComputeCount(), 2u);
}

TEST_F(NavPoolTest, BorderCellsAreKeptByExactCells) {
    S_ALG_CELL_RULES rules;
    SAlgCell cell;
    ASSERT_TRUE(Pool().LookupBorderCell(Grid(), 1, {5, 5, 1}, {15, 5, 1}, rules, &cell));
    EXPECT_EQ(Pool().GetComputeCount(), 1u);
    ASSERT_TRUE(Pool().LookupBorderCell(Grid(), 1, {5, 5, 1}, {15, 5, 1}, rules, &cell));
    EXPECT_EQ(Pool().GetComputeCount(), 1u);
    ASSERT_TRUE(Pool().LookupBorderCellFor(Grid(), {5, 6, 1}, {15, 5, 1}, rules, &cell));
    EXPECT_EQ(Pool().GetComputeCount(), 2u);
}

TEST_F(NavPoolTest, StraightStepsCrossingsAroundAnAreaAndItsExit) {
    S_ALG_CELL_RULES rules;
    rules.checkObstacles = 1;
    SAlgCell step;
    // The longer axis first: down column 5 to row 30, then along it.
    ASSERT_TRUE(PlanCoarseStraightStep(Grid(), {5, 5, 1}, {15, 30, 1}, rules, &step));
    EXPECT_EQ(step.x, 15u);
    EXPECT_EQ(step.z, 30u);
    // A blocked cell in column 10 cuts that column's run: the corner stops before it.
    Grid().BlockCell(20, 40);
    ASSERT_TRUE(PlanCoarseStraightStep(Grid(), {5, 5, 1}, {15, 30, 1}, rules, &step));
    EXPECT_EQ(step.x, 9u);
    EXPECT_EQ(step.z, 30u);
    // Around area 1's centre (10, 10): the seed picks the first offset tried.
    EXPECT_EQ(FindCrossingAroundArea(Grid(), 1, 0, rules).z, 10u);
    const SAlgCell seeded = FindCrossingAroundArea(Grid(), 1, 5, rules);
    EXPECT_EQ(seeded.x, 9u);
    EXPECT_EQ(seeded.z, 11u);
    Grid().BlockCell(20, 20);
    EXPECT_EQ(FindCrossingAroundArea(Grid(), 1, 0, rules).z, 11u);
    // A level-1 area has no exit; at level 2 its exit is the crossing towards area 2
    // nearest both centres.
    SAlgPlace exit;
    EXPECT_FALSE(ChooseExitCrossing(Grid(), 1, kNoCrossingSeed, rules, &exit));
    AreaRecord(1).kind = 2;
    ASSERT_TRUE(ChooseExitCrossing(Grid(), 1, kNoCrossingSeed, rules, &exit));
    EXPECT_EQ(exit.area, 2u);
    EXPECT_EQ(exit.position.x, 19 * 500 + 250.0f);
    EXPECT_EQ(exit.position.z, 10 * 500 + 250.0f);
    SAlgCell into;
    ASSERT_TRUE(FindCrossingStepInto(Grid(), {19, 10, 1}, 2, rules, &into));
    EXPECT_EQ(into.x, 20u);
    EXPECT_EQ(into.area, 2u);
    // A box is clear inside its area and not once it reaches over the border.
    EXPECT_TRUE(IsBoxClear(Grid(), {{3250.0f, 0.0f, 3250.0f, 1.0f}, 1}, 300.0f, rules));
    EXPECT_FALSE(IsBoxClear(Grid(), {{9900.0f, 0.0f, 3250.0f, 1.0f}, 1}, 300.0f, rules));
    // An unbounded place or radius is no box (its corners, infinity minus infinity, are
    // not numbers to turn into cells).
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(IsBoxClear(Grid(), {{inf, 0.0f, 3250.0f, 1.0f}, 1}, inf, rules));
    EXPECT_FALSE(IsBoxClear(Grid(), {{3250.0f, 0.0f, -inf, 1.0f}, 1}, 300.0f, rules));
}

} // namespace
