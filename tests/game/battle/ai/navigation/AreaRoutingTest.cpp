#include "tests/game/battle/ai/navigation/NavFixture.h"

#include "game/battle/ai/navigation/AreaRouting.h"
#include "game/battle/ai/navigation/NavGrid.h"
#include "game/battle/SpawnWaves.h"

#include <limits>
#include <random>
#include <vector>

namespace {

Vector4 RouteAt(float x, float z, float y = 0.0f) { return {x, y, z, 1.0f}; }
const std::array<std::uint8_t, 4> kOpenLink = {2, 2, 2, 2};
const std::array<std::uint8_t, 4> kClosedLink = {0, 0, 0, 0};

TEST_F(NavTest, CellAreasFollowTheSplitRule) {
    fixtures::StageWriter field;
    field.Area(4, 0, 1, 1).Area(5, 0, 3, 3);
    field.Cell(3, 3, 5, 4, 2).Cell(1, 1, 4, 4, 0).Cell(2, 2, 5, 4, 5);
    LoadField(field);
    const struct {
        float x, y, z;
        std::uint32_t area;
        bool in;
        std::uint8_t first;
    } kCases[] = {
        {1750.0f, 0.0f, 1600.0f, 5, true, 5},    // kind 2, u 250 >= v 100: first area
        {1600.0f, 0.0f, 1750.0f, 5, false, 160}, // u < v: second only
        {1600.0f, 0.0f, 1750.0f, 4, true, 160},
        {600.0f, 0.0f, 600.0f, 4, true, 160},    // kind 0 reports no first area
        {1200.0f, 0.0f, 1200.0f, 5, true, 5},    // kind 5 reports both
        {1200.0f, 0.0f, 1200.0f, 4, true, 5},
        {1750.0f, -1.0f, 1600.0f, 5, false, 5},  // below the field
        {64000.0f, 0.0f, 10.0f, 5, false, 160},  // off the field: cell 0
    };
    for (const auto& c : kCases) {
        const SAlgPlace place = {RouteAt(c.x, c.z, c.y), c.area};
        EXPECT_EQ(IsPositionInArea(place), c.in) << c.x << "," << c.z << " area " << c.area;
        EXPECT_EQ(GetCellAreasAt(place.position).first, c.first) << c.x << "," << c.z;
    }
    EXPECT_FALSE(IsPositionInArea({RouteAt(10.0f, 10.0f), 0}));
    // Coordinates with no integer value read cell 0 at offset 0 (a huge one once
    // overflowed the split rule's sum).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float bad : {nan, -1e30f, 1e30f}) {
        EXPECT_EQ(GetCellAreasAt(RouteAt(bad, bad)).second, 160) << bad;
        EXPECT_FALSE(IsPositionInArea({RouteAt(bad, 10.0f), 5}));
    }
    EXPECT_TRUE(IsCellInArea(3, 3, 4));
    EXPECT_FALSE(IsCellInArea(3, 3, 200));
    EXPECT_TRUE(IsFineCellInArea(7, 6, 5));
    EXPECT_EQ(GetAreaCentreCell(5).x, 3u);
}

// A row of areas 1..4 linked both ways, 5 apart from them, 6 linked to 1 and 2.
class NavRoutesTest : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        m_field.Area(1, 0, 10, 10).Area(2, 0, 20, 10).Area(3, 0, 30, 10).Area(4, 0, 40, 10).Area(5, 0, 60, 60);
        Join(1, 0, 2, 0, kOpenLink);
        Join(2, 1, 3, 0, kOpenLink);
        Join(3, 1, 4, 0, kOpenLink);
    }
    void Join(std::uint32_t a, std::uint32_t slotA, std::uint32_t b, std::uint32_t slotB, std::array<std::uint8_t, 4> state) {
        m_field.Link(a, slotA, static_cast<std::uint8_t>(b), state, state).Link(b, slotB, static_cast<std::uint8_t>(a), state, state);
    }
    void Compute() {
        LoadField(m_field);
        GetAreaRouteTable()->ComputeAll();
    }
    fixtures::StageWriter m_field;
};

TEST_F(NavRoutesTest, NextAreasAlongTheRowAndTheirDeadEnds) {
    Compute();
    EXPECT_EQ(NextAreaToward(1, 4, false, 0), 2u);
    EXPECT_EQ(NextAreaToward(3, 4, false, 0), 4u);
    EXPECT_EQ(NextAreaToward(4, 1, false, 0), 3u);
    EXPECT_EQ(NextAreaToward(2, 2, false, 0), 2u);
    EXPECT_EQ(NextAreaToward(5, 1, true, 0), 160u);
    EXPECT_EQ(NextAreaToward(1, 200, true, 0), 160u);
    EXPECT_TRUE(IsAreaReachable(1, 4, 0));
    EXPECT_TRUE(IsAreaReachable(4, 4, 0));
    EXPECT_FALSE(IsAreaReachable(1, 5, 0));
    // Area 0 is none, even towards itself.
    EXPECT_FALSE(IsAreaReachable(0, 0, 0));
    EXPECT_FALSE(IsAreaReachable(0, 1, 0));
    EXPECT_TRUE(AreasLinked(1, 2, 0));
    EXPECT_FALSE(AreasLinked(1, 3, 0));
}

TEST_F(NavRoutesTest, ARouteIsHeldWhereTheOtherSideHoldsAnAreaOnIt) {
    Compute();
    EXPECT_FALSE(IsRouteHeldByOtherSide(1, 4, 0, 0));
    AreaRecord(3).held = 1;
    AreaRecord(3).holdingSide = 1;
    EXPECT_TRUE(IsRouteHeldByOtherSide(1, 4, 0, 0));
    EXPECT_FALSE(IsRouteHeldByOtherSide(1, 4, 1, 0));
    // The goal itself held does not count: the walk stops on arriving.
    EXPECT_FALSE(IsRouteHeldByOtherSide(1, 3, 0, 0));
    // No way on counts as held; no route asked (A = B, area 0) does not.
    EXPECT_TRUE(IsRouteHeldByOtherSide(1, 5, 0, 0));
    EXPECT_FALSE(IsRouteHeldByOtherSide(2, 2, 0, 0));
    EXPECT_FALSE(IsRouteHeldByOtherSide(0, 4, 0, 0));
}

TEST_F(NavRoutesTest, AClosedDirectLinkIsRoutedRoundByTheTables) {
    // 1 - 6 - 2 beside the closed 1 - 2.
    m_field.Area(6, 0, 15, 20);
    Join(1, 0, 2, 0, kClosedLink);
    Join(1, 1, 6, 0, kOpenLink);
    Join(6, 1, 2, 2, kOpenLink);
    Compute();
    EXPECT_EQ(NextAreaToward(1, 2, false, 0), 6u);
    EXPECT_FALSE(AreasLinked(1, 2, 0));
    EXPECT_TRUE(IsAreaReachable(1, 4, 0));
}

TEST_F(NavRoutesTest, UnfinishedTablesAnswerNoneUnlessForced) {
    LoadField(m_field);
    EXPECT_EQ(NextAreaToward(1, 4, false, 0), 160u);
    EXPECT_EQ(NextAreaToward(1, 4, true, 0), 2u);
    EXPECT_TRUE(GetAreaRouteTable()->IsTargetDone(0, 4));
    EXPECT_EQ(NextAreaToward(1, 4, false, 0), 2u);
}

TEST_F(NavRoutesTest, WithFlag50ASpecialNeighbourIsOnlyTheFallback) {
    // 1 reaches 4 through 2 (kind 3, centre over a cell whose second area 7 has kind
    // 5) or through 3; both are nearer 4 than 1 is (450), 2 the nearer (250, 300).
    fixtures::StageWriter field;
    field.Area(1, 0, 12, 14).Area(2, 3, 12, 10).Area(3, 0, 12, 17).Area(4, 0, 12, 11).Area(7, 5, 90, 90);
    field.Cell(12, 10, 7, 7, 0);
    m_field = field;
    Join(1, 0, 2, 0, kOpenLink);
    Join(1, 1, 3, 0, kOpenLink);
    Join(2, 1, 4, 0, kOpenLink);
    Join(3, 1, 4, 1, kOpenLink);
    Compute();
    ASSERT_EQ(AreaRecord(1).liveCosts[0][4], 450);
    ASSERT_EQ(AreaRecord(2).liveCosts[0][4], 250);
    ASSERT_EQ(AreaRecord(3).liveCosts[0][4], 300);
    EXPECT_EQ(NextAreaToward(1, 4, false, 0), 2u);
    SetBattleFlag(50);
    EXPECT_EQ(NextAreaToward(1, 4, false, 0), 3u);
    // Without the other way the special neighbour is taken.
    AreaRecord(1).links[1].stateA[0] = 0;
    EXPECT_EQ(NextAreaToward(1, 4, false, 0), 2u);
}

// Random graphs of 24 areas: the route follows the tables' distances to the goal,
// so a goal is reachable exactly when the table has a distance for it. 30 graphs of
// 576 pairs found every fault the table-following walk was written against.
TEST_F(NavTest, ReachabilityOnRandomGraphsMatchesTheDistanceTables) {
    std::mt19937 random(92);
    for (std::uint32_t graph = 0; graph < 30; ++graph) {
        fixtures::StageWriter field;
        constexpr std::uint32_t kAreas = 24;
        std::uint32_t slots[kAreas + 1] = {};
        for (std::uint32_t a = 1; a <= kAreas; ++a)
            field.Area(a, 0, static_cast<std::uint8_t>(4 * a), static_cast<std::uint8_t>(random() % 120));
        for (std::uint32_t i = 0; i < 30; ++i) {
            const std::uint32_t a = 1 + random() % kAreas, b = 1 + random() % kAreas;
            if (a == b || slots[a] >= 8 || slots[b] >= 8) continue;
            const std::array<std::uint8_t, 4> state = random() % 4 == 0 ? kClosedLink : kOpenLink;
            field.Link(a, slots[a]++, static_cast<std::uint8_t>(b), state, state);
            field.Link(b, slots[b]++, static_cast<std::uint8_t>(a), state, state);
        }
        LoadField(field);
        GetAreaRouteTable()->ComputeAll();
        for (std::uint32_t a = 1; a <= kAreas; ++a) {
            for (std::uint32_t b = 1; b <= kAreas; ++b) {
                const bool tabled = a == b || AreaRecord(a).liveCosts[0][b] != 65535;
                ASSERT_EQ(IsAreaReachable(a, b, 0), tabled) << "graph " << graph << ": " << a << " to " << b;
            }
        }
    }
}

class NavPlacementTest : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        fixtures::StageWriter field;
        field.Area(1, 0, 50, 51).Area(2, 0, 60, 60).Area(3, 0, 70, 70);
        field.Cell(50, 51, 1, 1, 0).Cell(49, 50, 1, 1, 0).Cells(60, 60, 61, 61, 2, 2, 0).Cell(62, 60, 3, 3, 0);
        field.Link(2, 0, 3, kOpenLink, kOpenLink).Link(3, 0, 2, kOpenLink, kOpenLink);
        LoadField(field);
        m_stageWriter = std::make_unique<fixtures::StageAreaWriter>();
    }
    std::unique_ptr<fixtures::StageAreaWriter> m_stageWriter;
};

TEST_F(NavPlacementTest, GroundNearAPositionInTheOffsetsOrder) {
    LoadStage(*m_stageWriter);
    Vector4 found;
    // (0, 1) comes before (-1, 0).
    ASSERT_TRUE(FindNearbyGroundPosition(RouteAt(50 * 500 + 10, 50 * 500 + 10), &found));
    EXPECT_EQ(found.x, 25250.0f);
    EXPECT_EQ(found.z, 25750.0f);
    // No ground under the centre of (50, 51): the next cell of the order.
    m_stageWriter->Heights(101, 103, 101, 103, 30000);
    LoadStage(*m_stageWriter);
    ASSERT_TRUE(FindNearbyGroundPosition(RouteAt(50 * 500 + 10, 50 * 500 + 10), &found));
    EXPECT_EQ(found.x, 24750.0f);
    EXPECT_EQ(found.z, 25250.0f);
    EXPECT_FALSE(FindNearbyGroundPosition(RouteAt(100 * 500, 100 * 500), &found));
    EXPECT_FALSE(FindNearbyGroundPosition(RouteAt(-1.0f, 0.0f), &found));
    ASSERT_TRUE(FindNearestAreaCentre(RouteAt(58000.0f, 58000.0f), &found));
    EXPECT_EQ(found.x, 70 * 500 + 250.0f);
}

TEST_F(NavPlacementTest, StandingPlacesAroundBlockedCells) {
    LoadStage(*m_stageWriter);
    Grid().Build();
    const SAlgPlace place = {RouteAt(60 * 500 + 10, 60 * 500 + 10), 2};
    SAlgPlace out;
    ASSERT_TRUE(FindStandablePosition(Grid(), place, true, 0, &out));
    EXPECT_EQ(out.position.x, place.position.x);
    // Its fine cell blocked: the fine search from (121, 121) in the offsets' order.
    Grid().BlockCell(120, 120);
    ASSERT_TRUE(FindStandablePosition(Grid(), place, true, 0, &out));
    EXPECT_EQ(out.position.x, 121 * 250 + 125.0f);
    EXPECT_EQ(out.position.z, 121 * 250 + 125.0f);
    EXPECT_EQ(out.area, 2u);
    // A whole area blocked: strict finds nothing, the linked rule steps into area 3.
    for (std::uint32_t z = 120; z < 124; ++z)
        for (std::uint32_t x = 120; x < 124; ++x) Grid().BlockCell(x, z);
    EXPECT_FALSE(FindStandablePosition(Grid(), place, true, 0, &out));
    EXPECT_EQ(out.position.x, place.position.x);
    ASSERT_TRUE(FindStandablePosition(Grid(), place, false, 0, &out));
    EXPECT_EQ(out.area, 3u);
    // (3, 0) is the first offset that reaches area 3's cells.
    EXPECT_EQ(out.position.x, 124 * 250 + 125.0f);
    EXPECT_EQ(out.position.z, 121 * 250 + 125.0f);
    // A closed area places nothing.
    AreaRecord(2).mark = 3;
    EXPECT_FALSE(FindStandablePosition(Grid(), place, false, 0, &out));
}

TEST_F(NavPlacementTest, RandomPointsWithoutRangeStayPut) {
    const SAlgPlace place = {RouteAt(60 * 500 + 10, 60 * 500 + 20), 2};
    for (const std::int32_t range : {0, 1}) {
        const Vector4 p = RandomPointInArea(place, range);
        EXPECT_EQ(p.x, place.position.x);
        EXPECT_EQ(p.z, place.position.z);
    }
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(IsPositionInArea({RandomPointInArea(place, 600), 2}));
}

TEST_F(NavTest, ABattlePointIsActiveOnlyWhileSetUpAndInStateOne) {
    struct Case {
        std::int32_t index, state;
        bool active;
    };
    for (const Case& c : {Case{-1, 1, false}, Case{5, 1, true}, Case{5, 0, false}, Case{5, 2, false}}) {
        S_SPAWN_POINT* point = m_battle->GetSpawnPointRecord(5);
        ASSERT_NE(point, nullptr);
        point->index = c.index;
        point->state = c.state;
        EXPECT_EQ(IsBattlePointActive(5), c.active) << c.index << " " << c.state;
        EXPECT_FALSE(IsBattlePointActive(4)); // a record never set up
    }
    EXPECT_FALSE(IsBattlePointActive(64));
    EXPECT_FALSE(IsBattlePointActive(0xFFFFFFFFu));
    m_battle->GetSpawnPointRecord(5)->state = 1;
    CBattle::SetInstance(nullptr);
    EXPECT_FALSE(IsBattlePointActive(5));
    CBattle::SetInstance(m_battle.get());
}

} // namespace
