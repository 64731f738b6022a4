/*
 * Chooses the next cell on a unit's way to its goal, on coarse cells across areas and on fine
 * cells for short straight moves and detours. NextRouteCell first asks whether a stage zone
 * carries the mover, then handles a goal in the same area, and otherwise takes the next area from
 * the area routing and a crossing cell from the pool. Zone results travel through the optional
 * pointers in the rules while the output cell stays at the start. The other planners work only
 * from the grid, the cells and the rules they are given.
 */
#include "game/battle/ai/navigation/RouteCells.h"

#include "game/battle/ai/navigation/AreaRouting.h"
#include "game/battle/ai/navigation/CoarseCells.h"
#include "game/battle/ai/navigation/FineCells.h"
#include "game/battle/ai/navigation/NavGrid.h"
#include "game/battle/ai/navigation/PathSearchPool.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"

namespace {

void WriteRouteIndex(const S_ALG_CELL_RULES& rules, std::int32_t index) {
    if (rules.connectionOut != nullptr) *rules.connectionOut = static_cast<std::uint32_t>(index);
}

// The installed zones' answer, -1 without them.
std::int32_t ZoneAt(const Vector4& position) {
    const IStageZones* zones = GetStageZones();
    return zones != nullptr ? zones->FindZoneAt(position) : -1;
}

// Steps along x plus steps along z, taking the smaller from the larger so that the unsigned
// difference cannot wrap: (3, 5) and (5, 4) give 2 + 1 = 3. A diagonal neighbour gives 2, so it
// does not count as adjacent below.
std::uint32_t CellSpan(const SAlgCell& a, const SAlgCell& b) {
    return (a.x > b.x ? a.x - b.x : b.x - a.x) + (a.z > b.z ? a.z - b.z : b.z - a.z);
}

} // namespace

bool NextRouteCell(CAlgPathSearchPool& pool, const CAlgNavGrid& grid, const SAlgCell& from, const Vector4& fromPos,
                   const SAlgCell& to, const Vector4& toPos, std::uint32_t seed, S_ALG_CELL_RULES& rules, SAlgCell* out) {
    *out = from;
    rules.checkSummary = rules.moveClass != 2 ? 1 : 0;
    const std::int32_t atFrom = ZoneAt(fromPos);
    const std::int32_t atTo = ZoneAt(toPos);
    // Both places on one zone: the zone's index is the answer, and the output keeps the start cell
    // set above.
    if (atFrom >= 0 && atFrom == atTo) {
        WriteRouteIndex(rules, GetConnectionRouteIndex(fromPos, toPos, to.area));
        return true;
    }
    if (from.area == to.area) {
        // Standing at the end of a connection that does not lead to the goal, the mover
        // walks off it as anywhere else in its area: answering its own cell would hold it
        // on the connection's end for good (a unit that cannot take the connection never
        // moved again).
        const std::int32_t index = atFrom >= 0 ? GetConnectionRouteIndex(fromPos, toPos, to.area) : -1;
        if (index >= 0) {
            WriteRouteIndex(rules, index);
            return true;
        }
        SAlgCell step = to;
        // With the goal at most one straight step away it is answered as it is, without a
        // passability test. Farther off, a blocked start first moves to a neighbour towards the
        // goal; if the start is free, or has no such neighbour, a blocked goal is replaced by a
        // neighbour of it on the start's side.
        if (CellSpan(from, to) > 1) {
            SAlgCell n;
            if (!IsCellPassable(grid, from.x, from.z, from.area, rules) &&
                BestNeighbourToward(grid, from, to, from.area, rules, &n)) {
                step = n;
            } else if (!IsCellPassable(grid, to.x, to.z, to.area, rules)) {
                (void)BestNeighbourToward(grid, to, from, to.area, rules, &step);
            }
        }
        *out = {step.x, step.z, from.area};
        return true;
    }
    const std::uint32_t next = NextAreaToward(from.area, to.area, true, rules.moveClass);
    // Only this exit raises noRouteOut: the area routing gave no area to go to. The later false
    // returns leave the flag alone, so a caller can tell the two apart.
    if (!nav::IsArea(next)) {
        if (rules.noRouteOut != nullptr) *rules.noRouteOut = 1;
        return false;
    }
    SAlgCell crossing;
    if (!pool.LookupCrossing(grid, from, to, next, seed, rules, &crossing)) return false;
    if (ZoneHereLinks(atFrom, from.area, next)) {
        WriteRouteIndex(rules, GetConnectionRouteIndex(fromPos, toPos, next));
        return true;
    }
    // The mover already stands on the crossing cell, so answering it again would be no step. The
    // answer becomes a neighbouring cell labelled with the next area, which moves the route over
    // the border.
    if (crossing == from) {
        SAlgCell n;
        if (FindCrossingNeighbour(grid, from, next, rules, &n)) {
            *out = {n.x, n.z, next};
            return true;
        }
        const IStageZones* zones = GetStageZones();
        // No neighbour leads across on foot, but a zone may join the two areas. Then the start
        // cell is answered with true, and connectionUsedOut tells the caller that this is not an
        // ordinary step.
        if (zones != nullptr && zones->HasZoneBetween(static_cast<std::int32_t>(from.area), static_cast<std::int32_t>(next),
                                                      IStageZones::kRouteMode, true)) {
            if (rules.connectionUsedOut != nullptr) *rules.connectionUsedOut = 1;
            return true;
        }
        return false;
    }
    *out = crossing;
    return true;
}

bool PlanCoarseStraightStep(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to,
                            const S_ALG_CELL_RULES& rules, SAlgCell* out) {
    *out = from;
    if (from == to) {
        *out = to;
        return true;
    }
    // The straight way is an L of two legs. The start has to be passable and open towards the goal
    // before a corner is sought, and the second leg is tested from that corner. Only the corner is
    // answered, so the goal itself is left for a later call.
    if (!IsCellPassable(grid, from.x, from.z, from.area, rules) || IsBlockedToward(grid, from, to, from.area, rules))
        return false;
    const SAlgCell corner = FindLCorner(grid, from, to, from.area, rules);
    if (IsBlockedToward(grid, corner, to, from.area, rules)) return false;
    *out = corner;
    return true;
}

namespace {

// Shared body of the two fine planners, which differ only in the tests they pass in. The corner is
// asked for only after the blocked test has passed.
template <typename Blocked, typename Corner>
bool PlanFineStep(const SAlgCell& from, const SAlgCell& to, const S_ALG_CELL_RULES& rules, Blocked blocked,
                  Corner corner, SAlgCell* out) {
    *out = from;
    if (from == to) {
        *out = to;
        return true;
    }
    // The blocked test gets the same rules and may write through maxHeightOut. A failed plan puts
    // the old value back, so that heights met on a rejected way do not count for the caller.
    const std::uint32_t saved = rules.maxHeightOut != nullptr ? *rules.maxHeightOut : 0;
    if (blocked()) {
        if (rules.maxHeightOut != nullptr) *rules.maxHeightOut = saved;
        return false;
    }
    *out = corner();
    return true;
}

} // namespace

bool PlanFineStraightStep(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to,
                          const S_ALG_CELL_RULES& rules, SAlgCell* out) {
    return PlanFineStep(
        from, to, rules, [&] { return IsFineBlockedToward(grid, from, to, from.area, rules); },
        [&] { return FindFineLCorner(grid, from, to, from.area, rules); }, out);
}

bool PlanFineStraightStepForPair(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to,
                                 const S_ALG_CELL_RULES& rules, SAlgCell* out) {
    return PlanFineStep(
        from, to, rules, [&] { return IsFineBlockedTowardForPair(grid, from, to, rules); },
        [&] { return FindFineLCornerForPair(grid, from, to, rules); }, out);
}

// Walks from the start along the longer axis, up to the goal's coordinate on it, for the first
// free cell of the start's area, and plans by way of that cell. From (10, 10) to (14, 7) the steps
// are 4 and -3, so x runs from 11 to 14 with z held at 10.
bool FindFineDetour(const CAlgNavGrid& grid, const SAlgCell& from, const SAlgCell& to, const S_ALG_CELL_RULES& rules,
                    SAlgCell* out) {
    *out = from;
    // Signed 64-bit values keep a goal at a smaller coordinate from wrapping, and let a step below
    // 0 reach the InFine test as a negative number.
    const std::int64_t dx = static_cast<std::int64_t>(to.x) - from.x;
    const std::int64_t dz = static_cast<std::int64_t>(to.z) - from.z;
    const bool alongZ = (dx < 0 ? -dx : dx) <= (dz < 0 ? -dz : dz);
    const std::int64_t span = alongZ ? dz : dx;
    // The longer axis was chosen, so a span of 0 means both differences are 0 and there is nothing
    // to walk.
    if (span == 0) return false;
    const std::int64_t dir = span > 0 ? 1 : -1;
    for (std::int64_t i = 1; i <= (span < 0 ? -span : span); ++i) {
        const std::int64_t x = alongZ ? from.x : from.x + dir * i;
        const std::int64_t z = alongZ ? from.z + dir * i : from.z;
        if (!nav::InFine(x, z)) return false;
        const auto ux = static_cast<std::uint32_t>(x), uz = static_cast<std::uint32_t>(z);
        if (IsFineCellBlocked(grid, ux, uz, from.area, rules) || !IsFineCellInArea(ux, uz, from.area)) continue;
        // The first free cell decides: if no way by it is found, the cells beyond are not tried.
        return FindFineViaCell(grid, from.area, from, {ux, uz, from.area}, rules, out);
    }
    return false;
}

bool FindCrossingStepInto(const CAlgNavGrid& grid, const SAlgCell& from, std::uint32_t next,
                          const S_ALG_CELL_RULES& rules, SAlgCell* out) {
    if (!FindCrossingNeighbour(grid, from, next, rules, out)) return false;
    out->area = next;
    return true;
}
