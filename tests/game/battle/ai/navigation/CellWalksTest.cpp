#include "tests/game/battle/ai/navigation/NavFixture.h"

#include "game/battle/ai/navigation/AreaRouting.h"
#include "game/battle/ai/navigation/CoarseCells.h"
#include "game/battle/ai/navigation/FineCells.h"
#include "game/battle/ai/navigation/NavGrid.h"
#include "game/battle/ai/navigation/RouteCells.h"
#include "game/data/GameParameterBlocks.h"
#include "source/system/SystemHeap.h"

#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// One step of the exact walk of a segment between cell centres: the cell entered and,
// when the segment passes a lattice point, the two corner cells beside it.
struct SWalkStep {
    std::int64_t x, z;
    bool tie;
    std::int64_t c1x, c1z, c2x, c2z;
};

// The cells the segment from A's centre to B's centre passes, worked out in integers,
// up to and including B's cell.
std::vector<SWalkStep> ExactCellWalk(std::int64_t ax, std::int64_t az, std::int64_t bx, std::int64_t bz) {
    std::vector<SWalkStep> steps;
    const std::int64_t dx = bx - ax, dz = bz - az;
    const std::int64_t sx = dx > 0 ? 1 : -1, sz = dz > 0 ? 1 : -1;
    std::int64_t cx = ax, cz = az;
    while (cx != bx || cz != bz) {
        // The parameter of the next boundary in each axis, as a fraction num / den.
        const std::int64_t kx = dx > 0 ? cx + 1 : cx, kz = dz > 0 ? cz + 1 : cz;
        const std::int64_t nx = dx != 0 ? std::llabs(2 * kx - 2 * ax - 1) : 1, ex = dx != 0 ? std::llabs(2 * dx) : 0;
        const std::int64_t nz = dz != 0 ? std::llabs(2 * kz - 2 * az - 1) : 1, ez = dz != 0 ? std::llabs(2 * dz) : 0;
        // tx < tz when nx / ex < nz / ez; a zero denominator is no crossing at all.
        const std::int64_t lhs = ex == 0 ? 1 : nx * ez, rhs = ez == 0 ? 1 : nz * ex;
        const bool xFirst = ez == 0 || (ex != 0 && lhs < rhs);
        const bool zFirst = ex == 0 || (ez != 0 && rhs < lhs);
        SWalkStep step = {cx, cz, false, 0, 0, 0, 0};
        if (xFirst) {
            step.x = cx + sx;
        } else if (zFirst) {
            step.z = cz + sz;
        } else {
            step = {cx + sx, cz + sz, true, cx + sx, cz, cx, cz + sz};
        }
        steps.push_back(step);
        cx = step.x;
        cz = step.z;
    }
    return steps;
}

bool HasTie(const std::vector<SWalkStep>& steps) {
    for (const SWalkStep& s : steps)
        if (s.tie) return true;
    return false;
}

class NavWalksTest : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        fixtures::StageWriter field;
        field.Area(1, 0, 10, 10).Area(2, 0, 30, 10);
        field.Cells(0, 0, 127, 127, 1, 1, 0);
        LoadField(field);
        m_writer = std::make_unique<fixtures::StageAreaWriter>();
        m_rules.moveClass = 0;
    }
    void Build() {
        LoadStage(*m_writer);
        Grid().Build();
    }
    // The stage cell closed from every neighbour.
    void CloseStageCell(std::uint32_t x, std::uint32_t z) {
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx != 0 || dz != 0) m_writer->Wall(x + dx, z + dz, x, z);
    }
    // Fine cells from rows of text: '#' blocked.
    void DrawBlocked(std::uint32_t x0, std::uint32_t z0, const char* rows) {
        std::uint32_t x = x0, z = z0;
        for (const char* c = rows; *c != 0; ++c) {
            if (*c == '\n') {
                x = x0;
                ++z;
                continue;
            }
            if (*c == '#') Grid().BlockCell(x, z);
            ++x;
        }
    }
    std::unique_ptr<fixtures::StageAreaWriter> m_writer;
    S_ALG_CELL_RULES m_rules;
};

// Segments of up to 40 cells each way stay below the 100-step cap; 400 segments over
// 60 closed cells found the corner and arrival faults the walk was written against.
TEST_F(NavWalksTest, StageCellLineWalksMatchTheCellsTheSegmentCrosses) {
    std::mt19937 random(1192);
    std::set<std::pair<std::int64_t, std::int64_t>> closed;
    for (int i = 0; i < 60; ++i) {
        const std::int64_t x = 60 + random() % 40, z = 60 + random() % 40;
        closed.insert({x, z});
        CloseStageCell(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(z));
    }
    LoadStage(*m_writer);
    auto open = [&](std::int64_t x, std::int64_t z) { return closed.count({x, z}) == 0; };
    int tested = 0;
    for (int i = 0; i < 400; ++i) {
        const std::int64_t ax = 60 + random() % 40, az = 60 + random() % 40;
        const std::int64_t bx = 60 + random() % 40, bz = 60 + random() % 40;
        if (!open(ax, az)) continue;
        const std::vector<SWalkStep> walk = ExactCellWalk(ax, az, bx, bz);
        if (HasTie(walk)) continue;
        bool expected = true;
        for (const SWalkStep& s : walk) expected = expected && open(s.x, s.z);
        ++tested;
        ASSERT_EQ(IsCellLineWalkable(static_cast<std::uint32_t>(ax), static_cast<std::uint32_t>(az),
                                     static_cast<std::uint32_t>(bx), static_cast<std::uint32_t>(bz)),
                  expected)
            << ax << "," << az << " to " << bx << "," << bz;
    }
    EXPECT_GT(tested, 200);
}

TEST_F(NavWalksTest, ADiagonalWalkNeedsOneCornerPassageOpenAtEachCorner) {
    // (10, 10) to (13, 13): corners at (11, 10)/(10, 11), (12, 11)/(11, 12), ...
    m_writer->Wall(10, 10, 11, 10);
    LoadStage(*m_writer);
    EXPECT_TRUE(IsCellLineWalkable(10, 10, 13, 13));
    m_writer->Wall(10, 10, 10, 11);
    LoadStage(*m_writer);
    EXPECT_FALSE(IsCellLineWalkable(10, 10, 13, 13));
    // The diagonal passage itself must be open too.
    auto again = std::make_unique<fixtures::StageAreaWriter>();
    again->Wall(11, 11, 12, 12);
    LoadStage(*again);
    EXPECT_FALSE(IsCellLineWalkable(10, 10, 13, 13));
    EXPECT_TRUE(IsCellLineWalkable(10, 10, 11, 11));
    EXPECT_TRUE(IsCellLineWalkable(12, 12, 12, 12));
}

TEST_F(NavWalksTest, CoarseLineWalksMatchTheCellsTheSegmentCrossesButB) {
    std::mt19937 random(2192);
    std::set<std::pair<std::int64_t, std::int64_t>> blocked;
    Build();
    for (int i = 0; i < 60; ++i) {
        const std::int64_t x = 30 + random() % 40, z = 30 + random() % 40;
        blocked.insert({x, z});
        Grid().BlockCell(static_cast<std::uint32_t>(2 * x + 1), static_cast<std::uint32_t>(2 * z));
    }
    m_rules.checkObstacles = 1;
    auto open = [&](std::int64_t x, std::int64_t z) { return blocked.count({x, z}) == 0; };
    int tested = 0;
    for (int i = 0; i < 400; ++i) {
        const std::int64_t ax = 30 + random() % 40, az = 30 + random() % 40;
        const std::int64_t bx = 30 + random() % 40, bz = 30 + random() % 40;
        const std::vector<SWalkStep> walk = ExactCellWalk(ax, az, bx, bz);
        if (HasTie(walk)) continue;
        bool expected = open(ax, az);
        for (std::size_t s = 0; s + 1 < walk.size(); ++s) expected = expected && open(walk[s].x, walk[s].z);
        ++tested;
        const SAlgCell a = {static_cast<std::uint32_t>(ax), static_cast<std::uint32_t>(az), 1};
        const SAlgCell b = {static_cast<std::uint32_t>(bx), static_cast<std::uint32_t>(bz), 1};
        ASSERT_EQ(IsCoarseLineWalkable(Grid(), a, b, 1, m_rules), expected) << ax << "," << az << " to " << bx << "," << bz;
    }
    EXPECT_GT(tested, 200);
}

TEST_F(NavWalksTest, CoarseCellPassage) {
    fixtures::StageWriter field;
    field.Area(1, 0, 10, 10).Area(2, 0, 30, 10);
    field.Cells(0, 0, 127, 127, 1, 1, 0).Cell(5, 5, 2, 1, 2).Cell(6, 5, 1, 2, 5).Cell(7, 5, 1, 1, 0);
    LoadField(field);
    m_writer->Heights(12, 10, 12, 10, 900).Heights(14, 10, 14, 10, 500).Wall(14, 10, 15, 10).Wall(12, 10, 13, 10);
    Build();
    Grid().BlockCell(16, 17);
    const struct {
        std::uint32_t x, z, area;
        std::uint8_t obstacles, summary;
        std::uint32_t limit;
        bool passes;
    } kCases[] = {
        {5, 5, 1, 1, 0, 0, false},   // split cell, the tested area second
        {5, 5, 1, 0, 0, 0, true},
        {5, 5, 2, 1, 0, 0, true},
        {6, 5, 1, 1, 0, 0, true},    // kind 5 first area: over the limit all the same
        {7, 5, 1, 1, 0, 400, false}, // obstacle height 500
        {7, 5, 1, 1, 0, 500, true},
        {8, 8, 1, 1, 0, 0, false},   // a blocked fine cell
        {8, 8, 1, 0, 0, 0, true},
        {8, 8, 2, 0, 0, 0, false},   // not its area
        {128, 0, 1, 0, 0, 0, false},
        {1, 1, 200, 0, 0, 0, false},
    };
    for (const auto& c : kCases) {
        S_ALG_CELL_RULES rules;
        rules.checkObstacles = c.obstacles;
        rules.checkSummary = c.summary;
        rules.heightLimit = c.limit;
        EXPECT_EQ(IsCellPassable(Grid(), c.x, c.z, c.area, rules), c.passes) << c.x << "," << c.z << " area " << c.area;
    }
    EXPECT_EQ(Grid().GetObstacleHeight(6, 5), 0);
}

TEST_F(NavWalksTest, AFlyerMayCrossAClosedEdgeDownToGroundWithinItsOffset) {
    // Coarse (10, 10) on fine ground 500, (11, 10) on ground 0, both edges closed.
    m_writer->Heights(20, 20, 21, 21, 500).Wall(21, 20, 22, 20).Wall(21, 21, 22, 21);
    Build();
    const SAlgCell high = {10, 10, 1}, low = {11, 10, 1};
    auto step = [&](std::uint32_t moveClass, const SAlgCell& from, const SAlgCell& to) {
        S_ALG_CELL_RULES rules;
        rules.moveClass = moveClass;
        return IsStepPassable(Grid(), from, 1, to, rules);
    };
    EXPECT_FALSE(step(0, high, low));
    EXPECT_FALSE(step(1, high, low));
    // Climbing up needs no offset: the landing is higher than the ground left.
    EXPECT_TRUE(step(1, low, high));
    EXPECT_FALSE(step(0, low, high));
    EXPECT_TRUE(step(0, high, {10, 11, 1}));
    static std::int32_t s_offset = 0;
    GameParameterBlocks::Create();
    auto load = [](std::int32_t offset) {
        s_offset = offset;
        GameParameterBlocks::GetInstance()->LoadBlocks([](std::uint32_t fileId, std::uint32_t* size) -> void* {
            if (fileId != GameParameterBlocks::GetBlockFileId(60)) return nullptr;
            const std::uint32_t bytes = GameParameterBlocks::GetBlockSize(60) * 4;
            auto* block = static_cast<std::uint8_t*>(SystemHeapAllocAligned(16, bytes));
            std::memset(block, 0, bytes);
            for (std::uint32_t b = 0; b < 4; ++b) block[70 * 4 + b] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(s_offset) >> (8 * b));
            *size = bytes;
            return block;
        });
    };
    load(499);
    EXPECT_FALSE(step(1, high, low));
    load(500);
    EXPECT_TRUE(step(1, high, low));
    EXPECT_FALSE(step(2, high, low));
    GameParameterBlocks::Destroy();
}

TEST_F(NavWalksTest, CrossingHashAndJitter) {
    EXPECT_EQ(CrossingCellHash(0, 0, 0), 345u);
    EXPECT_EQ(CrossingCellHash(1, 0, 0), 473u);
    EXPECT_EQ(CrossingCellHash(0, 0, 0xFFFFFFFFu), 1748u);
    const Vector4 centre = FineCellJitteredPosition({4, 6, 1}, 24);
    EXPECT_EQ(centre.x, 4 * 250 + 125.0f);
    EXPECT_EQ(centre.z, 6 * 250 + 125.0f);
    const Vector4 corner = FineCellJitteredPosition({4, 6, 1}, 0);
    EXPECT_EQ(corner.x, 4 * 250 + 125.0f - 75.0f);
    EXPECT_EQ(corner.z, 6 * 250 + 125.0f - 75.0f);
    const Vector4 last = FineCellJitteredPosition({4, 6, 1}, 48);
    EXPECT_EQ(last.x, 4 * 250 + 125.0f + 75.0f);
    EXPECT_EQ(last.z, 6 * 250 + 125.0f + 75.0f);
}

// Fine cells 0..9 of area 1 with a short wall in column 3:
//   z 2..4: ...#......
TEST_F(NavWalksTest, FineSweepsCornersAndStaircases) {
    Build();
    DrawBlocked(0, 0, "..........\n..........\n...#......\n...#......\n...#......\n");
    const SAlgCell c03 = {0, 3, 1};
    EXPECT_EQ(FineSweepX(Grid(), c03, 9, 1, m_rules), 2u);
    EXPECT_EQ(FineSweepX(Grid(), {5, 3, 1}, 0, 1, m_rules), 4u);
    EXPECT_EQ(FineSweepZ(Grid(), {3, 0, 1}, 9, 1, m_rules), 1u);
    EXPECT_EQ(FineSweepX(Grid(), {3, 3, 1}, 9, 1, m_rules), 3u); // a blocked start stays
    const SAlgCell corner = FindFineLCorner(Grid(), c03, {6, 3, 1}, 1, m_rules);
    EXPECT_EQ(corner.x, 2u);
    EXPECT_EQ(corner.z, 3u);
    const struct {
        std::uint32_t ax, az, bx, bz;
        bool reachable;
    } kStairs[] = {
        {0, 3, 6, 3, false}, // no way round in one row
        {0, 0, 6, 6, true},
        {0, 4, 6, 2, false},
        {0, 4, 3, 5, true},  // x to the wall, z down, x on
        {2, 2, 4, 4, false},
        {0, 5, 0, 5, true},
    };
    for (const auto& c : kStairs)
        EXPECT_EQ(IsFineStaircaseReachable(Grid(), {c.ax, c.az, 1}, {c.bx, c.bz, 1}, 1, m_rules), c.reachable)
            << c.ax << "," << c.az << " to " << c.bx << "," << c.bz;
    EXPECT_TRUE(IsFineBlockedToward(Grid(), {2, 3, 1}, {6, 3, 1}, 1, m_rules));
    EXPECT_FALSE(IsFineBlockedToward(Grid(), {2, 1, 1}, {6, 3, 1}, 1, m_rules));
    SAlgCell via;
    // Round the wall's end: (3, 5) scores 2 x 790.6, better than any other cell.
    ASSERT_TRUE(FindFineViaCell(Grid(), 1, {0, 4, 1}, {6, 4, 1}, m_rules, &via));
    EXPECT_EQ(via.x, 3u);
    EXPECT_EQ(via.z, 5u);
    // At the grid's corner only the clamped window is searched; the start is a via.
    ASSERT_TRUE(FindFineViaCell(Grid(), 1, {0, 0, 1}, {3, 0, 1}, m_rules, &via));
    EXPECT_EQ(via.x, 0u);
    EXPECT_EQ(via.z, 0u);
    EXPECT_FALSE(FindFineViaCell(Grid(), 1, {3, 3, 1}, {6, 3, 1}, m_rules, &via));
    EXPECT_EQ(via.x, 3u);
    // A detour along a blocked column finds nothing.
    SAlgCell detour;
    EXPECT_FALSE(FindFineDetour(Grid(), {3, 1, 1}, {3, 4, 1}, m_rules, &detour));
    EXPECT_EQ(detour.z, 1u);
    SAlgCell step;
    EXPECT_FALSE(PlanFineStraightStep(Grid(), {2, 3, 1}, {6, 3, 1}, m_rules, &step));
    ASSERT_TRUE(PlanFineStraightStep(Grid(), {0, 1, 1}, {6, 1, 1}, m_rules, &step));
    EXPECT_EQ(step.x, 6u);
}

TEST_F(NavWalksTest, FineCellTestsAndTheHeightOutput) {
    fixtures::StageWriter field;
    field.Area(1, 0, 10, 10).Area(2, 0, 30, 10);
    field.Cells(0, 0, 127, 127, 1, 1, 0).Cell(20, 20, 1, 2, 5);
    LoadField(field);
    m_writer->Bit(100, 100).Heights(1, 0, 1, 0, 400).Heights(5, 5, 5, 5, 700).Heights(6, 5, 6, 5, 30000);
    Build();
    // The kind-5 cell's own squares never flag it; its fine cell (40, 40) flagged by hand.
    EXPECT_FALSE(Grid().IsFineFlagged(40, 40));
    CAlgNavGrid::SetBit256(Grid().GetFineSummaryBits(), 40, 40);
    ASSERT_TRUE(Grid().IsFineFlagged(40, 40));
    m_rules.checkSummary = 1;
    EXPECT_FALSE(IsFineCellBlocked(Grid(), 40, 40, 1, m_rules));
    EXPECT_FALSE(IsFineCellBlocked(Grid(), 40, 40, 2, m_rules));
    EXPECT_TRUE(IsFineCellBlocked(Grid(), 40, 40, 3, m_rules));
    EXPECT_TRUE(IsFineCellBlocked(Grid(), 256, 0, 1, m_rules));
    Grid().BlockCell(8, 8);
    for (const auto& cell : {std::pair<std::uint32_t, std::uint32_t>{8, 8}, {9, 9}})
        EXPECT_EQ(IsFineSquareBlocked(Grid(), cell.first, cell.second, 1, m_rules, 0),
                  IsFineCellBlocked(Grid(), cell.first, cell.second, 1, m_rules));
    EXPECT_TRUE(IsFineSquareBlocked(Grid(), 9, 9, 1, m_rules, 1));
    std::uint32_t height = 0;
    m_rules.maxHeightOut = &height;
    // A step to the neighbour tests nothing and takes its height.
    EXPECT_TRUE(IsFineLineClear(Grid(), {0, 0, 1}, {1, 0, 1}, 1, m_rules));
    EXPECT_EQ(height, 400u);
    // Over (5, 5) at 700; (6, 5) has no ground and never raises it.
    EXPECT_TRUE(IsFineLineClear(Grid(), {4, 5, 1}, {7, 5, 1}, 1, m_rules));
    EXPECT_EQ(height, 700u);
    height = 50;
    // A failed walk puts the output back although it met 700 first.
    Grid().BlockCell(7, 5);
    EXPECT_FALSE(IsFineLineClear(Grid(), {4, 5, 1}, {9, 5, 1}, 1, m_rules));
    EXPECT_EQ(height, 50u);
    EXPECT_TRUE(AreCellsAdjacent({3, 3, 1}, {4, 4, 1}, false, true));
    EXPECT_FALSE(AreCellsAdjacent({3, 3, 1}, {4, 4, 1}, false, false));
    EXPECT_FALSE(AreCellsAdjacent({3, 3, 1}, {3, 3, 1}, false, true));
    EXPECT_TRUE(AreCellsAdjacent({3, 3, 1}, {3, 3, 1}, true, false));
}

// 300 segments over 40 blocked cells, away from the grid's edge: the two-cell band of
// the walk against the band worked out in exact fractions (segments whose line meets
// a cell corner exactly are left out: there the float sum of the slope decides).
TEST_F(NavWalksTest, FineLineWalksTestTheirTwoCellBand) {
    Build();
    std::mt19937 random(3192);
    std::set<std::pair<std::int64_t, std::int64_t>> blocked;
    for (int i = 0; i < 40; ++i) {
        const std::int64_t x = 100 + random() % 30, z = 100 + random() % 30;
        blocked.insert({x, z});
        Grid().BlockCell(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(z));
    }
    int tested = 0;
    for (int i = 0; i < 300; ++i) {
        const std::int64_t ax = 100 + random() % 30, az = 100 + random() % 30;
        const std::int64_t bx = 100 + random() % 30, bz = 100 + random() % 30;
        const std::int64_t dx = bx - ax, dz = bz - az;
        const bool alongZ = std::llabs(dz) >= std::llabs(dx);
        const std::int64_t n = std::llabs(alongZ ? dz : dx), minor = alongZ ? dx : dz;
        const std::int64_t start = alongZ ? ax : az, m0 = alongZ ? az : ax, dir = (alongZ ? dz : dx) > 0 ? 1 : -1;
        bool exactCorner = false, expected = true;
        for (std::int64_t k = 1; k < n; ++k) {
            // o = start + 1/2 + k minor / n, as (2 n start + n + 2 k minor) / 2n.
            const std::int64_t num = 2 * n * start + n + 2 * k * minor, den = 2 * n;
            if (num % den == 0) exactCorner = true;
            const std::int64_t c0 = num / den;
            std::vector<std::int64_t> cells = {c0};
            if (minor != 0 && num % den != 0) cells.push_back(c0 + (minor > 0 ? 1 : -1));
            for (const std::int64_t c : cells) {
                const std::int64_t x = alongZ ? c : m0 + dir * k, z = alongZ ? m0 + dir * k : c;
                if (blocked.count({x, z}) != 0) expected = false;
            }
        }
        if (exactCorner) continue;
        ++tested;
        ASSERT_EQ(IsFineLineClear(Grid(), {static_cast<std::uint32_t>(ax), static_cast<std::uint32_t>(az), 1},
                                  {static_cast<std::uint32_t>(bx), static_cast<std::uint32_t>(bz), 1}, 1, m_rules),
                  expected)
            << ax << "," << az << " to " << bx << "," << bz;
    }
    EXPECT_GT(tested, 200);
}

} // namespace
