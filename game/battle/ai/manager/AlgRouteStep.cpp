/*
 * Turns a goal into the facing and cruise height of the mover held in ai.m_moveContext. MoveToGoal
 * asks PlanCoarse for a waypoint on the 500-unit grid, refines it with PlanFine on the 250-unit
 * grid, and then applies threat circles, zone connections, drops and hops before it sets the
 * facing. Both planners can store a detour cell on the mover, flagged coarse or fine, which
 * PlanCoarse follows on a later call instead of searching anew. Except for MoveToGoal and the
 * army-only helpers, the functions use m_moveContext without a null check, so it must be set
 * first.
 */
#include "game/battle/ai/manager/AlgRouteStep.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/battle/FieldGrid.h"
#include "game/battle/UnitTypes.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/ai/navigation/AreaRouting.h"
#include "game/battle/ai/navigation/CoarseCells.h"
#include "game/battle/ai/navigation/FineCells.h"
#include "game/battle/ai/navigation/NavField.h"
#include "game/battle/ai/navigation/RouteCells.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/AlgoFixData.h"
#include "source/system/MathUtil.h"
#include "source/system/Random.h"

#include <cmath>

namespace {

SAlgCell CoarseOf(const Vector4& p, std::uint32_t area) {
    const SFieldCellPos c = nav::CoarseCellOf(p);
    return {c.x, c.z, area};
}

SAlgCell FineOf(const Vector4& p, std::uint32_t area) {
    const SFieldCellPos c = nav::FineCellOf(p);
    return {c.x, c.z, area};
}

Vector4 CoarseCentre(const SAlgCell& c) {
    // The middle of a 500-unit cell: x cell 3 gives 3 * 500 + 250 = 1750. The height is left at 0,
    // so only x and z are meaningful.
    return {static_cast<float>(c.x) * 500.0f + 250.0f, 0.0f, static_cast<float>(c.z) * 500.0f + 250.0f, 1.0f};
}

Vector4 FineCentre(const SAlgCell& c) {
    return {static_cast<float>(c.x) * 250.0f + 125.0f, 0.0f, static_cast<float>(c.z) * 250.0f + 125.0f, 1.0f};
}

// Kind 0 is what makes the downcast valid. Callers take null to mean that the mover is not an army
// and skip the army-only steps.
CAlgArmy* AsArmy(IAlgMover* mover) { return mover != nullptr && mover->GetMoverKind() == 0 ? static_cast<CAlgArmy*>(mover) : nullptr; }

constexpr float kRoutePi = 3.1415927f;

// AI parameter 49 in tenths of a degree.
float DropTurnLimit() { return alg::Word10(49) * (kRoutePi / 180.0f); }

// The ground a place stands on: the stage grid's value, the terrain where it has none.
float StandingGround(const Vector4& p) {
    const IBattleServices& stage = GetBattleServices();
    const float grid = stage.GetAreaCellValue(p.x, p.z);
    // A grid value of exactly 0 is read as no entry, not as ground at height 0.
    return grid != 0.0f ? grid : stage.GetTerrainHeight(p.x, p.z);
}

// The two ends are treated differently when out of range: a bad `from` is read as area 0, while a
// bad `to` has no route. The class is masked to 0..3, so a larger one wraps round.
std::uint32_t AreaDistance(std::uint32_t from, std::uint32_t to, std::int32_t moveClass) {
    const CBattle* battle = CBattle::GetInstance();
    const S_BATTLE_AREA* area = battle != nullptr ? battle->GetArea(from < 160 ? from : 0) : nullptr;
    if (area == nullptr || to >= 160) return S_BATTLE_AREA::kNoCost;
    return GetAreaRouteCost(*area, static_cast<std::uint32_t>(moveClass) & 3u, to, false);
}

// The clamp can pull the point back at the field's edge, so it may lie nearer than the distance
// asked for.
Vector4 Ahead(const Vector4& p, float angle, float distance) {
    Vector4 out;
    PointOnCircleXZ(&out, &p, angle, distance);
    ClampToBattleField(&out);
    return out;
}

// The coarse flag has to be set after the clear, which would otherwise wipe it; without the flag
// PlanCoarse would ignore the stored cell.
void MakePathCell(IAlgMover& mover, const SAlgCell& cell) {
    mover.SetPathCell(cell.x, cell.z);
    mover.ClearPathFlags();
    mover.SetCoarsePathFlag();
}

// Whether the route cell's own link mask for the class (that of whichever of its two
// areas the route is taken for) opens the link from that area to `to`.
bool RouteCellOpensLinkTo(const SAlgCell& route, std::uint32_t to, std::uint32_t moveClass) {
    const CBattle* battle = CBattle::GetInstance();
    const S_BATTLE_AREA* area = battle != nullptr ? battle->GetArea(route.area) : nullptr;
    const SFieldCell* cell = battle != nullptr ? GetFieldCell(battle->GetCells(), route.x, route.z) : nullptr;
    if (area == nullptr || cell == nullptr || moveClass >= 4) return false;
    const std::uint32_t link = GetAreaLinkIndex(*area, to);
    if (link >= S_BATTLE_AREA::kNoLink) return false;
    // Bytes 2..5 hold the masks of classes 0..3 for the cell's area A, bytes 6..9 those for its
    // other area. For class 1 in area A the mask is byte 3, and link 4 is open when bit 4 of it is
    // set.
    const std::uint8_t mask = cell->bytes[(cell->AreaA() == route.area ? 2 : 6) + moveClass];
    return ((mask >> link) & 1u) != 0;
}

bool IsCombat() {
    // Without an environment the scene counts as combat.
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env == nullptr || env->IsCombatScene();
}

} // namespace

// The first circle in index order wins, even if a later one lies nearer, and its edge counts as
// inside. Both outputs may be null, and they keep their old values when the result is false.
bool IsInThreatCircle(const CAlgManager& ai, const Vector4& position, Vector4* centre, float* radius) {
    for (std::int32_t i = 0; i < ai.GetThreatCount(); ++i) {
        const Vector4& c = ai.GetThreatPoint(static_cast<std::uint32_t>(i));
        const float r = ai.GetThreatRadius(static_cast<std::uint32_t>(i));
        if (alg::HorizontalDistance(c, position) > r) continue;
        if (centre != nullptr) *centre = c;
        if (radius != nullptr) *radius = r;
        return true;
    }
    return false;
}

bool SegmentCrossesThreat(const CAlgManager& ai, const Vector4& from, const Vector4& to) {
    const float sx = to.x - from.x, sz = to.z - from.z;
    float length2 = sx * sx + sz * sz;
    // A segment of no length would divide by zero below; with this floor t becomes 0 and the start
    // point alone is tested.
    if (length2 < 0.00001f) length2 = 0.00001f;
    for (std::int32_t i = 0; i < ai.GetThreatCount(); ++i) {
        const Vector4& c = ai.GetThreatPoint(static_cast<std::uint32_t>(i));
        const float r = ai.GetThreatRadius(static_cast<std::uint32_t>(i));
        // Finds the point of the segment nearest the centre, clamped to its ends. From (0, 0) to
        // (10, 0) with a centre at (4, 3), t is 40 / 100 = 0.4 and the nearest point is (4, 0), 3
        // away, so a radius of 3 just touches.
        float t = ((c.x - from.x) * sx + (c.z - from.z) * sz) / length2;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const float dx = from.x + sx * t - c.x, dz = from.z + sz * t - c.z;
        if (r * r >= dx * dx + dz * dz) return true;
    }
    return false;
}

// True means the waypoint is final and must not be refined, either because there is no way or
// because a connection has to be walked; false hands it on to PlanFine. `sameAreaCheck` is set
// when the route's next cell lies in another area, and makes PlanFine use its checks for a pair of
// areas.
bool PlanCoarse(CAlgManager& ai, SAlgPlace* waypoint, const SAlgPlace& goal, bool* sameAreaCheck, bool* stopInPlace,
                const S_ALG_CELL_RULES& callerRules) {
    IAlgMover& mover = *ai.m_moveContext;
    const Vector4 here = *mover.GetPosition();
    const std::uint32_t area = mover.GetAreaIndex();
    *sameAreaCheck = false;
    *stopInPlace = false;
    S_ALG_CELL_RULES rules = callerRules;
    // Class 2, the fliers, skips the summary check; every other class keeps it, whatever the
    // caller's rules say.
    rules.checkSummary = mover.GetMoveClass() != 2 ? 1 : 0;
    // A detour stored by PlanFine takes precedence over the goal: its cell is the waypoint for as
    // long as the mover keeps the fine flag.
    if (mover.HasFinePath()) {
        SAlgCell cell;
        mover.GetPathCell(&cell.x, &cell.z);
        *waypoint = {FineCentre(cell), area};
        return false;
    }
    SAlgCell route;
    const SAlgCell from = CoarseOf(here, area);
    // A stored coarse cell replaces the search. It is taken to lie in the mover's current area, so
    // the branch for another area below cannot apply to it.
    if (mover.HasCoarsePath()) {
        mover.GetPathCell(&route.x, &route.z);
        route.area = area;
    } else {
        const CAlgArmy* army = AsArmy(&mover);
        const CArmy* unit = army != nullptr ? alg::UnitAt(army->GetUnitSlot()) : nullptr;
        const bool keyed = mover.GetMoverKind() == 1 || (unit != nullptr && unit->GetKey().kind == CUnitKey::kEnemyMonster);
        // Movers of kind 1 and armies of enemy monsters pass their unit slot as the seed; all
        // others share the one value that stands for no seed.
        const std::uint32_t seed = keyed ? mover.GetUnitSlot() : kNoCrossingSeed;
        std::uint32_t connection = 0xFFFFFFFFu;
        S_ALG_CELL_RULES first = rules;
        // The first search respects obstacles. Only if it finds nothing does the second ignore
        // them, so a blocked way is still preferred to none.
        first.checkObstacles = 1;
        first.connectionOut = &connection;
        bool found = NextRouteCell(ai.m_pathSearch, ai.m_pathHelper, from, here, CoarseOf(goal.position, goal.area), goal.position,
                                   seed, first, &route);
        if (!found) {
            S_ALG_CELL_RULES second = rules;
            second.checkObstacles = 0;
            second.connectionOut = &connection;
            found = NextRouteCell(ai.m_pathSearch, ai.m_pathHelper, from, here, CoarseOf(goal.position, goal.area), goal.position,
                                  seed, second, &route);
        }
        // Passed on before the early return, because MoveToGoal needs the connection to start the
        // walk over it. A connection found ends the planning here even when the search succeeded.
        if (callerRules.connectionOut != nullptr) *callerRules.connectionOut = connection;
        if (!found || connection != 0xFFFFFFFFu) {
            *waypoint = {here, area};
            return true;
        }
    }
    const std::uint32_t cls = static_cast<std::uint32_t>(mover.GetMoveClass());
    if (route.area != area && route.area < 160) {
        if (AreasLinked(area, route.area, cls)) {
            *waypoint = {CoarseCellToPosition(route, route.area), area};
            // Stop short where the route cell does not let the way back into our area.
            *stopInPlace = !RouteCellOpensLinkTo(route, area, cls);
        } else {
            *waypoint = {here, area};
        }
        *sameAreaCheck = true;
        return false;
    }
    // When the next cell is the goal's own, the mover aims at the exact goal; the cell's centre
    // could lie up to 250 units off on each axis.
    const bool inRoute = CoarseOf(goal.position, goal.area) == route && area == goal.area;
    const Vector4 t = inRoute ? goal.position : CoarseCentre(route);
    S_ALG_CELL_RULES open = rules;
    open.checkObstacles = 0;
    S_ALG_CELL_RULES closed = rules;
    closed.checkObstacles = 1;
    // Counts steps along x plus steps along z, so the same cell and its four direct neighbours
    // qualify, while a diagonal one gives 1 + 1 = 2 and does not.
    const bool adjacent =
        (from.x > route.x ? from.x - route.x : route.x - from.x) + (from.z > route.z ? from.z - route.z : route.z - from.z) <= 1;
    // One of three is enough to go straight: a coarse line that ignores obstacles backed by a
    // clear fine line, a neighbouring cell, or a coarse line that respects obstacles. The fine
    // line makes up for the obstacles left out of the first coarse test.
    if ((IsCoarseLineWalkable(ai.m_pathHelper, from, route, area, open) &&
         IsFineLineClear(ai.m_pathHelper, FineOf(here, area), FineOf(t, area), area, rules)) ||
        adjacent || IsCoarseLineWalkable(ai.m_pathHelper, from, route, area, closed)) {
        *waypoint = {t, area};
        return false;
    }
    // A straight step, else a border cell to make for: with the obstacle check, then
    // with neither check.
    S_ALG_CELL_RULES bare = rules;
    bare.checkObstacles = 0;
    bare.checkSummary = 0;
    for (S_ALG_CELL_RULES* pass : {&closed, &bare}) {
        SAlgCell step;
        // A straight step is used at once and nothing is stored. A border cell is instead stored
        // on the mover, whose waypoint stays where it stands; the next call picks the cell up as
        // its coarse path.
        if (PlanCoarseStraightStep(ai.m_pathHelper, from, route, *pass, &step)) {
            *waypoint = {CoarseCellToPosition(step, area), area};
            return false;
        }
        if (ai.m_pathSearch.LookupBorderCell(ai.m_pathHelper, area, from, route, *pass, &step)) {
            MakePathCell(mover, step);
            *waypoint = {here, area};
            return false;
        }
    }
    // Last: back to the cell of our area's reference position.
    if (const CBattle* battle = CBattle::GetInstance(); battle != nullptr) {
        if (const S_BATTLE_AREA* own = battle->GetArea(area)) {
            const SAlgCell home = CoarseOf(own->centre, area);
            // Heading home is pointless when the mover already stands in that cell, or when it is
            // the very cell that could not be reached above.
            if (!(home == from) && !(home == route)) {
                MakePathCell(mover, home);
                *waypoint = {here, area};
                return false;
            }
        }
    }
    // Everything has failed: the old path is dropped before the no-path flag is set, and true
    // keeps PlanFine from working on a waypoint that is the mover's own place.
    mover.ClearPathFlags();
    *waypoint = {here, area};
    mover.SetNoPathFlag();
    return true;
}

// The fine waypoint of a corner is jittered by the mover's slot, so neighbours heading
// the same way do not crowd onto one point.
bool PlanFine(CAlgManager& ai, SAlgPlace* waypoint, const SAlgPlace& coarse, bool sameAreaCheck,
              const S_ALG_CELL_RULES& callerRules, std::uint32_t* highestGround) {
    // True reports a rough waypoint, one that no check has found a clear way to; MoveToGoal then
    // tries other angles. False means the waypoint can be headed for directly, or that a detour
    // has been stored.
    IAlgMover& mover = *ai.m_moveContext;
    const Vector4 here = *mover.GetPosition();
    const std::uint32_t area = mover.GetAreaIndex();
    S_ALG_CELL_RULES rules = callerRules;
    rules.checkSummary = mover.GetMoveClass() != 2 ? 1 : 0;
    if (highestGround != nullptr) *highestGround = 0;
    // The checks below report the highest ground through this pointer into the caller's variable.
    // It is zeroed first, so 0 afterwards means that none was reported.
    rules.maxHeightOut = highestGround;
    const SAlgCell a = FineOf(here, area);
    const SAlgCell b = FineOf(coarse.position, sameAreaCheck ? coarse.area : area);
    const bool straight = sameAreaCheck ? IsFineLineClearForPair(ai.m_pathHelper, a, b, rules)
                                        : IsFineLineClear(ai.m_pathHelper, a, b, area, rules);
    if (straight) {
        *waypoint = coarse;
        return false;
    }
    // Standing on a bad cell: head for the coarse waypoint as it is.
    const bool bad = sameAreaCheck ? IsFineCellBlockedForPair(ai.m_pathHelper, a.x, a.z, area, coarse.area, rules)
                                   : !IsFinePositionStandable(ai.m_pathHelper, {here, area}, rules);
    if (bad) {
        *waypoint = coarse;
        // Normally rough, so that the caller looks for a free angle to leave by. The exception is
        // a move between areas whose link is not open to this class, which returns false.
        return !(sameAreaCheck && !IsAreaLinkOpen(area, coarse.area, true, static_cast<std::uint32_t>(mover.GetMoveClass())));
    }
    // With both ends in one cell there is no corner to turn at, so that case goes straight to the
    // detour search.
    if (!(a == b)) {
        const bool blocked = sameAreaCheck ? IsFineBlockedTowardForPair(ai.m_pathHelper, a, b, rules)
                                           : IsFineBlockedToward(ai.m_pathHelper, a, b, area, rules);
        if (!blocked) {
            SAlgCell corner = sameAreaCheck ? FindFineLCornerForPair(ai.m_pathHelper, a, b, rules)
                                            : FindFineLCorner(ai.m_pathHelper, a, b, area, rules);
            // A corner in the mover's own cell would give it nowhere to go, so it heads for the
            // far cell instead.
            if (corner == a) corner = b;
            *waypoint = {FineCellJitteredPosition(corner, mover.GetUnitSlot()), area};
            return false;
        }
    }
    SAlgCell detour;
    // The detour takes effect on a later call: this one stores the cell and leaves the waypoint at
    // the mover's place, then PlanCoarse returns the cell's centre.
    if (FindFineDetour(ai.m_pathHelper, a, b, rules, &detour)) {
        mover.SetPathCell(detour.x, detour.z);
        mover.ClearPathFlags();
        mover.SetFinePathFlag();
        *waypoint = {here, area};
        return false;
    }
    mover.ClearPathFlags();
    *waypoint = coarse;
    return true;
}

// False means that there is no mover or that the goal is within reach. Every other way out returns
// true, even when the mover is told to hold still this time, so true does not promise movement.
bool MoveToGoal(CAlgManager& ai, const Vector4& goalIn, std::uint32_t goalAreaIn, float reach, bool mayReplan,
                std::int32_t heightOffset) {
    IAlgMover* moverPointer = ai.m_moveContext;
    if (moverPointer == nullptr) return false;
    IAlgMover& mover = *moverPointer;
    SAlgPlace goal{goalIn, goalAreaIn};
    const CBattle* battle = CBattle::GetInstance();
    // A route area set on the mover replaces the caller's goal with that area's centre, and its
    // height is read from the stage grid.
    if (mover.HasRouteArea(0, 0, 0) && battle != nullptr) {
        if (const S_BATTLE_AREA* area = battle->GetArea(mover.GetRouteArea())) {
            goal = {area->centre, mover.GetRouteArea()};
            goal.position.y = GetBattleServices().GetAreaCellValue(goal.position.x, goal.position.z);
        }
    }
    const std::int32_t cls = mover.GetMoveClass();
    if (mover.IsWithinReach(goal.position, goal.area, reach, false)) {
        // A flier that has arrived takes the goal's own height, or 0 once that is not below
        // parameter 77.
        if (cls == 2) {
            const std::int32_t y = static_cast<std::int32_t>(goal.position.y);
            mover.SetCruiseHeight(y < AlgParam(77) ? y : 0);
        }
        mover.ClearFacing();
        return false;
    }
    S_ALG_CELL_RULES rules;
    // A negative height level becomes 0 before the cast, which would otherwise turn it into a huge
    // limit.
    rules.heightLimit = static_cast<std::uint32_t>(mover.GetHeightLevel() < 0 ? 0 : mover.GetHeightLevel());
    rules.moveClass = static_cast<std::uint32_t>(cls);
    std::uint32_t connection = 0xFFFFFFFFu;
    std::uint8_t noRoute = 0, connectionUsed = 0;
    std::uint32_t highest = 0;
    // The planners copy the rules but the copies keep these pointers, so whatever they report ends
    // up in the locals here.
    rules.connectionOut = &connection;
    rules.noRouteOut = &noRoute;
    rules.connectionUsedOut = &connectionUsed;
    SAlgPlace waypoint;
    bool sameArea = false, stop = false, fallback = false;
    if (!PlanCoarse(ai, &waypoint, goal, &sameArea, &stop, rules)) {
        SAlgPlace fine;
        const bool rough = PlanFine(ai, &fine, waypoint, sameArea, rules, &highest);
        waypoint = fine;
        // Where the route cell does not open the way back, `stop` suppresses the search for an
        // escape angle.
        fallback = rough && !stop;
    }
    // No way at all: another goal nearby, else an army that commands itself gives its
    // unreachable target up for a while.
    CAlgArmy* army = AsArmy(&mover);
    // Only an army can get another goal, since FindAlternativeGoal refuses other movers. If none
    // is found, an army that commands itself excludes its target for the time in parameter 110 and
    // drops its command, so that it does not choose the same target again at once.
    if (noRoute != 0 && mayReplan) {
        SAlgPlace alternative;
        if (FindAlternativeGoal(ai, &alternative, goal, cls)) {
            fallback = PlanStep(ai, &waypoint, alternative, rules, &highest);
        } else if (army != nullptr) {
            const std::uint32_t target = army->GetGroupLeaderTarget();
            if (target < CAlgArmy::kNoSlot && army->CommandsItself()) {
                army->Exclude(target, alg::Word10(110));
                army->ResetCommand();
            }
        }
    }
    // An army outside all circles waits rather than walk through one. One already inside is let
    // through, or it could never walk out.
    if (army != nullptr && army->HasFlag(2) && army->m_algoRecord != nullptr && army->m_algoRecord->HasThreatChecks() &&
        !IsInThreatCircle(ai, *mover.GetPosition(), nullptr, nullptr) &&
        SegmentCrossesThreat(ai, *mover.GetPosition(), waypoint.position)) {
        mover.ClearFacing();
        return true;
    }
    if (cls == 2) {
        // A stalled flier climbs, and an army keeps climbing a while after.
        bool climbing = mover.IsStalled();
        if (climbing && army != nullptr) army->m_actionTimerB = alg::Word10(127);
        if (army != nullptr && army->m_actionTimerB > 0.0f) climbing = true;
        // Without ground crossed an army keeps its height above ground.
        float ground = static_cast<float>(highest);
        // The offset is taken off here and added again below: at height 1200 with an offset of 300
        // the ground is 900, and the cruise height comes out at 1200 again.
        if (highest == 0 && army != nullptr) ground = std::fmax(0.0f, mover.GetPosition()->y - static_cast<float>(heightOffset));
        const std::int32_t cruise = static_cast<std::int32_t>(ground) + heightOffset + (climbing ? AlgParam(72) : 0);
        // A height that reaches parameter 77 is not capped but replaced by 0.
        mover.SetCruiseHeight(cruise < AlgParam(77) ? cruise : 0);
    }
    // A route over a stage zone is walked from the mover's end of it to the other one: from
    // its side-A cells to side B (entry 1), else to side A (entry 0).
    if (const IStageZones* zones = GetStageZones(); zones != nullptr && connection < StageAreaGrids::kZones) {
        std::int32_t part = -1;
        (void)zones->LocateZonePoint(static_cast<std::int32_t>(connection), *mover.GetPosition(), &part, nullptr, nullptr,
                                     nullptr, nullptr);
        const bool atFirst = part == IStageZones::kSideA;
        // A refused connection is no failure: the mover goes on with ordinary steering below.
        if (StartConnectionWalk(ai, static_cast<std::int32_t>(connection), atFirst ? 1 : 0, cls)) return true;
    }
    const SFieldCellPos a = nav::FineCellOf(*mover.GetPosition()), b = nav::FineCellOf(waypoint.position);
    // Both tests are needed to count as standing on the waypoint: the same fine cell and within
    // reach. The result is still true, because the goal itself has not been reached.
    if (connectionUsed == 0 && a.x == b.x && a.z == b.z && mover.IsWithinReach(waypoint.position, waypoint.area, reach, false)) {
        mover.ClearFacing();
        return true;
    }
    float angle = alg::GetYawTo(*mover.GetPosition(), waypoint.position);
    if (fallback || (IsCombat() && cls == 0 && mover.IsStalled()))
        angle = GetStallEscapeAngle(ai, angle, alg::GetYawTo(*mover.GetPosition(), goal.position), cls);
    // At the top of a drop a walker first turns to face it; a hopper then goes on over.
    if (cls != 2 && IsDropAhead(*mover.GetPosition(), static_cast<std::uint32_t>(cls), angle, false)) {
        // While the mover is turned away from the drop by more than the limit, it gets the facing
        // and nothing else. Once within it, class 1 has the facing forced, and both classes go on
        // to the checks below.
        if (alg::AbsAngleDifference(mover.GetDirection(), angle) > DropTurnLimit()) {
            mover.SetFacing(angle, true);
            return true;
        }
        if (cls == 1) mover.ForceFacing(angle);
    }
    // A ground mover gets no facing while the waypoint's fine cell is flagged; fliers pass over
    // it.
    if (cls != 2 && ai.m_pathHelper.IsFineFlaggedAt(waypoint.position)) {
        mover.ClearFacing();
        return true;
    }
    if (cls == 1 && ProbeHop(ai, *mover.GetPosition(), angle)) {
        mover.ForceFacing(angle);
        return true;
    }
    mover.SetFacing(angle, true);
    return true;
}

namespace {

float Distance3(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The unit vector from a to b in the ground plane; zero when it is not finite.
Vector4 GroundDirection(const Vector4& a, const Vector4& b) {
    // Two points with the same x and z give 0 / 0 here, which the finite test turns into the zero
    // vector.
    const float dx = b.x - a.x, dz = b.z - a.z, l = std::sqrt(dx * dx + dz * dz);
    const Vector4 d = {dx / l, 0.0f, dz / l, 0.0f};
    return std::isfinite(d.x) && std::isfinite(d.z) ? d : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

// Where the segment from a to b crosses the edge of the box of the waypoint at one of
// its ends (each size less 100, at least 100), the crossing nearest to a; false when
// the segment stays inside.
// A waypoint of a zone's walk: an entry of one of its parts, with its box.
struct SZoneWaypoint {
    Vector4 position;
    float sizeX = 0.0f, sizeZ = 0.0f;
    // An index below 0 means that the place looked up is on none of the zone's entries.
    std::int32_t part = -1, index = -1;
};

bool CrossBoxEdge(const Vector4& a, const Vector4& b, const SZoneWaypoint& box, bool atStart, Vector4* out) {
    // Half the shrunken size: a side of 300 gives 100, and one of 150 gives 50, because the size
    // never goes below 100.
    const float hx = 0.5f * std::fmax(box.sizeX - 100.0f, 100.0f), hz = 0.5f * std::fmax(box.sizeZ - 100.0f, 100.0f);
    const float dx = std::fabs(b.x - a.x), dz = std::fabs(b.z - a.z);
    // The share of the segment at which it leaves the box, set by the axis that gets there first.
    // With half sizes 100 and 50 and distances 400 and 100 the shares are 0.25 and 0.5, so 0.25
    // counts: t is 0.25 from the start, or 0.75 when the box is at the end. An axis without
    // movement sets no limit.
    const float reach = std::fmin(dx > 0.0f ? hx / dx : 3.4028235e38f, dz > 0.0f ? hz / dz : 3.4028235e38f);
    if (!(reach < 1.0f)) return false;
    const float t = atStart ? reach : 1.0f - reach;
    *out = {a.x + (b.x - a.x) * t, 0.0f, a.z + (b.z - a.z) * t, 1.0f};
    return true;
}

} // namespace

// Sets up the timers and the goal of an army's walk over a zone; the movement itself is not done
// here. Entry 1 goes from side A to side B, entry 0 the other way. False leaves the army to
// ordinary steering.
bool StartConnectionWalk(CAlgManager& ai, std::int32_t connection, std::int32_t entry, std::int32_t /*moveClass*/) {
    CAlgArmy* army = AsArmy(ai.m_moveContext);
    if (army == nullptr) return false;
    // A walk already under way counts as success and keeps its timers; setting them again on each
    // call would keep it from ending.
    if (army->m_wanderTimer > 0.0f) return true;
    // This comes before the checks, so even a refused connection has reset the wander.
    army->ResetWander();
    const CArmy* unit = alg::UnitAt(army->GetUnitSlot());
    const IStageZones* zones = GetStageZones();
    std::uint32_t areaA = 0, areaB = 0;
    bool twoWay = false;
    if (unit == nullptr || zones == nullptr || entry < 0 || entry > 1 ||
        !zones->GetZoneAreas(connection, &areaA, &areaB, &twoWay))
        return false;
    // A: the zone's entry the army stands on (the first cell of the end it leaves when it
    // stands on none); B: the first cell of the entry's end.
    const std::int32_t farPart = entry == 1 ? IStageZones::kSideB : IStageZones::kSideA;
    SZoneWaypoint a, b;
    a.index = zones->LocateZonePoint(connection, *army->GetPosition(), &a.part, &a.position, &a.sizeX, &a.sizeZ, nullptr);
    if (a.index < 0) {
        a.part = entry == 1 ? IStageZones::kSideA : IStageZones::kSideB;
        a.index = 0;
        if (!zones->GetZonePoint(connection, 0, a.part, &a.position, &a.sizeX, &a.sizeZ, nullptr)) return false;
    }
    b.part = farPart;
    b.index = 0;
    if (!zones->GetZonePoint(connection, 0, farPart, &b.position, &b.sizeX, &b.sizeZ, nullptr)) return false;
    const auto* type = dynamic_cast<const CBattleUnitType*>(unit->GetUnitType());
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    auto common = [blocks](std::uint32_t word) { return static_cast<float>(blocks != nullptr ? blocks->Get(2, word) : 0); };
    // Distances divided by v become timer values. A move stat of 50 gives 50 * 0.1 * 60 = 300
    // units per unit of time. Read as a signed 16-bit number, a stat with the top bit set turns
    // negative and is refused below.
    const float v = static_cast<float>(static_cast<std::int16_t>(unit->GetMoveStat())) * 0.1f * 60.0f;
    const float j = static_cast<float>(type != nullptr ? type->GetJumpSpeed() : 0) * 0.1f * 60.0f;
    const float top = common(7) / 10.0f * 60.0f, start = common(9) / 10.0f * v;
    // Accelerations carry the factor 60 twice, hence 3600. The stored fall value is divided by a
    // negative number, so a negative one gives a positive g.
    const float k = common(4) / 100.0f * 3600.0f, g = common(2) / -10.0f * 3600.0f;
    // Every figure below divides by one of these: a unit that cannot walk, jump,
    // accelerate or fall does not take the connection.
    if (!(v > 0.0f) || j == 0.0f || g == 0.0f || k == 0.0f || top == 0.0f) return false;
    const float probe = v * 0.2f;
    const Vector4& here = *army->GetPosition();
    const Vector4 d = GroundDirection(here, b.position);
    const Vector4 p = {here.x + d.x * probe, here.y, here.z + d.z * probe, 1.0f};
    Vector4 leave = p;
    // If a walk of 0.2 towards B ends inside A's box, at least 100 wide, and no farther from B
    // than A itself, the army can set off from where it stands. Otherwise it has to walk to A
    // first.
    if (std::fabs(p.x - a.position.x) <= std::fmax(a.sizeX, 100.0f) * 0.5f &&
        std::fabs(p.z - a.position.z) <= std::fmax(a.sizeZ, 100.0f) * 0.5f &&
        Distance3(a.position, b.position) >= Distance3(p, b.position)) {
        army->m_wanderHoldTimer = 0.2f;
    } else {
        army->m_wanderPhaseTimer = Distance3(here, a.position) / v;
        float t = 0.2f;
        if (CrossBoxEdge(a.position, b.position, a, true, &leave)) {
            // With v at 300, an army 600 from A and an edge 150 beyond A, the phase timer is 2.0
            // and the hold timer 2.0 + 0.5 = 2.5.
            t = Distance3(leave, a.position) / v;
        } else {
            const Vector4 da = GroundDirection(a.position, b.position);
            leave = {a.position.x + da.x * probe, a.position.y, a.position.z + da.z * probe, 1.0f};
        }
        army->m_wanderHoldTimer = t + army->m_wanderPhaseTimer;
    }
    const float h = b.position.y - a.position.y;
    float rise = 0.0f, r = 0.0f;
    // Only a higher end needs a climb. With j at 600 and g at 1200 the top of the jump comes after
    // 0.5 at a height of 150; an end 210 up leaves 60 to gain at jump speed, so r is 0.1.
    if (h > 0.0f) {
        rise = j * 2.0f / g * 0.5f;
        const float apex = rise * j - rise * g * rise * 0.5f;
        r = h < apex ? 0.0f : (h - apex) / j;
    }
    float u = 0.0f, w = 0.0f;
    Vector4 arrive;
    if (CrossBoxEdge(a.position, b.position, b, false, &arrive)) {
        u = (top - start) / k;
        const float c = u * k * u + u * start;
        const float run = Distance3(arrive, leave);
        // Whatever is left of the run after speeding up is covered at top speed and adds to the
        // time.
        if (run >= c) u += (run - c) / top;
        // The height still missing at the end of the run, as time at jump speed: the fall during u
        // plus the climb to B, less what the jump gains. A negative result means height to spare,
        // and the minimum of 0.05 below absorbs it.
        w = (u * g * u * 0.5f + h - u * j) / j;
    }
    // The whole walk lasts as long as the hold, the longer of run and rise, and 0.4 more; the
    // army's other actions wait equally long. The dash timer runs from the end of the hold for at
    // least 0.05.
    army->m_wanderTimer = army->m_wanderHoldTimer + std::fmax(u, rise) + 0.4f;
    army->m_actionWaitTimer = army->m_wanderTimer;
    army->m_wanderDashTimer = army->m_wanderHoldTimer + std::fmax(0.05f, std::fmax(r, w));
    // Each waypoint as its part and index in the zone, which the wander asks the zone for.
    const std::int8_t goal[6] = {static_cast<std::int8_t>(a.part), static_cast<std::int8_t>(a.index),
                                 static_cast<std::int8_t>(b.part), static_cast<std::int8_t>(b.index),
                                 static_cast<std::int8_t>(connection), static_cast<std::int8_t>(entry)};
    for (std::uint32_t i = 0; i < 6; ++i) army->m_waypointGoal[i] = goal[i];
    // The walk heads for the entry's end: side A lies in area A, side B in area B.
    ai.CountZoneWalk(connection, army->GetUnitSlot(), entry == 0 ? areaB : areaA, entry == 0 ? areaA : areaB, here);
    return true;
}

// Plans one step without steering, for the alternative goal. A final coarse waypoint returns
// false; otherwise the result is the fallback that MoveToGoal would work out, rough and not
// stopped.
bool PlanStep(CAlgManager& ai, SAlgPlace* waypoint, const SAlgPlace& goal, const S_ALG_CELL_RULES& rules,
              std::uint32_t* highestGround) {
    bool sameArea = false, stop = false;
    if (PlanCoarse(ai, waypoint, goal, &sameArea, &stop, rules)) return false;
    SAlgPlace fine;
    const bool rough = PlanFine(ai, &fine, *waypoint, sameArea, rules, highestGround);
    *waypoint = fine;
    return rough && !stop;
}

// Tries three sources in turn and writes `out` only on success: ground between the goal and the
// army, the position held by another army, then a neighbour of the goal's area.
bool FindAlternativeGoal(CAlgManager& ai, SAlgPlace* out, const SAlgPlace& goal, std::int32_t moveClass) {
    CAlgArmy* army = AsArmy(ai.m_moveContext);
    const CBattle* battle = CBattle::GetInstance();
    if (army == nullptr || army->m_algoRecord == nullptr || battle == nullptr) return false;
    const Vector4 here = *army->GetPosition();
    const std::uint32_t from = army->GetAreaIndex();
    // Standing ground on the way back from the goal, no lower than the goal less the
    // army's reach.
    const float goalGround = StandingGround(goal.position);
    // Values of 30000 and more are not treated as ground to stand on, here and for the candidates
    // below.
    if (goalGround < 30000.0f) {
        const Vector4 d = GroundDirection(goal.position, here);
        const float span = static_cast<float>(army->m_algoRecord->GetRadiusHundreds()) * 100.0f;
        const float approach = static_cast<float>(army->GetApproachRadius());
        for (std::int32_t i = 1; i <= 10; ++i) {
            // Ten points, nearest the goal first: a radius of 5 gives a span of 500, tried at 50,
            // 100 and so on up to 500.
            const float t = span * static_cast<float>(i) / 10.0f;
            const Vector4 p = {goal.position.x + d.x * t, goal.position.y, goal.position.z + d.z * t, 1.0f};
            const std::uint32_t area = GetAreaIndexAtPosition(p);
            // A point in the goal's own area would lead to the same missing route again, and an
            // area without a route cost cannot be reached.
            if (area == goal.area || AreaDistance(from, area, moveClass) >= S_BATTLE_AREA::kNoCost) continue;
            const float ground = StandingGround(p);
            if (ground < 30000.0f && ground + approach >= goalGround) {
                *out = {p, area};
                return true;
            }
        }
    }
    // The place the unit it follows was ordered to hold.
    const bool commanded = army->GetGroupLeaderCommand() != 0;
    // The leader's target comes first when there is a group command, then the target of the army's
    // own order; with neither, no slot is looked up.
    const std::uint32_t lender =
        commanded ? army->GetGroupLeaderTarget() : (army->m_orderKind != 0 ? army->m_orderTarget : CAlgArmy::kNoSlot);
    if (const CAlgArmy* other = ai.GetArmy(lender); other != nullptr && other->HasFlag(18) && other->HasFlag(2)) {
        *out = {other->m_orderPosition, GetAreaIndexAtPosition(other->m_orderPosition)};
        return true;
    }
    // An army under a group command is not sent to a neighbouring area of its own accord.
    if (commanded) return false;
    // The goal area's neighbour nearest the army, entered on the way to its centre.
    const S_BATTLE_AREA* goalArea = battle->GetArea(goal.area);
    if (goalArea == nullptr) return false;
    std::uint32_t best = 160, bestCost = 0x10000u;
    for (const S_AREA_LINK& link : goalArea->links) {
        if (link.neighbour >= 160) continue;
        const std::uint32_t cost = AreaDistance(from, link.neighbour, moveClass);
        // Equal costs keep the earlier link, and `best` stays at 160, no area, when no neighbour
        // is cheap enough.
        if (cost < bestCost) {
            best = link.neighbour;
            bestCost = cost;
        }
    }
    const S_BATTLE_AREA* target = best < 160 ? battle->GetArea(best) : nullptr;
    if (target == nullptr) return false;
    // Samples at 0, 0.2, 0.4, 0.6 and 0.8 of the way to the neighbour's centre, never the centre
    // itself. The first one inside the neighbour wins, which keeps the new goal close to the old.
    for (std::int32_t k = 0; k < 5; ++k) {
        const float f = static_cast<float>(k) / 5.0f;
        const Vector4 p = {goal.position.x + (target->centre.x - goal.position.x) * f, goal.position.y,
                           goal.position.z + (target->centre.z - goal.position.z) * f, 1.0f};
        if (GetAreaIndexAtPosition(p) == best) {
            *out = {p, best};
            return true;
        }
    }
    return false;
}

// A stalled walker tries any way at random. Otherwise the waypoint's way is kept while
// it or the goal's way is free; else quarter turns from the goal's way, nearer the
// waypoint's side first.
float GetStallEscapeAngle(CAlgManager& ai, float waypointAngle, float goalAngle, std::int32_t moveClass) {
    IAlgMover& mover = *ai.m_moveContext;
    // A random value over a full turn, less half a turn, so the angle is centred on 0.
    if (moveClass == 0 && mover.IsStalled()) return RandomFloat(6.2831855f) - kRoutePi;
    const Vector4 here = *mover.GetPosition();
    const float probe = static_cast<float>(AlgParam(0));
    auto isFree = [&](float angle) {
        return !IsRayBlockedToward(here, angle, probe) && !IsDropAhead(here, static_cast<std::uint32_t>(moveClass), angle, false);
    };
    // The waypoint's angle is returned even when only the goal's way turned out free.
    if (isFree(waypointAngle) || isFree(goalAngle)) return waypointAngle;
    const float side = WrapAngleDifference(goalAngle, waypointAngle) >= 0.0f ? 1.0f : -1.0f;
    static constexpr float kTurns[7] = {1.0f, 1.0f, 2.0f, 2.0f, 3.0f, 3.0f, 4.0f};
    for (std::uint32_t k = 0; k < 7; ++k) {
        const float sign = k % 2 == 0 ? side : -side;
        // Each turn is 45 degrees. With the waypoint on the positive side the order is +45, -45,
        // +90, -90, +135, -135 and finally 180, so small deviations from the goal's way come
        // first.
        const float angle = WrapAngleDifference(0.0f, goalAngle + sign * kTurns[k] * 0.7853982f);
        if (isFree(angle)) return angle;
    }
    return RandomFloat(6.2831855f) - kRoutePi;
}

// Steers by an angle alone, with no planning. A class 1 mover already facing a drop within the
// turn limit has its facing forced so that it goes over; a flier gets its cruise height from the
// ground ahead.
void SteerInDirection(CAlgManager& ai, float angle, bool clearForced, std::int32_t heightOffset) {
    IAlgMover& mover = *ai.m_moveContext;
    const std::int32_t cls = mover.GetMoveClass();
    if (cls == 1 && IsDropAhead(*mover.GetPosition(), 1, angle, false) &&
        alg::AbsAngleDifference(mover.GetDirection(), angle) <= DropTurnLimit())
        mover.ForceFacing(angle);
    if (cls == 2) SetCruiseFromGround(ai, angle, heightOffset);
    mover.SetFacing(angle, clearForced);
}

bool ProbeHop(CAlgManager& ai, const Vector4& position, float angle) {
    IAlgMover& mover = *ai.m_moveContext;
    // A stalled mover hops whatever lies ahead.
    if (mover.IsStalled()) return true;
    const Vector4 ahead = Ahead(position, angle, static_cast<float>(AlgParam(0)));
    // Linked cells can be walked between, so no hop is needed.
    if (AreAreaCellsLinked(position, ahead)) return false;
    const IBattleServices& stage = GetBattleServices();
    const float value = stage.GetAreaCellValue(ahead.x, ahead.z);
    if (value >= 30000.0f) return false;
    const Vector4& at = *mover.GetPosition();
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    const float step = static_cast<float>(blocks != nullptr ? blocks->Get(2, 14) : 0);
    // The higher of the grid value and the mover's own height counts as its level, plus the step
    // it can take without a hop. From 100 with a step of 20, ground up to 120 is walked; were
    // parameter 70 set to 150, ground above that and up to 270 would be hopped onto and anything
    // higher refused.
    const float level = std::fmax(stage.GetAreaCellValue(at.x, at.z), std::trunc(at.y)) + step;
    if (value <= level) return false;
    return value <= level + static_cast<float>(AlgParam(70));
}

void SetCruiseFromGround(CAlgManager& ai, float angle, std::int32_t heightOffset) {
    // An offset of 0 leaves the cruise height as it was, and so does a point outside the field.
    if (heightOffset == 0) return;
    IAlgMover& mover = *ai.m_moveContext;
    const Vector4 ahead = Ahead(*mover.GetPosition(), angle, 50.0f);
    if (!IsInsideBattleField(ahead)) return;
    const CBattle* battle = CBattle::GetInstance();
    const SFieldCell* cell = battle != nullptr ? GetFieldCellAt(battle->GetCells(), ahead) : nullptr;
    const IBattleServices& stage = GetBattleServices();
    // Cells of split kind 5 ignore the grid value and go by the terrain, just like cells whose
    // value is 0.
    float ground = cell != nullptr && cell->SplitKind() == 5 ? 0.0f : stage.GetAreaCellValue(ahead.x, ahead.z);
    if (ground == 0.0f) ground = stage.GetTerrainHeight(ahead.x, ahead.z);
    // Over a flagged fine cell an army keeps its present height instead of following the ground:
    // the offset taken off here is added back below. Other movers follow the ground.
    if (AsArmy(&mover) != nullptr && ai.m_pathHelper.IsFineFlaggedAt(ahead))
        ground = std::fmax(0.0f, mover.GetPosition()->y - static_cast<float>(heightOffset));
    const std::int32_t cruise = static_cast<std::int32_t>(ground) + heightOffset;
    mover.SetCruiseHeight(cruise < AlgParam(77) ? cruise : 0);
}
