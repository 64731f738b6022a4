#include "tests/game/battle/ai/navigation/NavFixture.h"

#include "game/battle/ai/navigation/NavGrid.h"
#include "tests/game/battle/ai/navigation/BoxZones.h"
#include "game/data/AlgoFixData.h"

#include <cstring>
#include <limits>

namespace {

Vector4 NavAt(float x, float z) { return {x, 0.0f, z, 1.0f}; }

TEST_F(NavTest, TheAreaPackageFillsTheStageQueries) {
    auto writer = std::make_unique<fixtures::StageAreaWriter>();
    writer->Heights(3, 4, 3, 4, 700).Bit(10, 20).Wall(5, 5, 6, 5);
    LoadStage(*writer);
    EXPECT_EQ(GetAreaCellValueAt(3, 4), 700);
    EXPECT_EQ(GetAreaCellValue(NavAt(3 * 250 + 10, 4 * 250 + 240)), 700);
    EXPECT_EQ(GetAreaCellValueAt(256, 0), 0);
    EXPECT_TRUE(IsAreaBitSet(10, 20));
    EXPECT_FALSE(IsAreaBitSet(11, 20));
    EXPECT_FALSE(IsAreaBitSet(640, 0));
    // Links are directed, both closed by the wall; cells two apart are never linked.
    EXPECT_FALSE(AreAreaCellsLinkedAt(5, 5, 6, 5));
    EXPECT_FALSE(AreAreaCellsLinkedAt(6, 5, 5, 5));
    EXPECT_TRUE(AreAreaCellsLinkedAt(5, 5, 5, 6));
    EXPECT_TRUE(AreAreaCellsLinkedAt(5, 5, 6, 6));
    EXPECT_TRUE(AreAreaCellsLinkedAt(5, 5, 5, 5));
    EXPECT_FALSE(AreAreaCellsLinkedAt(5, 5, 7, 5));
}

// Zone 0 joins area 1 (its end a box of 200 about (1000, 1000)) to area 3 (about (5000,
// 1000)) both ways; zone 1 runs one way from area 2 to area 4.
TEST_F(NavTest, TheRoutesReadTheInstalledZones) {
    CBoxZones zones;
    zones.zones = {{1, 3, true, {{NavAt(1000.0f, 1000.0f), 200.0f, 200.0f}, {NavAt(5000.0f, 1000.0f), 200.0f, 200.0f}}},
                   {2, 4, false, {{NavAt(9000.0f, 9000.0f), 200.0f, 200.0f}, {NavAt(9500.0f, 9000.0f), 200.0f, 200.0f}}}};
    SetStageZones(&zones);
    EXPECT_TRUE(ZoneHereLinks(0, 1, 3));
    EXPECT_TRUE(ZoneHereLinks(0, 3, 1));
    EXPECT_TRUE(ZoneHereLinks(1, 2, 4));
    EXPECT_FALSE(ZoneHereLinks(1, 4, 2)) << "against its one way";
    EXPECT_FALSE(ZoneHereLinks(2, 1, 3)) << "no such zone";
    EXPECT_EQ(GetConnectionFarArea(0, NavAt(1000.0f, 1000.0f), 1), 3);
    EXPECT_EQ(GetConnectionFarArea(0, NavAt(1000.0f, 1000.0f), 3), 160);
    // A connection is the way between two places when it leads to the goal's area from the
    // end one stands on, or when both stand on it; never towards the area of one's own end.
    EXPECT_EQ(GetConnectionRouteIndex(NavAt(1000.0f, 1000.0f), NavAt(3000.0f, 3000.0f), 3), 0);
    EXPECT_EQ(GetConnectionRouteIndex(NavAt(5000.0f, 1000.0f), NavAt(3000.0f, 3000.0f), 1), 0);
    EXPECT_EQ(GetConnectionRouteIndex(NavAt(1000.0f, 1000.0f), NavAt(5050.0f, 1000.0f), 1), 0);
    EXPECT_EQ(GetConnectionRouteIndex(NavAt(1000.0f, 1000.0f), NavAt(3000.0f, 3000.0f), 1), -1);
    EXPECT_EQ(GetConnectionRouteIndex(NavAt(5000.0f, 1000.0f), NavAt(3000.0f, 3000.0f), 3), -1);
    EXPECT_EQ(GetConnectionRouteIndex(NavAt(3000.0f, 1000.0f), NavAt(5000.0f, 1000.0f), 3), -1);
    SetStageZones(nullptr);
    EXPECT_EQ(GetConnectionRouteIndex(NavAt(1000.0f, 1000.0f), NavAt(3000.0f, 3000.0f), 3), -1) << "without zones";
    EXPECT_EQ(GetConnectionFarArea(0, NavAt(1000.0f, 1000.0f), 1), 160);
}

TEST_F(NavTest, ADamagedPackageIsRefusedAndLeavesTheDataAsItWas) {
    auto writer = std::make_unique<fixtures::StageAreaWriter>();
    writer->Heights(0, 0, 0, 0, 900);
    LoadStage(*writer);
    fixtures::Bytes bytes = writer->Heights(0, 0, 0, 0, 100).Build();
    for (const std::size_t keep : {std::size_t{0}, std::size_t{20}, bytes.size() / 2, bytes.size() - 200000}) {
        const fixtures::Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
        EXPECT_FALSE(LoadStageAreaPackage(m_stage.get(), cut.data(), cut.size())) << keep;
        EXPECT_EQ(GetAreaCellValueAt(0, 0), 900) << keep;
    }
}

// Every cell's height is its own index, so each answer names the entry read. Points at
// the field's edges and past them, where the quick read inside the field gives way to
// the saturating one; link pairs at the grid's edges and ones that only wrap round the
// 32-bit range.
TEST_F(NavTest, TheCellQueriesAtTheFieldsEdgesAndBeyond) {
    for (std::uint32_t i = 0; i < StageAreaGrids::kCellCount; ++i) m_stage->heights[i] = static_cast<std::uint16_t>(i);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        float x, z;
        std::uint16_t entry;
    } points[] = {
        {0.0f, 0.0f, 0},           {-0.0f, -0.0f, 0},          {249.9f, 250.0f, 256},       {63999.9f, 0.0f, 255},
        {63999.9f, 63999.9f, 65535}, {64000.0f, 0.0f, 256},     {64000.0f, 250.0f, 512},     {0.0f, 64000.0f, 65535},
        {-10.0f, 0.0f, 65535},     {-0.5f, 0.0f, 0},           {nan, 0.0f, 65535},          {0.0f, inf, 65535},
        {-inf, 0.0f, 65535},       {5.0e9f, 0.0f, 65535},      {1000.0f, 500.0f, 2 * 256 + 4},
    };
    for (const auto& p : points) EXPECT_EQ(GetAreaCellValue(NavAt(p.x, p.z)), p.entry) << p.x << ", " << p.z;
    std::memset(m_stage->links, 0, sizeof m_stage->links);
    m_stage->links[5 * 256 + 0] = StageAreaGrids::kAllLinks;
    m_stage->links[0 * 256 + 5] = StageAreaGrids::kAllLinks;
    m_stage->links[5 * 256 + 255] = 1u << 2;
    m_stage->links[255 * 256 + 5] = 1u << 1;
    const struct {
        std::uint32_t x0, z0, x1, z1;
        bool linked;
    } pairs[] = {
        {0, 5, 1, 5, true},           {0, 5, 0xFFFFFFFFu, 5, false}, {5, 0, 5, 0xFFFFFFFFu, false},
        {0, 5, 0xFFFFFFFFu, 4, false}, {255, 5, 256, 5, true},       {5, 255, 5, 256, true},
        {255, 5, 254, 5, false},       {256, 5, 255, 5, false},      {0xFFFFFFFFu, 5, 0, 5, false},
    };
    for (const auto& q : pairs)
        EXPECT_EQ(AreAreaCellsLinkedAt(q.x0, q.z0, q.x1, q.z1), q.linked) << q.x0 << ", " << q.z0 << " to " << q.x1 << ", " << q.z1;
}

TEST_F(NavTest, WithoutStageDataTheQueriesAnswerAsWithoutAStage) {
    SetStageAreaGrids(nullptr);
    std::uint8_t edges[4] = {9, 9, 9, 9};
    GetAreaPassFlags(3, 3, edges);
    EXPECT_EQ(edges[0] + edges[1] + edges[2] + edges[3], 0);
    EXPECT_FALSE(AreAreaCellsLinkedAt(3, 3, 3, 3));
    EXPECT_EQ(GetAreaCellValue(NavAt(100.0f, 100.0f)), 0);
    SetStageAreaGrids(m_stage.get());
    GetAreaPassFlags(3, 3, edges);
    EXPECT_EQ(edges[0] + edges[1] + edges[2] + edges[3], 4);
}

// Coarse cell (10, 10) of one area over fine cells (20..21, 20..21) raised to 500;
// (12, 10) split along a diagonal; (14, 10) decided by the position (kind 5).
class NavGridTest : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        fixtures::StageWriter field;
        field.Area(1, 0, 10, 10).Area(2, 0, 12, 10);
        field.Cells(0, 0, 127, 127, 1, 1, 0).Cell(12, 10, 2, 1, 2).Cell(14, 10, 1, 1, 5);
        LoadField(field);
        m_writer->Heights(20, 20, 21, 21, 500).Heights(24, 20, 24, 20, 300).Heights(28, 20, 29, 21, 800);
    }
    void Build() {
        LoadStage(*m_writer);
        Grid().Build();
    }
    std::unique_ptr<fixtures::StageAreaWriter> m_writer = std::make_unique<fixtures::StageAreaWriter>();
};

TEST_F(NavGridTest, ObstacleHeightsOfFlatOpenSplitAndWalledCells) {
    Build();
    // Mutually connected fine cells keep a kind-0 cell flat whatever their heights.
    EXPECT_EQ(Grid().GetObstacleHeight(10, 10), 0);
    // A split cell always stores its highest fine cell; kind 5 counts each as 0.
    EXPECT_EQ(Grid().GetObstacleHeight(12, 10), 300);
    EXPECT_EQ(Grid().GetObstacleHeight(14, 10), 0);
    m_writer->Wall(20, 21, 21, 20);
    Build();
    EXPECT_EQ(Grid().GetObstacleHeight(10, 10), 500);
    EXPECT_EQ(Grid().GetCellHeightOrTerrain(10, 10), 500u);
    EXPECT_TRUE(Grid().IsObstacleAboveAt(NavAt(5100.0f, 5100.0f), 499));
    EXPECT_FALSE(Grid().IsObstacleAbove(10, 10, 500));
    EXPECT_EQ(CAlgNavGrid::GetFineGroundValue(28, 20), 0u);
    EXPECT_EQ(CAlgNavGrid::GetFineGroundValue(20, 21), 500u);
}

TEST_F(NavGridTest, BlockedCellsAndSquaresStayInsideTheGrid) {
    Build();
    Grid().BlockSquare(0, 0, 2);
    for (std::uint32_t z = 0; z < 4; ++z)
        for (std::uint32_t x = 0; x < 4; ++x) EXPECT_EQ(Grid().IsFineBlocked(x, z), x < 3 && z < 3) << x << "," << z;
    Grid().BlockCell(256, 3);
    Grid().BlockCell(3, 1000);
    Grid().BlockSquare(255, 255, 1);
    EXPECT_TRUE(Grid().IsFineBlocked(254, 254));
    EXPECT_TRUE(Grid().IsCoarseCellBlocked(1, 1));
    EXPECT_FALSE(Grid().IsCoarseCellBlocked(2, 2));
    Grid().UnblockCell(2, 2);
    EXPECT_FALSE(Grid().IsCoarseCellBlocked(1, 1));
    EXPECT_FALSE(Grid().IsCoarseCellBlocked(128, 0));
}

TEST_F(NavGridTest, SummariesCountTheStagesAreaBits) {
    // Coarse cell (20, 20) covers squares 100..104: three bits flag it, two do not.
    m_writer->Bit(100, 100).Bit(104, 104).Bit(102, 100);
    m_writer->Bit(110, 100).Bit(111, 100);
    // Kind 5 cells never count theirs.
    Build();
    EXPECT_TRUE(Grid().IsCoarseFlagged(20, 20));
    EXPECT_FALSE(Grid().IsCoarseFlagged(22, 20));
    // Fine cell (40, 40) looks at squares 100..102, (41, 40) at 102..104, (42, 40) at 105..107.
    EXPECT_TRUE(Grid().IsFineFlagged(40, 40));
    EXPECT_TRUE(Grid().IsFineFlagged(41, 40));
    EXPECT_FALSE(Grid().IsFineFlagged(42, 40));
    EXPECT_TRUE(Grid().IsFineFlaggedAt(NavAt(10300.0f, 10000.0f)));
    // Squares 70..74 x 50..54 lie in the kind-5 cell (14, 10).
    for (std::uint32_t i = 0; i < 5; ++i) m_writer->Bit(70 + i, 50);
    Build();
    EXPECT_FALSE(Grid().IsCoarseFlagged(14, 10));
    EXPECT_FALSE(Grid().IsFineFlagged(28, 20));
}

TEST_F(NavGridTest, CellsAreExcludedOnlyWithBattleFlag50) {
    // Cell (30, 30)'s second area 5 has its centre over cell (40, 40), whose second
    // area 6 is of kind 5.
    fixtures::StageWriter field;
    field.Area(5, 0, 40, 40).Area(6, 5, 90, 90);
    field.Cells(0, 0, 127, 127, 1, 1, 0).Cell(30, 30, 5, 5, 0).Cell(40, 40, 6, 6, 0);
    LoadField(field);
    m_writer->Heights(60, 60, 61, 61, 700).Wall(60, 60, 61, 60);
    Build();
    EXPECT_FALSE(CAlgNavGrid::IsCellExcluded(30, 30));
    EXPECT_EQ(Grid().GetObstacleHeight(30, 30), 700);
    SetBattleFlag(50);
    EXPECT_TRUE(CAlgNavGrid::IsCellExcluded(30, 30));
    EXPECT_FALSE(CAlgNavGrid::IsCellExcluded(31, 30));
    Grid().Build();
    EXPECT_EQ(Grid().GetObstacleHeight(30, 30), 0);
}

TEST_F(NavGridTest, ACliffNeedsAHighCellAClosedEdgeAndANeighbourAtTheLimit) {
    m_writer->Heights(50, 50, 50, 50, 600).Wall(50, 49, 50, 50);
    Build();
    EXPECT_TRUE(CAlgNavGrid::IsCliffCell(50, 50, 0));
    EXPECT_FALSE(CAlgNavGrid::IsCliffCell(50, 50, 600));
    // The neighbour must reach the limit: at limit 100 the open-ground neighbour is too low.
    EXPECT_FALSE(CAlgNavGrid::IsCliffCell(50, 50, 100));
    EXPECT_FALSE(CAlgNavGrid::IsCliffCell(51, 50, 0));
}

// Armies with their AI on and a record whose byte 17 is the weight less one.
class NavDensityTest : public NavGridTest {
protected:
    void Place(std::uint32_t slot, float x, float z, std::int8_t weightByte, std::uint64_t flags = 1) {
        m_records[slot].weight = weightByte;
        CAlgArmy* army = m_ai->GetArmy(slot);
        army->m_flags = flags;
        army->m_algoRecord = &m_records[slot];
        m_battle->GetArmy(slot).SetPosition(NavAt(x, z));
    }
    std::uint32_t RunPass() {
        std::uint32_t steps = 0;
        do {
            Grid().StepDensity(*m_ai);
            ++steps;
        } while (Grid().GetDensityCursor() != 0);
        return steps;
    }
    CAlgoFixData m_records[536] = {};
};

TEST_F(NavDensityTest, WeightsSpreadToOpenNeighboursAndPublishAfterThePass) {
    Build();
    Place(0, 10 * 250 + 5, 10 * 250 + 5, 0);    // weight 1, spread 1
    Place(1, 20 * 250 + 5, 10 * 250 + 5, 9);    // weight 10, spread 5
    Place(2, 0 * 250 + 5, 30 * 250 + 5, 9);     // column 0: three neighbours
    Place(3, 40 * 250 + 5, 10 * 250 + 5, -3);   // weight -2, spread 1
    Place(4, 40 * 250 + 5, 10 * 250 + 5, 2);    // weight 3 onto the same cell
    Place(5, -10.0f, 5.0f, 9);                  // outside: not counted
    Place(6, 50 * 250 + 5, 10 * 250 + 5, 9, 1 | 4); // the player's side: not counted
    Place(7, 60 * 250 + 5, 10 * 250 + 5, 9, 0);     // AI off
    // Five counting armies: one update runs the pass to its end.
    EXPECT_EQ(RunPass(), 1u);
    EXPECT_EQ(Grid().GetDensity(10, 10), 1);
    EXPECT_EQ(Grid().GetDensity(10, 11), 1);
    EXPECT_EQ(Grid().GetDensity(9, 10), 1);
    EXPECT_EQ(Grid().GetDensity(20, 10), 10);
    EXPECT_EQ(Grid().GetDensity(21, 10), 5);
    EXPECT_EQ(Grid().GetDensity(20, 9), 5);
    EXPECT_EQ(Grid().GetDensity(0, 30), 10);
    EXPECT_EQ(Grid().GetDensity(1, 30), 5);
    EXPECT_EQ(Grid().GetDensity(0, 29), 5);
    EXPECT_EQ(Grid().GetDensity(0, 31), 5);
    // -2 held at 0, then +3; each neighbour gets 1 and 1.
    EXPECT_EQ(Grid().GetDensity(40, 10), 3);
    EXPECT_EQ(Grid().GetDensity(41, 10), 2);
    EXPECT_EQ(Grid().GetDensity(50, 10), 0);
    EXPECT_EQ(Grid().GetDensity(60, 10), 0);
    EXPECT_EQ(Grid().GetDensityAt(NavAt(20 * 250 + 100, 10 * 250 + 100)), 10);
    EXPECT_EQ(Grid().GetDensity(256, 0), 0);
}

TEST_F(NavDensityTest, FifteenArmiesAnUpdateAndSumsHeldAt255) {
    Build();
    for (std::uint32_t slot = 0; slot < 60; ++slot) Place(slot, 5.0f + 250.0f * 100, 5.0f + 250.0f * 100, 126);
    Grid().StepDensity(*m_ai);
    EXPECT_EQ(Grid().GetDensityCursor(), 15u);
    // Nothing is published until the cursor has passed slot 535.
    EXPECT_EQ(Grid().GetDensity(100, 100), 0);
    Grid().StepDensity(*m_ai);
    EXPECT_EQ(Grid().GetDensityCursor(), 30u);
    // 60 armies take four updates, the fifth runs out at 536 and publishes.
    EXPECT_EQ(RunPass(), 3u);
    EXPECT_EQ(Grid().GetDensity(100, 100), 255);
    EXPECT_EQ(Grid().GetDensity(101, 100), 255);
    // The next pass starts from an empty accumulating grid.
    for (std::uint32_t slot = 0; slot < 60; ++slot) m_ai->GetArmy(slot)->m_flags = 0;
    RunPass();
    EXPECT_EQ(Grid().GetDensity(100, 100), 0);
}

} // namespace
