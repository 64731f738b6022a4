/*
 * Tests CUnitGrid, which files the units of two groups by field cell, against hand-worked values
 * and a plain-list model. The random test applies the same insert, move or removal to the grid and
 * to the model. It then compares the group's whole ordered list and its per-cell runs, and checks
 * a radius query against a scan of the model. Because the model holds units in arrival order, its
 * vector must change in step with the grid for the comparison to mean anything.
 */
#include "game/battle/UnitGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

// The grid as a plain list of (slot, cell, position) per group: the ordered list is the
// cells in order, each cell's slots in the order they arrived.
struct GridModelUnit {
    std::uint32_t slot;
    // Taken from GetCellIndex, so the model checks how units are ordered by cell, not how a
    // position maps to one.
    std::uint32_t cell;
    Vector4 position;
};

// Scans the whole list once per cell, so units sharing a cell come out in vector order; callers
// must therefore keep the vector in arrival order.
std::vector<std::uint32_t> ModelOrder(const std::vector<GridModelUnit>& units, std::uint32_t cells) {
    std::vector<std::uint32_t> order;
    for (std::uint32_t c = 0; c < cells; ++c)
        for (const GridModelUnit& u : units)
            if (u.cell == c) order.push_back(u.slot);
    return order;
}

// A failed ASSERT here only leaves this helper, so a caller in a loop has to test HasFatalFailure
// itself.
void ExpectGridMatches(const CUnitGrid& grid, std::uint32_t group, const std::vector<GridModelUnit>& units) {
    const std::vector<std::uint32_t> want = ModelOrder(units, grid.GetCellCount());
    ASSERT_EQ(grid.GetCount(group), want.size());
    for (std::uint32_t i = 0; i < want.size(); ++i) ASSERT_EQ(grid.GetSlot(group, i), want[i]) << "entry " << i;
    // Entries past the count must read 536, one past the last valid slot.
    for (std::uint32_t i = static_cast<std::uint32_t>(want.size()); i < CUnitGrid::kSlots; ++i)
        ASSERT_EQ(grid.GetSlot(group, i), 536u);
    std::uint32_t start = 0;
    for (std::uint32_t c = 0; c < grid.GetCellCount(); ++c) {
        const CUnitGrid::SRun run = grid.GetRun(group, c);
        const auto count = static_cast<std::uint32_t>(std::count_if(units.begin(), units.end(), [c](const GridModelUnit& u) { return u.cell == c; }));
        // Runs lie end to end, so even an empty cell has a defined start: with counts 2, 0, 3 the
        // starts are 0, 2, 2.
        ASSERT_EQ(run.start, start) << "cell " << c;
        ASSERT_EQ(run.count, count) << "cell " << c;
        start += count;
    }
}

} // namespace

TEST(UnitGrid, NeighbourhoodTablesListTheCentreFirstThenByGrowingDistance) {
    CUnitGrid grid;
    const std::uint32_t sizes[3] = {9, 25, 49};
    for (std::uint32_t k = 0; k < 3; ++k) {
        const CUnitGrid::SNeighbourhood& table = grid.GetNeighbourhood(k);
        ASSERT_EQ(table.count, sizes[k]);
        std::set<std::pair<std::int32_t, std::int32_t>> seen;
        std::int32_t last = 0;
        for (std::uint32_t i = 0; i < table.count; ++i) {
            const auto [dx, dz] = table.offsets[i];
            EXPECT_LE(std::abs(dx), static_cast<std::int32_t>(k + 1));
            EXPECT_LE(std::abs(dz), static_cast<std::int32_t>(k + 1));
            // Distance is |dx| + |dz|, so the diagonal (1, 1) counts 2 and comes after (1, 0).
            EXPECT_GE(std::abs(dx) + std::abs(dz), last);
            last = std::abs(dx) + std::abs(dz);
            // Distinct offsets, the bounds above and the exact count together prove the square is
            // fully covered: 9 different offsets within -1..1 leave no cell out.
            EXPECT_TRUE(seen.insert({dx, dz}).second);
        }
    }
    // The first ring, worked by hand from d = 1 (a = 0) and d = 2 (a = 1).
    const CUnitGrid::SNeighbourhood& ring = grid.GetNeighbourhood(0);
    const std::int32_t expected[9][2] = {{0, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    for (std::uint32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(ring.offsets[i].dx, expected[i][0]);
        EXPECT_EQ(ring.offsets[i].dz, expected[i][1]);
    }
}

// Random inserts, moves (border crossings and leaving the grid) and removals, checked
// against the plain list after every step; then every query against a scan.
TEST(UnitGrid, RandomSequencesMatchAPlainListAndQueriesFindEveryUnitInReach) {
    // 4000 steps reach full groups and every cell of a 6 x 5 grid many times over.
    std::mt19937 random(7);
    CUnitGrid grid;
    grid.SetOrigin(2, 3);
    grid.SetSize(6, 5);
    std::vector<GridModelUnit> units[2];
    auto randomPosition = [&] {
        // Around the grid, a border of cells outside it included.
        std::uniform_real_distribution<float> x(2000.0f, 18000.0f), z(4000.0f, 18000.0f);
        return Vector4{x(random), 0.0f, z(random), 1.0f};
    };
    std::uint32_t nextSlot[2] = {0, 0};
    for (int step = 0; step < 4000; ++step) {
        const std::uint32_t group = random() % 2;
        std::vector<GridModelUnit>& model = units[group];
        // 0 to 3 inserts, 4 to 7 moves, 8 and 9 remove; an empty model always inserts, which keeps
        // the modulo by its size below from dividing by zero.
        const std::uint32_t op = random() % 10;
        if (op < 4 || model.empty()) {
            const Vector4 p = randomPosition();
            const std::uint32_t cell = grid.GetCellIndex(p);
            const std::uint32_t slot = nextSlot[group]++ % 536;
            const bool present = std::any_of(model.begin(), model.end(), [slot](const GridModelUnit& u) { return u.slot == slot; });
            // The slot counter wraps at 536, so a slot may still be held; skipping it keeps each
            // slot at most once per group.
            if (present) continue;
            if (cell == CUnitGrid::kNoCell) {
                EXPECT_FALSE(grid.Insert(group, slot, cell));
                continue;
            }
            const bool room = model.size() < 536;
            EXPECT_EQ(grid.Insert(group, slot, cell), room);
            if (room) model.push_back({slot, cell, p});
        } else if (op < 8) {
            const std::size_t i = random() % model.size();
            const Vector4 p = randomPosition();
            const std::uint32_t cell = grid.GetCellIndex(p);
            if (cell == CUnitGrid::kNoCell) {
                // Leaving the grid: out of its cell, as a unit leaving the field.
                EXPECT_TRUE(grid.Remove(group, model[i].slot, model[i].cell));
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                EXPECT_TRUE(grid.Move(group, model[i].slot, cell, model[i].cell));
                // Copied before the erase, which would invalidate a reference to the element.
                GridModelUnit moved = model[i];
                moved.position = p;
                // Changing cell makes the unit the newest arrival there, while a move within its
                // cell keeps its place. If slots 8 and 9 share a cell and 8 leaves and returns,
                // the order becomes 9, 8.
                if (moved.cell != cell) {
                    moved.cell = cell;
                    model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
                    model.push_back(moved);
                } else {
                    model[i] = moved;
                }
            }
        } else {
            const std::size_t i = random() % model.size();
            // Removing from the wrong cell changes nothing.
            const std::uint32_t wrong = (model[i].cell + 1) % grid.GetCellCount();
            EXPECT_FALSE(grid.Remove(group, model[i].slot, wrong));
            EXPECT_TRUE(grid.Remove(group, model[i].slot, model[i].cell));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
        }
        ExpectGridMatches(grid, group, model);
        if (HasFatalFailure()) return;

        const Vector4 probe = randomPosition();
        const float radii[] = {500.0f, 2000.0f, 2000.5f, 3999.0f, 6000.0f, 7000.0f};
        const float radius = radii[random() % 6];
        std::uint32_t out[536];
        const std::uint32_t n = grid.CollectUnits(group, probe, radius, out, 536);
        std::set<std::uint32_t> found(out, out + n);
        // The set drops duplicates, so a smaller size means a slot was reported twice.
        ASSERT_EQ(found.size(), n) << "a slot listed twice";
        for (const GridModelUnit& u : model) {
            const float dx = u.position.x - probe.x, dz = u.position.z - probe.z;
            // Only a missed unit fails: the query may also return units beyond the radius. Height
            // plays no part.
            if (dx * dx + dz * dz <= radius * radius) {
                ASSERT_TRUE(found.count(u.slot)) << "missed slot " << u.slot;
            }
        }
        for (const std::uint32_t slot : found)
            ASSERT_TRUE(std::any_of(model.begin(), model.end(), [slot](const GridModelUnit& u) { return u.slot == slot; }));
    }
}

TEST(UnitGrid, AFullGroupRefusesAndQueriesKeepToTheirCapacity) {
    CUnitGrid grid;
    for (std::uint32_t slot = 0; slot < 536; ++slot) ASSERT_TRUE(grid.Insert(0, slot, slot % 7));
    // The 537th unit is refused rather than pushing the group's last entry out.
    EXPECT_FALSE(grid.Insert(0, 600, 1023));
    EXPECT_EQ(grid.GetCount(0), 536u);
    // Cell 6 received slots 6, 13, 20 and so on up to 6 + 75 * 7 = 531; the next would be 538,
    // past the last slot.
    EXPECT_EQ(grid.GetSlot(0, 535), 531u); // the last unit of cell 6
    EXPECT_EQ(grid.GetRun(0, 1023).count, 0u);

    std::uint32_t out[8];
    const Vector4 origin = {100.0f, 0.0f, 100.0f, 1.0f};
    EXPECT_EQ(grid.CollectUnits(0, origin, 2000.0f, out, 0), 0u);
    EXPECT_EQ(grid.CollectUnits(0, origin, 6000.5f, out, 8), 8u); // the whole list, cut
    EXPECT_EQ(out[0], 0u);
    // Cells -1 and past the grid are nothing.
    EXPECT_FALSE(grid.Insert(1, 3, CUnitGrid::kNoCell));
    EXPECT_FALSE(grid.Move(0, 0, CUnitGrid::kNoCell, 0));
    EXPECT_FALSE(grid.Remove(0, 0, CUnitGrid::kNoCell));
    const Vector4 nan = {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 1.0f};
    // NaN compares false with everything, so a test that only rejects values below or above the
    // limits would let it through.
    EXPECT_EQ(grid.GetCellIndex(nan), CUnitGrid::kNoCell);
    // Truncation toward zero would turn a small negative quotient into column 0, so the sign has
    // to count before the conversion.
    EXPECT_EQ(grid.GetCellIndex({-1.0f, 0.0f, 5.0f, 1.0f}), CUnitGrid::kNoCell);
}
