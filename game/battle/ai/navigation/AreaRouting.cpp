/*
 * Answers the route planner's questions about areas and cells: which areas cover a point, which
 * area comes next on a route, and where a unit can stand. Points become coarse cells of 500 units
 * or fine cells of 250, and a coarse cell names up to two areas. NextAreaToward takes one step by
 * the route table's costs, and the reachability and holding tests repeat it until they arrive. The
 * position finders share SearchNearCells, which takes the first cell that passes, so the order of
 * the offset table is the order of preference.
 */
#include "game/battle/ai/navigation/AreaRouting.h"

#include "game/battle/AreaRouteTable.h"
#include "game/battle/Battle.h"
#include "game/battle/SpawnWaves.h"
#include "game/battle/ai/navigation/FineCells.h"
#include "game/battle/ai/navigation/LineWalk.h"
#include "game/battle/ai/navigation/NavGrid.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "source/system/MathUtil.h"
#include "source/system/Random.h"

namespace {

// Caps the walks from area to area, so they end even if the costs change between steps.
constexpr std::uint32_t kRouteSteps = 160;

Vector4 CoarseCentre(std::uint32_t cx, std::uint32_t cz) {
    // Cell 3 gives 3 * 500 + 250 = 1750. The height is left at 0, so callers get a point without
    // its ground height.
    return {static_cast<float>(cx * 500 + 250), 0.0f, static_cast<float>(cz * 500 + 250), 1.0f};
}
Vector4 FineCentre(std::uint32_t x, std::uint32_t z) {
    // Fine cell 3 gives 3 * 250 + 125 = 875, again at height 0.
    return {static_cast<float>(x * 250 + 125), 0.0f, static_cast<float>(z * 250 + 125), 1.0f};
}

// Kind below 6 (in use) and level 1.
bool IsLevelOneArea(const S_BATTLE_AREA& a) { return a.state >= 0 && a.state < 6 && a.kind == 1; }

const S_AREA_LINK* LinkTo(const S_BATTLE_AREA& from, std::uint32_t to) {
    for (const S_AREA_LINK& link : from.links)
        if (link.neighbour == to) return &link;
    return nullptr;
}
bool IsLinkOpenFor(const S_AREA_LINK& link, std::uint32_t c) {
    // The class is checked first because it indexes the state array. States 2 and 3 count as open.
    return c < S_AREA_LINK::kClasses && (link.stateA[c] == 2 || link.stateA[c] == 3);
}

bool HasKind3(std::uint32_t area) {
    const S_BATTLE_AREA* a = nav::Area(area);
    return a != nullptr && nav::AreaKind(*a) == 3;
}
bool IsCellFlat(const CAlgNavGrid& grid, std::uint32_t cx, std::uint32_t cz) { return grid.GetObstacleHeight(cx, cz) == 0; }

// The first cell of the offsets around (cx, cz) that passes the test.
template <typename Test>
bool SearchNearCells(std::uint32_t cx, std::uint32_t cz, std::uint32_t size, Test test, SFieldCellPos* out) {
    for (const auto& o : NEAR_CELL_OFFSETS) {
        // Signed 64-bit sums let an offset of -1 from cell 0 come out as -1 and be rejected, where
        // unsigned ones would wrap to a huge index.
        const std::int64_t x = static_cast<std::int64_t>(cx) + o[0];
        const std::int64_t z = static_cast<std::int64_t>(cz) + o[1];
        if (x < 0 || z < 0 || x >= size || z >= size) continue;
        if (test(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(z))) {
            *out = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(z)};
            return true;
        }
    }
    return false;
}

// The strict rule takes only the record's area; the other one also an area linked to
// it for the class. The first area of the pair is tried first; 160 for neither.
std::uint32_t ChooseStandArea(const SCellAreas& areas, std::uint32_t area, bool strict, std::uint32_t moveClass) {
    for (const std::uint32_t a : {static_cast<std::uint32_t>(areas.first), static_cast<std::uint32_t>(areas.second)}) {
        if (!nav::IsArea(a)) continue;
        // The link is read from the wanted area towards the cell's area, not the other way round.
        if (a == area || (!strict && AreasLinked(area, a, moveClass))) return a;
    }
    return nav::kNoArea;
}

} // namespace

SCellAreas GetCellAreasAt(const Vector4& position) {
    SFieldCellPos c = nav::CoarseCellOf(position);
    // A position off the grid is answered from cell (0, 0), not with an empty result; callers that
    // care must test the bounds themselves, as IsPositionInArea does.
    if (!nav::InCoarse(c.x, c.z)) c = {0, 0};
    const SFieldCell& cell = nav::Cell(c.x, c.z);
    SCellAreas out;
    out.second = cell.AreaB();
    // Offsets inside the cell as the battle world's lookup takes them: an
    // unrepresentable coordinate reads 0.
    std::int64_t tx = 0, tz = 0;
    if (!TruncateFieldCoordinate(position.x, &tx)) tx = 0;
    if (!TruncateFieldCoordinate(position.z, &tz)) tz = 0;
    // The offset within the cell decides which side of a split the point lies on: x = 1730 gives
    // 230.
    const auto u = static_cast<std::int32_t>(tx % field::kCellSize);
    const auto v = static_cast<std::int32_t>(tz % field::kCellSize);
    // Area B is reported for the whole cell, while area A is added only if the point lies in its
    // part.
    if (IsInCellFirstArea(cell, u, v)) out.first = cell.AreaA();
    return out;
}

std::uint32_t GetAreaIndexAtPosition(const Vector4& position) {
    SFieldCellPos c = nav::CoarseCellOf(position);
    if (!nav::InCoarse(c.x, c.z)) c = {0, 0};
    return GetCellAreaIndex(nav::Cell(c.x, c.z), position, true);
}

SCellAreas GetCellAreaPair(std::uint32_t cx, std::uint32_t cz) {
    const SFieldCell& cell = nav::Cell(cx, cz);
    // Both areas are given whatever the point inside the cell, unlike GetCellAreasAt, and B goes
    // in ahead of A.
    return {cell.AreaB(), cell.AreaA()};
}

bool IsPositionInArea(const SAlgPlace& place) {
    const Vector4& p = place.position;
    // The bounds come first because the lookup below would answer an outside point from cell (0,
    // 0). The negated form also makes a NaN fail.
    if (!(p.x >= 0.0f && p.x < 64000.0f && p.z >= 0.0f && p.z < 64000.0f && p.y >= 0.0f)) return false;
    if (place.area < 1 || place.area >= nav::kNoArea) return false;
    const SCellAreas areas = GetCellAreasAt(p);
    return areas.first == place.area || areas.second == place.area;
}

bool IsCellInArea(std::uint32_t cx, std::uint32_t cz, std::uint32_t area) {
    if (!nav::IsArea(area)) return false;
    if (!nav::InCoarse(cx, cz)) cx = cz = 0;
    const SFieldCell& cell = nav::Cell(cx, cz);
    return cell.AreaA() == area || cell.AreaB() == area;
}

bool IsFineCellInArea(std::uint32_t x, std::uint32_t z, std::uint32_t area) {
    if (!nav::InFine(x, z)) x = z = 0;
    // Two fine cells span one coarse cell on each axis, so fine cell 7 belongs to coarse cell 3.
    return IsCellInArea(x / 2, z / 2, area);
}

SFieldCellPos GetAreaCentreCell(std::uint32_t area) {
    // An area number out of range falls back to record 0, and a centre off the grid to cell (0,
    // 0), so the result can be used as an index without a further check.
    const S_BATTLE_AREA* a = nav::Area(nav::IsArea(area) ? area : 0);
    if (a == nullptr) return {0, 0};
    const SFieldCellPos c = nav::CoarseCellOf(a->centre);
    return nav::InCoarse(c.x, c.z) ? c : SFieldCellPos{0, 0};
}

bool AreasLinked(std::uint32_t a, std::uint32_t b, std::uint32_t moveClass) {
    // An area counts as linked to itself before the number or the class is looked at.
    if (a == b) return true;
    const S_BATTLE_AREA* from = nav::Area(a);
    if (from == nullptr || !nav::IsArea(b)) return false;
    const S_AREA_LINK* link = LinkTo(*from, b);
    return link != nullptr && IsLinkOpenFor(*link, moveClass);
}

bool IsConnectorLink(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const S_BATTLE_AREA* from = nav::Area(a);
    if (from == nullptr || !nav::IsArea(b) || c >= S_AREA_LINK::kClasses) return false;
    const S_AREA_LINK* link = LinkTo(*from, b);
    // stateA of 0 is not an open state, so for two different areas this holds only where
    // AreasLinked says no for the same class.
    return link != nullptr && link->stateA[c] == 0 && link->stateB[c] == 0 && link->baseA[c] == 1 && link->baseB[c] == 1;
}

std::uint32_t NextAreaToward(std::uint32_t from, std::uint32_t to, bool forceCompute, std::uint32_t c) {
    if (from == to) return to;
    const S_BATTLE_AREA* start = nav::Area(from);
    if (start == nullptr || !nav::IsArea(to) || c >= S_AREA_LINK::kClasses) return nav::kNoArea;
    // A direct neighbour ends the scan of the links, open or not.
    if (const S_AREA_LINK* link = LinkTo(*start, to); link != nullptr && IsLinkOpenFor(*link, c)) return to;
    AreaRouteTable* table = GetAreaRouteTable();
    if (table == nullptr) return nav::kNoArea;
    // Without forceCompute a target whose costs are not ready gives no step, so kNoArea can mean
    // "not known yet" as well as "no route".
    if (!forceCompute && !table->IsTargetDone(c, to)) return nav::kNoArea;
    // This must come before the costs are read below, since it fills them in for the target while
    // the table is still incomplete.
    if (!table->IsComplete()) table->ComputeTargetNow(c, to);
    const std::uint32_t d0 = start->liveCosts[c][to];
    std::uint32_t bestCandidate = nav::kNoArea, bestAlternative = nav::kNoArea;
    std::uint32_t candidateCost = 65535, alternativeCost = 65535;
    const bool special = nav::IsBattleFlag(50);
    for (const S_AREA_LINK& link : start->links) {
        const S_BATTLE_AREA* n = nav::Area(link.neighbour);
        if (n == nullptr || !IsLinkOpenFor(link, c)) continue;
        const std::uint32_t dn = n->liveCosts[c][to];
        // Only neighbours strictly cheaper than the start qualify, so repeated steps over
        // unchanged costs cannot circle. From cost 12 with open neighbours at 12, 9 and 7, the one
        // at 7 is taken.
        if (dn >= d0) continue;
        if (special && nav::AreaKind(*n) == 3 && dn < alternativeCost) {
            const SFieldCellPos cc = nav::CoarseCellOf(n->centre);
            // The centre cell's area B tells what lies under the neighbour; if that is of kind 5,
            // the neighbour is kept back as an alternative.
            const S_BATTLE_AREA* under = nav::Area(nav::Cell(cc.x, cc.z).AreaB());
            if (under != nullptr && nav::AreaKind(*under) == 5) {
                bestAlternative = link.neighbour;
                alternativeCost = dn;
                continue;
            }
        }
        if (dn < candidateCost) {
            bestCandidate = link.neighbour;
            candidateCost = dn;
        }
    }
    // The alternative is used only when no ordinary candidate was found, even if it is cheaper: a
    // candidate at 9 wins over an alternative at 5.
    return nav::IsArea(bestCandidate) ? bestCandidate : bestAlternative;
}

bool IsAreaReachable(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    // Area 0 is refused before the equality test, so 0 to 0 is not reachable.
    if (a == 0 || b == 0) return false;
    if (a == b) return true;
    std::uint32_t at = a;
    for (std::uint32_t step = 0; step < kRouteSteps; ++step) {
        // Costs are not computed on demand here, so a target still waiting in the table reads as
        // unreachable unless open links lead straight to it.
        at = NextAreaToward(at, b, false, c);
        if (!nav::IsArea(at)) return false;
        if (at == b) return true;
    }
    return false;
}

bool IsRouteHeldByOtherSide(std::uint32_t a, std::uint32_t b, std::uint32_t side, std::uint32_t c) {
    const CBattle* battle = CBattle::GetInstance();
    const S_BATTLE_SIDE* record = battle != nullptr ? battle->GetSide(side) : nullptr;
    if (a == 0 || b == 0 || a == b || record == nullptr) return false;
    std::uint32_t at = a;
    for (std::uint32_t step = 0; step < kRouteSteps; ++step) {
        at = NextAreaToward(at, b, false, c);
        // A route that breaks off counts as held, whereas the bad arguments tested above count as
        // not held.
        if (!nav::IsArea(at)) return true;
        // Arrival is tested before the holder, so neither end of the route is examined: on 4, 7, 9
        // only area 7 can make the answer true.
        if (at == b) return false;
        const S_BATTLE_AREA* area = nav::Area(at);
        if (area != nullptr && area->held != 0 && area->holdingSide != record->sideIndex) return true;
    }
    return false;
}

bool IsCellLineWalkable(std::uint32_t ax, std::uint32_t az, std::uint32_t bx, std::uint32_t bz) {
    const StageAreaGrids* stage = GetStageAreaGrids();
    if (stage == nullptr || !nav::InFine(ax, az) || !nav::InFine(bx, bz)) return false;
    // The data is read once for the walk rather than once a cell.
    auto clear = [stage](std::int64_t x0, std::int64_t z0, std::int64_t x1, std::int64_t z1) {
        // The range test comes before the casts, so a cell stepped off the grid fails instead of
        // wrapping.
        return nav::InFine(x0, z0) && nav::InFine(x1, z1) &&
               AreStageCellsLinked(*stage, static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(z0),
                                   static_cast<std::uint32_t>(x1), static_cast<std::uint32_t>(z1));
    };
    auto corner = [&](std::int64_t cx, std::int64_t cz, std::int64_t nx, std::int64_t nz) {
        // One open side is enough at a corner: from (4, 4) towards (5, 5), the step to (5, 4) is
        // tried first and the one to (4, 5) only if that fails.
        return clear(cx, cz, nx, cz) || clear(cx, cz, cx, nz);
    };
    return nav::WalkCellLine(ax, az, bx, bz, false, corner, clear);
}

bool IsCellLineWalkableAt(const Vector4& a, const Vector4& b) {
    const SFieldCellPos ca = nav::FineCellOf(a), cb = nav::FineCellOf(b);
    if (!nav::InFine(ca.x, ca.z) || !nav::InFine(cb.x, cb.z)) return false;
    return IsCellLineWalkable(ca.x, ca.z, cb.x, cb.z);
}

bool FindNearbyGroundPosition(const Vector4& position, Vector4* out) {
    const SFieldCellPos c = nav::CoarseCellOf(position);
    if (!nav::InCoarse(c.x, c.z)) return false;
    SFieldCellPos found;
    const bool ok = SearchNearCells(
        c.x, c.z, nav::kCoarse,
        [](std::uint32_t x, std::uint32_t z) {
            // Only area B of the cell is considered, and 0 there means no area. The ground value
            // is then read at the cell's centre, the same point that is handed out.
            const std::uint32_t second = nav::Cell(x, z).AreaB();
            const S_BATTLE_AREA* a = second >= 1 ? nav::Area(second) : nullptr;
            return a != nullptr && IsLevelOneArea(*a) && GetAreaCellValue(CoarseCentre(x, z)) < nav::kNoGround;
        },
        &found);
    if (ok) *out = CoarseCentre(found.x, found.z);
    return ok;
}

bool FindNearestAreaCentre(const Vector4& position, Vector4* out) {
    bool found = false;
    float best = 0.0f;
    for (std::uint32_t i = 1; i < nav::kNoArea; ++i) {
        const S_BATTLE_AREA* a = nav::Area(i);
        if (a == nullptr || !IsLevelOneArea(*a) || GetAreaCellValue(a->centre) >= nav::kNoGround) continue;
        const float dx = a->centre.x - position.x, dz = a->centre.z - position.z;
        const float d = dx * dx + dz * dz;
        // Squared horizontal distances are enough for comparing, and the strict test lets the
        // lower area index win a tie.
        if (!found || d < best) {
            found = true;
            best = d;
            *out = a->centre;
        }
    }
    return found;
}

bool FindNearestReachableArea(std::uint32_t from, std::uint32_t c, SAlgPlace* out) {
    const S_BATTLE_AREA* start = nav::Area(from);
    if (start == nullptr || c >= S_AREA_LINK::kClasses) return false;
    std::uint32_t best = 65535;
    bool found = false;
    for (std::uint32_t i = 1; i < nav::kNoArea; ++i) {
        const S_BATTLE_AREA* a = nav::Area(i);
        if (a == nullptr || a->state < 0 || a->state >= 6 || a->state == 3 || a->state == 5 || a->kind < 1 || a->kind > 3)
            continue;
        const std::uint32_t d = GetAreaRouteCost(*start, c, i, false);
        // The best cost starts at 65535 and must be beaten, so areas at that cost are not taken.
        // The start area is not left out and can itself be the answer.
        if (d < best) {
            best = d;
            found = true;
            *out = {a->centre, i};
        }
    }
    return found;
}

bool FindNearestLevelOneAreaTo(std::uint32_t target, std::uint32_t c, SAlgPlace* out) {
    AreaRouteTable* table = GetAreaRouteTable();
    if (table == nullptr || !nav::IsArea(target)) return false;
    std::uint32_t best = 65535;
    bool found = false;
    for (std::uint32_t i = 1; i < nav::kNoArea; ++i) {
        const S_BATTLE_AREA* a = nav::Area(i);
        if (a == nullptr || !IsLevelOneArea(*a)) continue;
        // The distance is read from each candidate to the target, the opposite direction to
        // FindNearestReachableArea, which measures outwards from its start.
        const std::uint32_t d = table->ReadDistance(i, c, target, false);
        if (d < best) {
            best = d;
            found = true;
            *out = {a->centre, i};
        }
    }
    return found;
}

bool FindFlatCellInSpecialArea(const CAlgNavGrid& grid, std::uint32_t cx, std::uint32_t cz, SFieldCellPos* out) {
    return SearchNearCells(
        cx, cz, nav::kCoarse,
        [&](std::uint32_t x, std::uint32_t z) {
            const SCellAreas areas = GetCellAreaPair(x, z);
            // One of the two areas being of kind 3 is enough here, while the search outside such
            // areas needs both to be of another kind.
            return IsCellFlat(grid, x, z) && !CAlgNavGrid::IsCellExcluded(x, z) && (HasKind3(areas.first) || HasKind3(areas.second));
        },
        out);
}

bool FindFlatCellOutsideSpecialArea(const CAlgNavGrid& grid, std::uint32_t cx, std::uint32_t cz, SFieldCellPos* out) {
    return SearchNearCells(
        cx, cz, nav::kCoarse,
        [&](std::uint32_t x, std::uint32_t z) {
            const SCellAreas areas = GetCellAreaPair(x, z);
            return IsCellFlat(grid, x, z) && !HasKind3(areas.first) && !HasKind3(areas.second);
        },
        out);
}

bool FindPositionInSpecialArea(const CAlgNavGrid& grid, const SAlgPlace& place, SAlgPlace* out) {
    *out = place;
    const SFieldCellPos c = nav::CoarseCellOf(place.position);
    if (!nav::InCoarse(c.x, c.z)) return false;
    // A place that already meets the conditions is kept as it is, so its exact position is not
    // pulled to a cell centre.
    if (HasKind3(place.area) && IsCellInArea(c.x, c.z, place.area) && IsCellFlat(grid, c.x, c.z) &&
        !CAlgNavGrid::IsCellExcluded(c.x, c.z))
        return true;
    SFieldCellPos found;
    if (!FindFlatCellInSpecialArea(grid, c.x, c.z, &found)) return false;
    *out = {CoarseCentre(found.x, found.z), nav::Cell(found.x, found.z).AreaB()};
    return true;
}

bool FindPositionOutsideSpecialArea(const CAlgNavGrid& grid, const SAlgPlace& place, SAlgPlace* out) {
    *out = place;
    const SFieldCellPos c = nav::CoarseCellOf(place.position);
    if (!nav::InCoarse(c.x, c.z)) return false;
    const SCellAreas areas = GetCellAreaPair(c.x, c.z);
    // A place without a valid area number is not held to one; otherwise the cell must name that
    // area, or the position is searched anew.
    const bool mine = !nav::IsArea(place.area) || areas.first == place.area || areas.second == place.area;
    if (!HasKind3(place.area) && mine && IsCellFlat(grid, c.x, c.z)) return true;
    SFieldCellPos found;
    if (!FindFlatCellOutsideSpecialArea(grid, c.x, c.z, &found)) return false;
    // Only the position is replaced; the area number stays the one passed in.
    out->position = CoarseCentre(found.x, found.z);
    return true;
}

// Works in two stages: a coarse search for a cell of a suitable area without obstacles, then a
// fine search around it for an unblocked cell. On failure the output still holds the place passed
// in, because it is copied first.
bool FindStandablePosition(const CAlgNavGrid& grid, const SAlgPlace& place, bool strict, std::uint32_t moveClass,
                           SAlgPlace* out) {
    *out = place;
    const S_BATTLE_AREA* area = nav::Area(place.area);
    if (area == nullptr) return false;
    const bool kind5 = nav::AreaKind(*area) == 5;
    // A place inside an area of this kind is accepted at once, without the blocked-cell test.
    if (kind5 && IsPositionInArea(place)) return true;
    if (area->mark == 3 || area->kind < 1 || area->kind > 3) return false;
    S_ALG_CELL_RULES rules;
    // Movement class 2 does without the summary check.
    rules.checkSummary = moveClass != 2 ? 1 : 0;
    rules.moveClass = moveClass;
    const SFieldCellPos coarse = nav::CoarseCellOf(place.position);
    const SFieldCellPos fine = nav::FineCellOf(place.position);
    if (!nav::InCoarse(coarse.x, coarse.z)) return false;
    if (IsCellInArea(coarse.x, coarse.z, place.area) && !IsFineCellBlocked(grid, fine.x, fine.z, place.area, rules)) return true;
    SFieldCellPos found = coarse;
    // In an area of kind 5 that already covers the coarse cell, the first search is skipped and
    // the fine one starts from that cell.
    if (!(kind5 && IsCellInArea(coarse.x, coarse.z, place.area))) {
        const bool ok = SearchNearCells(
            coarse.x, coarse.z, nav::kCoarse,
            [&](std::uint32_t x, std::uint32_t z) {
                const std::uint32_t a = ChooseStandArea(GetCellAreaPair(x, z), place.area, strict, moveClass);
                return nav::IsArea(a) && grid.GetObstacleHeight(x, z) == 0 && (kind5 || !CAlgNavGrid::IsCellExcluded(x, z));
            },
            &found);
        if (!ok) return false;
    }
    std::uint32_t chosen = nav::kNoArea;
    SFieldCellPos cell;
    const bool ok = SearchNearCells(
        2 * found.x + 1, 2 * found.z + 1, nav::kFine,
        [&](std::uint32_t x, std::uint32_t z) {
            // The areas are looked up again at each fine centre, since a split coarse cell can put
            // its fine cells in different areas.
            const std::uint32_t a = ChooseStandArea(GetCellAreasAt(FineCentre(x, z)), place.area, strict, moveClass);
            if (!nav::IsArea(a) || IsFineCellBlocked(grid, x, z, a, rules)) return false;
            if (!kind5 && CAlgNavGrid::IsCellExcluded(x / 2, z / 2)) return false;
            // The search hands back only the cell, so its area is saved here, just before the cell
            // is accepted.
            chosen = a;
            return true;
        },
        &cell);
    if (!ok) return false;
    *out = {FineCentre(cell.x, cell.z), chosen};
    return true;
}

Vector4 RandomPointInArea(const SAlgPlace& place, std::int32_t range) {
    for (std::uint32_t i = 0; i < 10; ++i) {
        float yaw = static_cast<float>(RandomInt(360)) * 0.017453292f;
        // Angles over half a turn are brought below zero: 270 degrees is 4.712, which becomes
        // -1.571.
        if (yaw > 3.1415927f) yaw -= 6.2831855f;
        const float distance = static_cast<float>(RandomInt(range));
        Vector4 p;
        PointOnCircleXZ(&p, &place.position, yaw, distance);
        // Points beyond the edge are pulled back onto the field instead of costing a try; they
        // must still lie in the area to be returned.
        p.x = p.x < 0.0f ? 0.0f : (p.x > 63999.0f ? 63999.0f : p.x);
        p.y = p.y < 0.0f ? 0.0f : (p.y > 63999.0f ? 63999.0f : p.y);
        p.z = p.z < 0.0f ? 0.0f : (p.z > 63999.0f ? 63999.0f : p.z);
        if (IsPositionInArea({p, place.area})) return p;
    }
    // After ten misses the starting position is returned without being tested against the area.
    return place.position;
}

bool IsBattlePointActive(std::uint32_t i) {
    CBattle* battle = CBattle::GetInstance();
    const S_SPAWN_POINT* point = battle != nullptr ? battle->GetSpawnPointRecord(i) : nullptr;
    // A missing battle or record, a negative index and a state other than 1 all read as inactive.
    return point != nullptr && point->index >= 0 && point->state == 1;
}
