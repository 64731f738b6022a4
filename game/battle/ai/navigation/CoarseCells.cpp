/*
 * Decides whether a coarse cell, a step, a straight line or a staircase path inside one area can
 * be passed, and picks the border cell through which a route leaves one area for another. The path
 * tests rest on IsCellPassable, whose strictness is set by the check flags in the rules record;
 * the sweeps and corners hand it to the shared grid templates. Crossing choices run over an area's
 * listed entry cells, drop those that fail the link mask, the cell test or the neighbour search,
 * and keep the lowest score. Nothing is remembered here between calls, but some functions write
 * the check flags in the caller's rules, so a later call with the same record sees the changed
 * values.
 */
#include "game/battle/ai/navigation/CoarseCells.h"

#include "game/battle/FieldQueries.h"
#include "game/battle/ai/navigation/AreaRouting.h"
#include "game/battle/ai/navigation/CellSweeps.h"
#include "game/battle/ai/navigation/LineWalk.h"
#include "game/battle/ai/navigation/NavGrid.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/data/GameParameterBlocks.h"

#include <algorithm>
#include <cmath>

namespace {

// Subtracts the smaller from the larger because the coordinates are unsigned and a negative
// difference would wrap to a huge distance.
std::uint32_t Distance1(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }
std::uint32_t Manhattan(const SAlgCell& a, const SAlgCell& b) { return Distance1(a.x, b.x) + Distance1(a.z, b.z); }
// Straight-line distance at 500 units a cell: 3 columns and 4 rows apart give 1500 and 2000, so
// 2500. The 64-bit cast keeps the unsigned subtraction from wrapping.
float CentreDistance(const SAlgCell& a, const SAlgCell& b) {
    const float dx = static_cast<float>(static_cast<std::int64_t>(a.x) - b.x) * 500.0f;
    const float dz = static_cast<float>(static_cast<std::int64_t>(a.z) - b.z) * 500.0f;
    return std::sqrt(dx * dx + dz * dz);
}
SAlgCell CellAt(std::uint32_t x, std::uint32_t z, std::uint32_t area) { return {x, z, area}; }

// The cell's link mask of the area for the class: the first area's bytes when it is
// the cell's first area, else the second's.
std::uint8_t LinkMaskOf(const SFieldCell& cell, std::uint32_t area, std::uint32_t c) {
    return cell.AreaA() == area ? cell.bytes[2 + c] : cell.bytes[6 + c];
}
// The slot of b in a's own link list, which is also the bit number in the link masks of a's cells.
// It has a direction: the slot of a in b's list may differ. Callers compare the result with kLinks
// before shifting by it.
std::uint32_t LinkIndexOf(std::uint32_t a, std::uint32_t b) {
    const S_BATTLE_AREA* from = nav::Area(a);
    if (from == nullptr || !nav::IsArea(b)) return S_BATTLE_AREA::kNoLink;
    for (std::uint32_t j = 0; j < S_BATTLE_AREA::kLinks; ++j)
        if (from->links[j].neighbour == b) return j;
    return S_BATTLE_AREA::kNoLink;
}

// Class 1 reads its own parameter and any other class the second one; IsStepPassable asks only for
// classes 1 and 2. Without parameter blocks the offset is 0, so a step then needs ground values at
// least equal.
std::int32_t ClassHeightOffset(std::uint32_t c) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    if (blocks == nullptr) return 0;
    return blocks->Get(60, c == 1 ? 70 : 71);
}

// Tests entering n, a cell of b, from a cell of from.area. True is a full match; false with
// `offered` set marks a second-choice neighbour, which FindCrossingNeighbour uses only when no
// direction gives a full match.
bool IsCrossingStep(const CAlgNavGrid& grid, const SAlgCell& n, std::uint32_t b, const SAlgCell& from,
                    const S_ALG_CELL_RULES& rules, bool* offered) {
    const SFieldCell& cell = nav::Cell(n.x, n.z);
    const std::uint8_t split = cell.SplitKind();
    // Kinds 1 to 4 cut the cell diagonally between two areas, so it can be entered only from a
    // side that touches b's half. With kind 1 at (10, 10) and b as first area, (11, 10) and (10,
    // 11) are accepted, while (9, 10) and (10, 9) are refused.
    if (split >= 1 && split <= 4) {
        const bool bFirst = cell.AreaA() == b;
        bool side = true;
        switch (split) {
        case 1: side = bFirst ? (from.x >= n.x && from.z >= n.z) : (from.x <= n.x && from.z <= n.z); break;
        case 2: side = bFirst ? (from.x >= n.x && from.z <= n.z) : (from.x <= n.x && from.z >= n.z); break;
        case 3: side = bFirst ? (from.x <= n.x && from.z <= n.z) : (from.x >= n.x && from.z >= n.z); break;
        default: side = bFirst ? (from.x <= n.x && from.z >= n.z) : (from.x >= n.x && from.z <= n.z); break;
        }
        if (!side) return false;
    }
    // The slot is looked up from b back to from.area, since the mask read next belongs to b's
    // cell. The class limit keeps the index inside the four mask bytes held for each area.
    const std::uint32_t k = LinkIndexOf(b, from.area);
    if (k >= S_BATTLE_AREA::kLinks || rules.moveClass >= 4) return false;
    std::uint8_t mask = 0;
    if (cell.AreaB() == b)
        mask = cell.bytes[6 + rules.moveClass];
    else if (cell.AreaA() == b)
        mask = cell.bytes[2 + rules.moveClass];
    else
        return false;
    // When n is marked as bordering from.area, the step must also pass the cell and fine-link
    // tests. The arguments are reversed on purpose of that call: n is the cell tested for
    // passability and `from` the one across the edge.
    if ((mask & (1u << k)) != 0) return IsStepPassable(grid, CellAt(n.x, n.z, b), b, from, rules);
    const std::uint32_t j = LinkIndexOf(from.area, b);
    const SFieldCell& fromCell = nav::Cell(from.x, from.z);
    // Reached when n is not marked. If the near cell is not marked either, the step is accepted
    // without a further test; if only the near cell is marked, n is merely offered.
    const bool fromBorders = j < S_BATTLE_AREA::kLinks && (LinkMaskOf(fromCell, from.area, rules.moveClass) & (1u << j)) != 0;
    if (!fromBorders) return true;
    *offered = true;
    return false;
}

} // namespace

// Gives each cell a repeatable score in 0..2999 for a seed, so equal seeds choose equal crossings.
// The unsigned arithmetic wraps by design of the type, and the mask clears the top bit. Cell (0,
// 0) with seed 0 gives 12345 % 3000 = 345.
std::uint32_t CrossingCellHash(std::uint32_t cx, std::uint32_t cz, std::uint32_t seed) {
    const std::uint32_t mixed = 12345u - (320u * cx + 1040u * cz + seed) * 1043968403u;
    return (mixed & 0x7FFFFFFFu) % 3000u;
}

// With both check flags at 0 only membership remains: the cell must lie in the grid and have the
// area as its first or second.
bool IsCellPassable(const CAlgNavGrid& grid, std::uint32_t cx, std::uint32_t cz, std::uint32_t area,
                    const S_ALG_CELL_RULES& rules) {
    if (!nav::InCoarse(cx, cz) || !nav::IsArea(area)) return false;
    const SFieldCell& cell = nav::Cell(cx, cz);
    if (rules.checkObstacles != 0) {
        const std::uint8_t split = cell.SplitKind();
        // A kind 5 cell passes for its first area at once, before the height, blocked and summary
        // tests. The order matters: moved below them, an obstacle there would close the cell.
        if (split == 5 && cell.AreaA() == area) return true;
        // With obstacle checks on, a diagonally split cell is open only to its first area; with
        // them off, both areas may use it.
        if (split != 0 && split != 5 && cell.AreaB() == area) return false;
        // The limit itself still passes; only a greater height blocks.
        if (grid.GetObstacleHeight(cx, cz) > rules.heightLimit) return false;
        if (grid.IsCoarseCellBlocked(cx, cz)) return false;
    }
    if (rules.checkSummary != 0 && grid.IsCoarseFlagged(cx, cz)) return false;
    return cell.AreaA() == area || cell.AreaB() == area;
}

// Only `from` is tested as a cell, within `area`; `to` serves to find the shared edge. A caller
// that needs `to` passable must test it separately.
bool IsStepPassable(const CAlgNavGrid& grid, const SAlgCell& from, std::uint32_t area, const SAlgCell& to,
                    const S_ALG_CELL_RULES& rules) {
    if (!IsCellPassable(grid, from.x, from.z, area, rules)) return false;
    // Each coarse cell covers 2 by 2 fine cells, so doubling gives the lowest fine cell of `to`.
    // From (4, 7) to (5, 7) the pairs are (10, 14) with (9, 14), and (10, 15) with (9, 15).
    const std::int64_t tx = 2 * static_cast<std::int64_t>(to.x), tz = 2 * static_cast<std::int64_t>(to.z);
    // The two fine-cell pairs across the shared edge, each (cell of `to`, cell of from).
    std::int64_t pairs[2][4];
    bool neighbours = true;
    for (std::int64_t k = 0; k < 2; ++k) {
        if (from.x + 1 == to.x && from.z == to.z) {
            const std::int64_t p[4] = {tx, tz + k, tx - 1, tz + k};
            std::copy(p, p + 4, pairs[k]);
        } else if (from.x == to.x + 1 && from.z == to.z) {
            const std::int64_t p[4] = {tx + 1, tz + k, tx + 2, tz + k};
            std::copy(p, p + 4, pairs[k]);
        } else if (from.z + 1 == to.z && from.x == to.x) {
            const std::int64_t p[4] = {tx + k, tz, tx + k, tz - 1};
            std::copy(p, p + 4, pairs[k]);
        } else if (from.z == to.z + 1 && from.x == to.x) {
            const std::int64_t p[4] = {tx + k, tz + 1, tx + k, tz + 2};
            std::copy(p, p + 4, pairs[k]);
        } else {
            neighbours = false;
        }
    }
    // Cells that do not share an edge, including equal and diagonal ones, have no pair to check,
    // so the cell test above decides alone.
    if (!neighbours) return true;
    auto pairClear = [&](const std::int64_t* p) {
        return nav::InFine(p[0], p[1]) && nav::InFine(p[2], p[3]) &&
               AreAreaCellsLinkedAt(static_cast<std::uint32_t>(p[0]), static_cast<std::uint32_t>(p[1]),
                                    static_cast<std::uint32_t>(p[2]), static_cast<std::uint32_t>(p[3]));
    };
    // One linked pair is enough, so an edge that is half closed can still be crossed.
    const bool open = pairClear(pairs[0]) || pairClear(pairs[1]);
    if (rules.moveClass != 1 && rules.moveClass != 2) return open;
    if (open) return true;
    const std::int64_t offset = ClassHeightOffset(rules.moveClass);
    // Classes 1 and 2 may also cross an unlinked edge if the ground value on the `to` side plus
    // the offset reaches the one on the `from` side. With an offset of 100 and 300 on the `from`
    // side, 200 passes and 199 does not. Again one pair suffices.
    for (const auto& p : pairs) {
        if (!nav::InFine(p[0], p[1]) || !nav::InFine(p[2], p[3])) continue;
        const std::int64_t landing = CAlgNavGrid::GetFineGroundValue(static_cast<std::uint32_t>(p[0]), static_cast<std::uint32_t>(p[1]));
        const std::int64_t leaving = CAlgNavGrid::GetFineGroundValue(static_cast<std::uint32_t>(p[2]), static_cast<std::uint32_t>(p[3]));
        if (landing + offset >= leaving) return true;
    }
    return false;
}

// The start is tested here, and the walk tests the cells it enters through the callbacks. The
// end's own area field is not consulted; `area` applies to the whole line.
bool IsCoarseLineWalkable(const CAlgNavGrid& grid, const SAlgCell& a, const SAlgCell& b, std::uint32_t area,
                          const S_ALG_CELL_RULES& rules) {
    if (!IsCellPassable(grid, a.x, a.z, area, rules)) return false;
    // Coordinates stay signed until the range test, so a step to -1 is refused instead of becoming
    // a large unsigned index.
    auto passes = [&](std::int64_t x, std::int64_t z) {
        return nav::InCoarse(x, z) &&
               IsCellPassable(grid, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(z), area, rules);
    };
    // At a corner one of the two side cells must pass, so the line cannot slip between two blocked
    // cells but may brush past a single one.
    auto corner = [&](std::int64_t cx, std::int64_t cz, std::int64_t nx, std::int64_t nz) {
        return passes(nx, cz) || passes(cx, nz);
    };
    auto enter = [&](std::int64_t, std::int64_t, std::int64_t nx, std::int64_t nz) { return passes(nx, nz); };
    return nav::WalkCellLine(a.x, a.z, b.x, b.z, true, corner, enter);
}

bool IsCoarseLineWalkableAt(const CAlgNavGrid& grid, const Vector4& a, const Vector4& b, std::uint32_t area,
                            const S_ALG_CELL_RULES& rules) {
    const SFieldCellPos ca = nav::CoarseCellOf(a), cb = nav::CoarseCellOf(b);
    if (!nav::InCoarse(ca.x, ca.z) || !nav::InCoarse(cb.x, cb.z)) return false;
    return IsCoarseLineWalkable(grid, CellAt(ca.x, ca.z, area), CellAt(cb.x, cb.z, area), area, rules);
}

// Looks one step ahead, and only along axes where the cells differ. From (5, 5) to (8, 5) only (6,
// 5) is asked; towards (8, 8) either (6, 5) or (5, 6) being passable is enough. Equal cells count
// as not blocked.
bool IsBlockedToward(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to, std::uint32_t area,
                     const S_ALG_CELL_RULES& rules) {
    if (from == to) return false;
    auto passes = [&](std::int64_t x, std::int64_t z) {
        return nav::InCoarse(x, z) &&
               IsCellPassable(grid, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(z), area, rules);
    };
    if (from.x < to.x && passes(from.x + 1, from.z)) return false;
    if (from.x > to.x && passes(static_cast<std::int64_t>(from.x) - 1, from.z)) return false;
    if (from.z < to.z && passes(from.x, from.z + 1)) return false;
    if (from.z > to.z && passes(from.x, static_cast<std::int64_t>(from.z) - 1)) return false;
    return true;
}

// A single greedy step: the passable neighbour with the smallest column plus row distance, even if
// it lies farther away than `from`. When none passes, the result is false and `out` holds `from`.
bool BestNeighbourToward(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to, std::uint32_t area,
                         const S_ALG_CELL_RULES& rules, SAlgCell* out) {
    static constexpr std::int32_t kOrder[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    bool found = false;
    std::uint32_t best = 0;
    *out = from;
    for (const auto& o : kOrder) {
        const std::int64_t x = static_cast<std::int64_t>(from.x) + o[0], z = static_cast<std::int64_t>(from.z) + o[1];
        if (!nav::InCoarse(x, z)) continue;
        const SAlgCell n = CellAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(z), area);
        if (!IsCellPassable(grid, n.x, n.z, area, rules)) continue;
        const std::uint32_t d = Manhattan(to, n);
        // The strict comparison lets the earlier direction win a tie. From (5, 5) to (7, 7), (6,
        // 5) and (5, 6) are both 3 away, and (6, 5) is kept.
        if (!found || d < best) {
            found = true;
            best = d;
            *out = n;
        }
    }
    return found;
}

namespace {
// The returned test holds references to the grid and the rules, so it must not outlive either; the
// callers here use it within one call.
auto CoarsePasses(const CAlgNavGrid& grid, std::uint32_t area, const S_ALG_CELL_RULES& rules) {
    return [&grid, area, &rules](std::uint32_t x, std::uint32_t z) { return IsCellPassable(grid, x, z, area, rules); };
}
} // namespace

// Returns a column, not success: the caller compares it with toX. A result equal to from.x can
// mean a blocked start or a blocked first step.
std::uint32_t SweepX(const CAlgNavGrid& grid, const SAlgCell& from, std::uint32_t toX, std::uint32_t area,
                     const S_ALG_CELL_RULES& rules) {
    return nav::SweepCellsX(from.x, from.z, toX, CoarsePasses(grid, area, rules));
}

std::uint32_t SweepZ(const CAlgNavGrid& grid, const SAlgCell& from, std::uint32_t toZ, std::uint32_t area,
                     const S_ALG_CELL_RULES& rules) {
    return nav::SweepCellsZ(from.x, from.z, toZ, CoarsePasses(grid, area, rules));
}

// Stops before the first column whose run along z fails to reach toZ, so every column up to the
// returned one has a clear run when the start passes.
std::uint32_t SweepXWithZRun(const CAlgNavGrid& grid, const SAlgCell& from, std::uint32_t toX, std::uint32_t toZ,
                             std::uint32_t area, const S_ALG_CELL_RULES& rules) {
    return nav::SweepCellsXWithZRun(from.x, from.z, toX, toZ, CoarsePasses(grid, area, rules));
}

std::uint32_t SweepZWithXRun(const CAlgNavGrid& grid, const SAlgCell& from, std::uint32_t toZ, std::uint32_t toX,
                             std::uint32_t area, const S_ALG_CELL_RULES& rules) {
    return nav::SweepCellsZWithXRun(from.x, from.z, toZ, toX, CoarsePasses(grid, area, rules));
}

// From (2, 2) to (5, 9) z is the longer axis: the sweep finds the farthest row first, then the
// farthest column whose run reaches that row. Equal distances go along x first.
SAlgCell FindLCorner(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to, std::uint32_t area,
                     const S_ALG_CELL_RULES& rules) {
    SAlgCell corner = nav::CellLCorner(from, to, CoarsePasses(grid, area, rules));
    // The template copies the area of `from`, which may differ from the one tested, so it is
    // replaced.
    corner.area = area;
    return corner;
}

// Equal cells give true without the cell being tested.
bool IsStaircaseReachable(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to, std::uint32_t area,
                          const S_ALG_CELL_RULES& rules) {
    return nav::CellStaircase(from, to, CoarsePasses(grid, area, rules));
}

bool IsReachableVia(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& mid, const SAlgCell& to,
                    std::uint32_t area, const S_ALG_CELL_RULES& rules) {
    return IsStaircaseReachable(grid, from, mid, area, rules) && IsStaircaseReachable(grid, mid, to, area, rules);
}

// Takes the entry cell with the shortest summed straight-line distance among those a staircase
// joins to both ends. Ties keep the earlier entry; on failure `out` holds `from`.
bool ChooseBorderCellBetween(const CAlgNavGrid& grid, std::uint32_t area, const SAlgCell& from, const SAlgCell& to,
                             const S_ALG_CELL_RULES& rules, SAlgCell* out) {
    *out = from;
    const S_BATTLE_AREA* a = nav::Area(area);
    if (a == nullptr || a->entries == nullptr) return false;
    bool found = false;
    float best = 0.0f;
    for (std::uint32_t i = 0; i < a->entryCount; ++i) {
        // An entry packs column and row into one index; the mask limits the row to 0..127.
        const SAlgCell c = CellAt(CellIndexColumn(a->entries[i]), CellIndexRow(a->entries[i]) & 127u, area);
        if (!IsStaircaseReachable(grid, from, c, area, rules) || !IsStaircaseReachable(grid, c, to, area, rules)) continue;
        const float score = CentreDistance(from, c) + CentreDistance(c, to);
        if (!found || score < best) {
            found = true;
            best = score;
            *out = c;
        }
    }
    return found;
}

// j must be the slot of b in a's links, since it selects the bit in the cell's mask. The cheap
// mask and cell tests come before the zone and neighbour lookups, and a zone pair does not excuse
// a cell that fails them.
bool IsCrossingUsable(const CAlgNavGrid& grid, const SAlgCell& cell, std::uint32_t a, std::uint32_t b, std::uint32_t j,
                      const S_ALG_CELL_RULES& rules) {
    if (!nav::InCoarse(cell.x, cell.z) || j >= S_BATTLE_AREA::kLinks || rules.moveClass >= 4) return false;
    if ((LinkMaskOf(nav::Cell(cell.x, cell.z), a, rules.moveClass) & (1u << j)) == 0) return false;
    if (!IsCellPassable(grid, cell.x, cell.z, a, rules)) return false;
    // A zone that leads both ways between the two areas makes the crossing usable.
    const IStageZones* zones = GetStageZones();
    const auto ia = static_cast<std::int32_t>(a), ib = static_cast<std::int32_t>(b);
    if (zones != nullptr && zones->HasZoneBetween(ia, ib, IStageZones::kRouteMode, true) &&
        zones->HasZoneBetween(ib, ia, IStageZones::kRouteMode, true))
        return true;
    SAlgCell n;
    return FindCrossingNeighbour(grid, CellAt(cell.x, cell.z, a), b, rules, &n);
}

bool IsCrossingUsableAny(const CAlgNavGrid& grid, const SAlgCell& cell, std::uint32_t a, std::uint32_t b,
                         const S_ALG_CELL_RULES& rules) {
    // IsCrossingUsable tests the passage itself, after the cheaper link mask.
    const std::uint32_t j = LinkIndexOf(a, b);
    return j < S_BATTLE_AREA::kLinks && IsCrossingUsable(grid, cell, a, b, j, rules);
}

// The cell is read before any range test, so it must lie inside the grid; IsCrossingUsable checks
// this before calling.
bool FindCrossingNeighbour(const CAlgNavGrid& grid, const SAlgCell& cell, std::uint32_t b, const S_ALG_CELL_RULES& rules,
                           SAlgCell* out) {
    *out = cell;
    const SFieldCell& here = nav::Cell(cell.x, cell.z);
    // A diagonal cell that already holds b is itself the crossing, so `out` stays the same cell
    // with its original area rather than b.
    if (here.SplitKind() >= 1 && here.SplitKind() <= 4 && (here.AreaA() == b || here.AreaB() == b)) return true;
    static constexpr std::int32_t kOrder[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    bool remembered = false;
    SAlgCell kept = cell;
    for (const auto& o : kOrder) {
        const std::int64_t x = static_cast<std::int64_t>(cell.x) + o[0], z = static_cast<std::int64_t>(cell.z) + o[1];
        if (!nav::InCoarse(x, z)) continue;
        const SAlgCell n = CellAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(z), b);
        bool offered = false;
        if (IsCrossingStep(grid, n, b, cell, rules, &offered)) {
            *out = n;
            return true;
        }
        // Only the first offered neighbour is kept, and the loop goes on because a later direction
        // may still be a full match.
        if (offered && !remembered) {
            remembered = true;
            kept = n;
        }
    }
    if (!remembered) return false;
    *out = kept;
    return true;
}

namespace {

// The border cells of A usable into B, scored by the caller; a usable cell equal to
// the target is taken at once.
template <typename Score>
bool ChooseCrossingBy(const CAlgNavGrid& grid, std::uint32_t a, std::uint32_t b, const SAlgCell& target,
                      const S_ALG_CELL_RULES& rules, Score score, SAlgCell* out) {
    *out = target;
    // On failure `out` keeps the target, so callers must look at the result and not at the cell.
    const S_BATTLE_AREA* area = nav::Area(a);
    if (area == nullptr || area->entries == nullptr) return false;
    bool found = false;
    std::uint64_t best = 0;
    for (std::uint32_t i = 0; i < area->entryCount; ++i) {
        const SAlgCell c = CellAt(CellIndexColumn(area->entries[i]), CellIndexRow(area->entries[i]) & 127u, a);
        if (!IsCrossingUsableAny(grid, c, a, b, rules)) continue;
        if (c == target) {
            *out = c;
            return true;
        }
        std::uint64_t s = score(c);
        // Class 3 adds the wall penalty on top of either kind of score, which steers it to border
        // cells with a lower penalty.
        if (rules.moveClass == 3) s += static_cast<std::uint64_t>(GetCellWallPenalty(c.x, c.z));
        if (!found || s < best) {
            found = true;
            best = s;
            *out = c;
        }
    }
    return found;
}

} // namespace

// Without a seed the score is the distance to both cells added together; with one, the hash
// replaces distance entirely. The doubled hash keeps the same order by itself but gives class 3's
// wall penalty half the weight it has in ChooseCrossingCellToward.
bool ChooseCrossingCell(const CAlgNavGrid& grid, std::uint32_t a, std::uint32_t b, const SAlgCell& target,
                        const SAlgCell& other, std::uint32_t seed, const S_ALG_CELL_RULES& rules, SAlgCell* out) {
    return ChooseCrossingBy(
        grid, a, b, target, rules,
        [&](const SAlgCell& c) -> std::uint64_t {
            return seed != kNoCrossingSeed ? 2ull * CrossingCellHash(c.x, c.z, seed) : Manhattan(target, c) + Manhattan(other, c);
        },
        out);
}

// Scores by the target alone. It overwrites checkSummary in the caller's rules, off for class 2
// and on for the others, and the value stays set after the call.
bool ChooseCrossingCellToward(const CAlgNavGrid& grid, std::uint32_t a, std::uint32_t b, const SAlgCell& target,
                              std::uint32_t seed, S_ALG_CELL_RULES& rules, SAlgCell* out) {
    rules.checkSummary = rules.moveClass != 2 ? 1 : 0;
    return ChooseCrossingBy(
        grid, a, b, target, rules,
        [&](const SAlgCell& c) -> std::uint64_t {
            return seed != kNoCrossingSeed ? CrossingCellHash(c.x, c.z, seed) : Manhattan(target, c);
        },
        out);
}

// Tries cells around the area's centre from a start picked by the seed, and turns on
// checkObstacles in the caller's rules.
SAlgCell FindCrossingAroundArea(const CAlgNavGrid& grid, std::uint32_t area, std::uint32_t seed, S_ALG_CELL_RULES& rules) {
    rules.checkObstacles = 1;
    const SFieldCellPos centre = GetAreaCentreCell(area);
    std::uint32_t k = seed % 37u;
    for (std::uint32_t i = 0; i < 37; ++i) {
        // The stride grows by one each time: seed 40 starts at entry 3, then goes to 4, 6 and 9.
        if (i > 0) k = (k + i) % 37u;
        const std::int64_t x = static_cast<std::int64_t>(centre.x) + NEAR_CELL_OFFSETS[k][0];
        const std::int64_t z = static_cast<std::int64_t>(centre.z) + NEAR_CELL_OFFSETS[k][1];
        if (nav::InCoarse(x, z) &&
            IsCellPassable(grid, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(z), area, rules))
            return CellAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(z), area);
    }
    // The fallback centre has not necessarily passed the cell test, and the caller is not told
    // which case occurred.
    return CellAt(centre.x, centre.z, area);
}

Vector4 FindCrossingAroundAreaPosition(const CAlgNavGrid& grid, std::uint32_t area, std::uint32_t seed,
                                       S_ALG_CELL_RULES& rules) {
    const SAlgCell c = FindCrossingAroundArea(grid, area, seed, rules);
    return FieldCellCenterVector(c.x, c.z);
}

// Leaves through the first usable link of the area; areas of kind 1 have no exit. `out` is written
// only on success and pairs a position on this area's border with the neighbour's number, not its
// own.
bool ChooseExitCrossing(const CAlgNavGrid& grid, std::uint32_t area, std::uint32_t seed, S_ALG_CELL_RULES& rules,
                        SAlgPlace* out) {
    const S_BATTLE_AREA* a = nav::Area(area);
    if (a == nullptr || a->kind == 1) return false;
    std::uint32_t neighbour = nav::kNoArea;
    for (const S_AREA_LINK& link : a->links) {
        // Area 0 is passed over as a neighbour, as are the numbers from kNoArea up; if no link
        // fits, the IsArea test below ends the search.
        if (link.neighbour >= 1 && link.neighbour < nav::kNoArea) {
            neighbour = link.neighbour;
            break;
        }
    }
    if (!nav::IsArea(neighbour)) return false;
    const SFieldCellPos target = GetAreaCentreCell(neighbour), other = GetAreaCentreCell(area);
    SAlgCell crossing;
    rules.checkObstacles = rules.checkSummary = 1;
    bool ok = ChooseCrossingCell(grid, area, neighbour, CellAt(target.x, target.z, area), CellAt(other.x, other.z, area),
                                 seed, rules, &crossing);
    if (!ok) {
        // The second try drops the obstacle and summary tests, so a border cell closed by them can
        // still be chosen. The rules keep the flags of the last try made.
        rules.checkObstacles = rules.checkSummary = 0;
        ok = ChooseCrossingCell(grid, area, neighbour, CellAt(target.x, target.z, area), CellAt(other.x, other.z, area),
                                seed, rules, &crossing);
    }
    if (!ok) return false;
    *out = {FieldCellCenterVector(crossing.x, crossing.z), neighbour};
    return true;
}

// In a diagonally split cell the centre lies on the dividing line, so the point moves 125 units on
// both axes into the area's half. For kind 2 the first area gets x + 125 and z - 125, any other
// area the reverse. Other kinds keep the centre.
Vector4 CoarseCellToPosition(const SAlgCell& cell, std::uint32_t area) {
    Vector4 p = FieldCellCenterVector(cell.x, cell.z);
    const SFieldCell& c = nav::Cell(cell.x, cell.z);
    const float o = c.AreaA() == area ? 125.0f : -125.0f;
    switch (c.SplitKind()) {
    case 1: p.x += o; p.z += o; break;
    case 2: p.x += o; p.z -= o; break;
    case 3: p.x -= o; p.z -= o; break;
    case 4: p.x -= o; p.z += o; break;
    default: break;
    }
    return p;
}

// Spreads positions over a 7 by 7 pattern with 25 units between points, up to 75 from the centre
// on each axis. n = 0 gives (-75, -75), n = 24 the centre itself, and the pattern repeats after
// 49.
Vector4 FineCellJitteredPosition(const SAlgCell& cell, std::uint32_t n) {
    Vector4 p = FineCellCenterVector(cell.x, cell.z);
    p.x += static_cast<float>(static_cast<std::int32_t>(n % 7) - 3) * 25.0f;
    p.z += static_cast<float>(static_cast<std::int32_t>(n / 7 % 7) - 3) * 25.0f;
    return p;
}
