/*
 * Decides whether 250-unit fine cells block a unit and feeds that decision to the line, sweep,
 * corner and staircase walks. IsFineBlockedFor is the core test; FinePasses and FinePairPasses add
 * the area check and wrap it as a predicate for one area or for two. WalkFineBand runs the
 * straight lines here, while the sweeps, corners and staircases hand the predicate to shared
 * walkers in the nav namespace. The state that runs through the calls is the height behind
 * rules.maxHeightOut, which the blocking test raises even though the record is const.
 */
#include "game/battle/ai/navigation/FineCells.h"

#include "game/battle/ai/navigation/AreaRouting.h"
#include "game/battle/ai/navigation/CellSweeps.h"
#include "game/battle/ai/navigation/CoarseCells.h"
#include "game/battle/ai/navigation/NavGrid.h"

#include <cmath>
#include <cstdlib>

namespace {

// Half-width of the search square in FindFineViaCell: 5 gives at most 11 by 11 cells. It is signed
// so that subtracting it near the map edge goes below zero and can be clamped.
constexpr std::int64_t kViaWindow = 5;

// The cell's height raises the output when it is higher and has ground.
void RaiseMaxHeight(const CAlgNavGrid& grid, std::uint32_t x, std::uint32_t z, const S_ALG_CELL_RULES& rules) {
    // The bounds check must come before the grid lookups. A flagged cell is left out here whatever
    // checkSummary says.
    if (rules.maxHeightOut == nullptr || !nav::InFine(x, z) || grid.IsFineFlagged(x, z)) return;
    const std::uint32_t h = CAlgNavGrid::GetFineHeight(x, z);
    // kNoGround must be excluded because it would otherwise win as a very large height.
    if (h > *rules.maxHeightOut && h < nav::kNoGround) *rules.maxHeightOut = h;
}

// The blocking test with the area test accepting either of two areas.
bool IsFineBlockedFor(const CAlgNavGrid& grid, std::uint32_t x, std::uint32_t z, std::uint32_t a, std::uint32_t b,
                      const S_ALG_CELL_RULES& rules) {
    // Cells off the map count as blocked, which also keeps the lookups below within range.
    if (!nav::InFine(x, z)) return true;
    // Two fine cells per axis share one field cell, so fine 6 and 7 both read field cell 3.
    const SFieldCell& cell = nav::Cell(x / 2, z / 2);
    bool blocked = false;
    // An unsplit cell is judged without looking at its area, so callers that care about the area
    // must test it as well.
    if (cell.SplitKind() != 5) {
        blocked = CAlgNavGrid::IsCliffCell(x, z, rules.heightLimit) || grid.IsFineBlocked(x, z) ||
                  (rules.checkSummary != 0 && grid.IsFineFlagged(x, z));
    } else {
        // A split cell belongs to two areas. If AreaB is wanted, the cliff test is skipped; if
        // only AreaA is wanted, a cliff blocks; if neither is, the cell is blocked. The summary
        // flag is not consulted in this branch.
        const bool secondIsOurs = cell.AreaB() == a || cell.AreaB() == b;
        const bool firstIsOurs = cell.AreaA() == a || cell.AreaA() == b;
        if (!secondIsOurs && (!firstIsOurs || CAlgNavGrid::IsCliffCell(x, z, rules.heightLimit))) blocked = true;
        blocked = blocked || grid.IsFineBlocked(x, z);
    }
    // An open cell raises the height as a side effect, so asking about a cell is not free of
    // consequences when maxHeightOut is set.
    if (!blocked) RaiseMaxHeight(grid, x, z, rules);
    return blocked;
}

bool InEitherArea(std::uint32_t x, std::uint32_t z, std::uint32_t a, std::uint32_t b) {
    return IsFineCellInArea(x, z, a) || IsFineCellInArea(x, z, b);
}

// The walk of the fine line tests: A (when asked), the band of cells strictly between
// A and B, then B only for its height. A failure puts the output back.
template <typename Test>
bool WalkFineBand(const SAlgCell& a, const SAlgCell& b, const S_ALG_CELL_RULES& rules, const CAlgNavGrid& grid,
                  bool testA, Test test) {
    // Kept so that a walk failing halfway leaves no heights from the cells it had already passed.
    const std::uint32_t saved = rules.maxHeightOut != nullptr ? *rules.maxHeightOut : 0;
    auto fail = [&]() {
        if (rules.maxHeightOut != nullptr) *rules.maxHeightOut = saved;
        return false;
    };
    if (!nav::InFine(a.x, a.z) || !nav::InFine(b.x, b.z)) return fail();
    if (testA && !test(a.x, a.z)) return fail();
    const std::int64_t dx = static_cast<std::int64_t>(b.x) - a.x;
    const std::int64_t dz = static_cast<std::int64_t>(b.z) - a.z;
    // Walks one cell at a time along the longer axis, with ties going to z, so the slope on the
    // other axis stays between -1 and 1.
    const bool alongZ = std::llabs(dz) >= std::llabs(dx);
    const std::int64_t major = alongZ ? dz : dx;
    const std::int64_t minor = alongZ ? dx : dz;
    const std::int64_t steps = std::llabs(major);
    const std::int64_t dir = major > 0 ? 1 : -1;
    const float slope = steps > 0 ? static_cast<float>(minor) / static_cast<float>(steps) : 0.0f;
    // Starts at the centre of the cell. From (2,2) to (6,4) the slope is 0.5 and o starts at 2.5.
    // The steps then give 3.0, 3.5 and 4.0, which test (3,3), then (4,3) and (4,4), then (5,4).
    float o = static_cast<float>(alongZ ? a.x : a.z) + 0.5f;
    const std::int64_t m0 = alongZ ? a.z : a.x;
    // Runs strictly between the ends, so with adjacent cells or a equal to b nothing is tested
    // here.
    for (std::int64_t i = 1; i < steps; ++i) {
        o += slope;
        const std::int64_t m = m0 + dir * i;
        const float base = std::floor(o);
        const auto c0 = static_cast<std::int64_t>(base);
        std::int64_t cells[2] = {c0, c0};
        std::uint32_t count = 1;
        // The second cell lies on the side the line is heading to. It is left out on a straight
        // line and when o falls exactly on a cell boundary.
        if (minor != 0 && o != base) cells[count++] = c0 + (slope > 0.0f ? 1 : -1);
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::int64_t x = alongZ ? cells[k] : m;
            const std::int64_t z = alongZ ? m : cells[k];
            if (!nav::InFine(x, z)) {
                // Only the cell on the line itself must be on the map. Its companion may fall
                // outside when the line runs along the edge, and is then skipped.
                if (k == 0) return fail();
                continue;
            }
            if (!test(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(z))) return fail();
        }
    }
    // b is never passed to the test, so a true result does not say that b itself is open. With a
    // equal to b its height is not taken either.
    if (steps > 0) RaiseMaxHeight(grid, b.x, b.z, rules);
    return true;
}

// The returned predicate holds references to grid and rules, so it must not outlive them; the
// callers here use it within the same call. The area check is needed because the blocking test
// ignores the area on unsplit cells.
auto FinePasses(const CAlgNavGrid& grid, std::uint32_t area, const S_ALG_CELL_RULES& rules) {
    return [&grid, area, &rules](std::uint32_t x, std::uint32_t z) {
        return nav::InFine(x, z) && !IsFineCellBlocked(grid, x, z, area, rules) && IsFineCellInArea(x, z, area);
    };
}
auto FinePairPasses(const CAlgNavGrid& grid, std::uint32_t a, std::uint32_t b, const S_ALG_CELL_RULES& rules) {
    return [&grid, a, b, &rules](std::uint32_t x, std::uint32_t z) {
        return nav::InFine(x, z) && !IsFineBlockedFor(grid, x, z, a, b, rules) && InEitherArea(x, z, a, b);
    };
}

template <typename Passes>
bool FineBlockedTowardBy(const SAlgCell& from, const SAlgCell& to, const S_ALG_CELL_RULES& rules, Passes passes) {
    // With equal cells no direction leads to the goal, and the test below would report blocked.
    if (from == to) return false;
    const std::uint32_t saved = rules.maxHeightOut != nullptr ? *rules.maxHeightOut : 0;
    auto open = [&](std::int64_t x, std::int64_t z) {
        return nav::InFine(x, z) && passes(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(z));
    };
    // Tries at most one neighbour per axis, x before z, and stops at the first open one. From
    // (4,4) to (7,2) these are (5,4) and (4,3). Diagonal neighbours are not tried.
    const bool any = (from.x < to.x && open(from.x + 1, from.z)) ||
                     (from.x > to.x && open(static_cast<std::int64_t>(from.x) - 1, from.z)) ||
                     (from.z < to.z && open(from.x, from.z + 1)) ||
                     (from.z > to.z && open(from.x, static_cast<std::int64_t>(from.z) - 1));
    // The neighbour was only looked at, not crossed, so its height is taken out again.
    if (any && rules.maxHeightOut != nullptr) *rules.maxHeightOut = saved;
    return !any;
}

} // namespace

bool IsFineCellBlocked(const CAlgNavGrid& grid, std::uint32_t x, std::uint32_t z, std::uint32_t area,
                       const S_ALG_CELL_RULES& rules) {
    // Passing the same area twice turns the pair test into a single-area test.
    return IsFineBlockedFor(grid, x, z, area, area, rules);
}

bool IsFineCellBlockedForPair(const CAlgNavGrid& grid, std::uint32_t x, std::uint32_t z, std::uint32_t a,
                              std::uint32_t b, const S_ALG_CELL_RULES& rules) {
    return IsFineBlockedFor(grid, x, z, a, b, rules);
}

bool IsFineSquareBlocked(const CAlgNavGrid& grid, std::uint32_t x, std::uint32_t z, std::uint32_t area,
                         const S_ALG_CELL_RULES& rules, std::uint32_t r) {
    // Signed 64-bit bounds let the square start below zero near the edge instead of wrapping
    // round.
    const std::int64_t rr = r;
    // A radius of 1 covers nine cells. Cells off the map are skipped, so the map edge alone does
    // not block the square, unlike in the single-cell test.
    for (std::int64_t j = static_cast<std::int64_t>(z) - rr; j <= static_cast<std::int64_t>(z) + rr; ++j)
        for (std::int64_t i = static_cast<std::int64_t>(x) - rr; i <= static_cast<std::int64_t>(x) + rr; ++i)
            if (nav::InFine(i, j) &&
                IsFineCellBlocked(grid, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j), area, rules))
                return true;
    return false;
}

bool IsFineCellFree(const CAlgNavGrid& grid, std::uint32_t x, std::uint32_t z, std::uint32_t area,
                    const S_ALG_CELL_RULES& rules) {
    return !IsFineCellBlocked(grid, x, z, area, rules) && IsFineCellInArea(x, z, area);
}

bool IsFineCellBlockedAt(const CAlgNavGrid& grid, const SAlgPlace& place, const S_ALG_CELL_RULES& rules) {
    const SFieldCellPos c = nav::FineCellOf(place.position);
    return IsFineCellBlocked(grid, c.x, c.z, place.area, rules);
}

bool IsFinePositionStandable(const CAlgNavGrid& grid, const SAlgPlace& place, const S_ALG_CELL_RULES& rules) {
    const SFieldCellPos c = nav::FineCellOf(place.position);
    return nav::InFine(c.x, c.z) && IsFineCellFree(grid, c.x, c.z, place.area, rules);
}

bool IsFineCellFreeForPair(const CAlgNavGrid& grid, std::uint32_t x, std::uint32_t z, std::uint32_t a, std::uint32_t b,
                           const S_ALG_CELL_RULES& rules) {
    // Only the blocking test is applied. On an unsplit cell this does not check that either area
    // owns it; FinePairPasses does.
    return !IsFineBlockedFor(grid, x, z, a, b, rules);
}

bool IsFinePositionFreeForPair(const CAlgNavGrid& grid, const Vector4& position, std::uint32_t a, std::uint32_t b,
                               const S_ALG_CELL_RULES& rules) {
    const SFieldCellPos c = nav::FineCellOf(position);
    return IsFineCellFreeForPair(grid, c.x, c.z, a, b, rules);
}

bool IsFineCellOpen(const CAlgNavGrid& grid, std::uint32_t x, std::uint32_t z, std::uint32_t area,
                    const S_ALG_CELL_RULES& rules) {
    // Leaves out the grid's IsFineBlocked test, so a cell blocked only by that still counts as
    // open. It does not touch the height output.
    if (!nav::InFine(x, z) || CAlgNavGrid::IsCliffCell(x, z, rules.heightLimit) || !IsFineCellInArea(x, z, area)) return false;
    return rules.checkSummary == 0 || !grid.IsFineFlagged(x, z);
}

bool AreCellsAdjacent(const SAlgCell& a, const SAlgCell& b, bool allowSame, bool allowDiagonal) {
    const std::uint32_t dx = nav::AxisDistance(a.x, b.x), dz = nav::AxisDistance(a.z, b.z);
    // The sum of both distances is 0 for the same cell and 1 for cells sharing a side. A diagonal
    // neighbour such as (5,5) and (6,6) has 1 on each axis and needs its own flag.
    if (allowSame && dx + dz == 0) return true;
    if (allowDiagonal && dx == 1 && dz == 1) return true;
    return dx + dz == 1;
}

bool ArePositionsAdjacent(const Vector4& a, const Vector4& b, bool allowSame, bool allowDiagonal) {
    const SFieldCellPos ca = nav::FineCellOf(a), cb = nav::FineCellOf(b);
    // The 160 only fills the area field; the adjacency test reads x and z alone.
    return AreCellsAdjacent({ca.x, ca.z, 160}, {cb.x, cb.z, 160}, allowSame, allowDiagonal);
}

bool IsBoxClear(const CAlgNavGrid& grid, const SAlgPlace& place, float r, const S_ALG_CELL_RULES& rules) {
    // Obstacle checking is forced on in a copy, so the caller's record keeps its own setting.
    S_ALG_CELL_RULES coarse = rules;
    coarse.checkObstacles = 1;
    // 63999 keeps the last index in range: 127 for coarse cells and 255 for fine ones. A part of
    // the box beyond the map is pulled in to the edge cells.
    auto clampTo = [](float v) { return v < 0.0f ? 0.0f : (v > 63999.0f ? 63999.0f : v); };
    const Vector4& p = place.position;
    // An unbounded place or radius covers no cell range (its corners would not be numbers).
    if (!std::isfinite(p.x) || !std::isfinite(p.z) || !std::isfinite(r)) return false;
    // With p.x 1000 and r 300 the box spans 700 to 1300, which is coarse cells 1 to 2 and fine
    // cells 2 to 5.
    const float x0 = clampTo(p.x - r), x1 = clampTo(p.x + r), z0 = clampTo(p.z - r), z1 = clampTo(p.z + r);
    const auto cx0 = static_cast<std::uint32_t>(x0 / 500.0f), cx1 = static_cast<std::uint32_t>(x1 / 500.0f);
    const auto cz0 = static_cast<std::uint32_t>(z0 / 500.0f), cz1 = static_cast<std::uint32_t>(z1 / 500.0f);
    for (std::uint32_t z = cz0; z <= cz1; ++z)
        for (std::uint32_t x = cx0; x <= cx1; ++x)
            if (!IsCellPassable(grid, x, z, place.area, coarse)) return false;
    const auto fx0 = static_cast<std::uint32_t>(x0 / 250.0f), fx1 = static_cast<std::uint32_t>(x1 / 250.0f);
    const auto fz0 = static_cast<std::uint32_t>(z0 / 250.0f), fz1 = static_cast<std::uint32_t>(z1 / 250.0f);
    // The coarse pass cannot replace this one, since cliffs, area and summary flags are looked up
    // per fine cell.
    for (std::uint32_t z = fz0; z <= fz1; ++z)
        for (std::uint32_t x = fx0; x <= fx1; ++x)
            if (CAlgNavGrid::IsCliffCell(x, z, rules.heightLimit) || !IsFineCellInArea(x, z, place.area) ||
                (rules.checkSummary != 0 && grid.IsFineFlagged(x, z)))
                return false;
    return true;
}

bool IsFineLineClear(const CAlgNavGrid& grid, const SAlgCell& a, const SAlgCell& b, std::uint32_t area,
                     const S_ALG_CELL_RULES& rules) {
    // The start cell is not tested, so a line may leave a blocked cell; between adjacent cells on
    // the map it always succeeds.
    return WalkFineBand(a, b, rules, grid, false, FinePasses(grid, area, rules));
}

bool IsFineLineClearForPair(const CAlgNavGrid& grid, const SAlgCell& a, const SAlgCell& b, const S_ALG_CELL_RULES& rules) {
    // The start cell must pass here too, and each cell may belong to either end's area.
    return WalkFineBand(a, b, rules, grid, true, FinePairPasses(grid, a.area, b.area, rules));
}

bool IsFineLineOpen(const CAlgNavGrid& grid, const SAlgCell& a, const SAlgCell& b, std::uint32_t area,
                    const S_ALG_CELL_RULES& rules) {
    return WalkFineBand(a, b, rules, grid, true,
                        [&](std::uint32_t x, std::uint32_t z) { return IsFineCellOpen(grid, x, z, area, rules); });
}

std::uint32_t FineSweepX(const CAlgNavGrid& grid, const SAlgCell& from, std::uint32_t toX, std::uint32_t area,
                         const S_ALG_CELL_RULES& rules) {
    // The four sweeps differ only in the shared walker they call; all use the same predicate, so a
    // change in FinePasses reaches each of them.
    return nav::SweepCellsX(from.x, from.z, toX, FinePasses(grid, area, rules));
}
std::uint32_t FineSweepZ(const CAlgNavGrid& grid, const SAlgCell& from, std::uint32_t toZ, std::uint32_t area,
                         const S_ALG_CELL_RULES& rules) {
    return nav::SweepCellsZ(from.x, from.z, toZ, FinePasses(grid, area, rules));
}
std::uint32_t FineSweepXWithZRun(const CAlgNavGrid& grid, const SAlgCell& from, std::uint32_t toX, std::uint32_t toZ,
                                 std::uint32_t area, const S_ALG_CELL_RULES& rules) {
    return nav::SweepCellsXWithZRun(from.x, from.z, toX, toZ, FinePasses(grid, area, rules));
}
std::uint32_t FineSweepZWithXRun(const CAlgNavGrid& grid, const SAlgCell& from, std::uint32_t toZ, std::uint32_t toX,
                                 std::uint32_t area, const S_ALG_CELL_RULES& rules) {
    return nav::SweepCellsZWithXRun(from.x, from.z, toZ, toX, FinePasses(grid, area, rules));
}
SAlgCell FindFineLCorner(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to, std::uint32_t area,
                         const S_ALG_CELL_RULES& rules) {
    SAlgCell corner = nav::CellLCorner(from, to, FinePasses(grid, area, rules));
    // The walker is not given the area, so it is written in afterwards. The pair form below
    // returns the corner with the area the walker left in it.
    corner.area = area;
    return corner;
}
SAlgCell FindFineLCornerForPair(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to,
                                const S_ALG_CELL_RULES& rules) {
    return nav::CellLCorner(from, to, FinePairPasses(grid, from.area, to.area, rules));
}
bool IsFineBlockedToward(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to, std::uint32_t area,
                         const S_ALG_CELL_RULES& rules) {
    return FineBlockedTowardBy(from, to, rules, FinePasses(grid, area, rules));
}
bool IsFineBlockedTowardForPair(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to,
                                const S_ALG_CELL_RULES& rules) {
    return FineBlockedTowardBy(from, to, rules, FinePairPasses(grid, from.area, to.area, rules));
}
bool IsFineStaircaseReachable(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to, std::uint32_t area,
                              const S_ALG_CELL_RULES& rules) {
    return nav::CellStaircase(from, to, FinePasses(grid, area, rules));
}
bool IsFineReachableVia(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& mid, const SAlgCell& to,
                        std::uint32_t area, const S_ALG_CELL_RULES& rules) {
    // The second leg is tried only if the first succeeds, and both must stay in the same area.
    return IsFineStaircaseReachable(grid, from, mid, area, rules) && IsFineStaircaseReachable(grid, mid, to, area, rules);
}

bool FindFineViaCell(const CAlgNavGrid& grid, std::uint32_t area, const SAlgCell& start, const SAlgCell& goal,
                     const S_ALG_CELL_RULES& rules, SAlgCell* out) {
    *out = start;
    // A start that does not pass ends the search before any staircase is tried, with the start
    // left in the output.
    if (!FinePasses(grid, area, rules)(start.x, start.z)) return false;
    auto centreDistance = [](std::int64_t x0, std::int64_t z0, std::int64_t x1, std::int64_t z1) {
        // Cell offsets times 250 give world units. From (10,10) to (16,10), going through (13,10)
        // scores 750 + 750 = 1500 and through (13,14) scores 1250 + 1250 = 2500.
        const float dx = static_cast<float>(x1 - x0) * 250.0f, dz = static_cast<float>(z1 - z0) * 250.0f;
        return std::sqrt(dx * dx + dz * dz);
    };
    const std::int64_t sx = start.x, sz = start.z;
    bool found = false;
    float best = 0.0f;
    // The window is cut at the map edges: a start at z 3 searches rows 0 to 8.
    for (std::int64_t z = sz - kViaWindow < 0 ? 0 : sz - kViaWindow; z <= sz + kViaWindow && z < nav::kFine; ++z) {
        for (std::int64_t x = sx - kViaWindow < 0 ? 0 : sx - kViaWindow; x <= sx + kViaWindow && x < nav::kFine; ++x) {
            const SAlgCell m = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(z), area};
            // Both staircases are checked before scoring, so a cell that is near but cannot be
            // reached never becomes the best.
            if (!IsFineStaircaseReachable(grid, start, m, area, rules) || !IsFineStaircaseReachable(grid, m, goal, area, rules))
                continue;
            // The score is the straight distance over both legs, not the number of staircase
            // steps.
            const float score = centreDistance(sx, sz, x, z) + centreDistance(x, z, goal.x, goal.z);
            // found is needed because best starts at 0, which no score could beat. The strict
            // comparison keeps the earlier cell on a tie, in order of z and then x.
            if (!found || score < best) {
                found = true;
                best = score;
                *out = m;
            }
        }
    }
    return found;
}
