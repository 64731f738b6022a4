#include "game/battle/ai/manager/AlgRouteStep.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/ai/navigation/AreaRouting.h"
#include "game/battle/ai/navigation/CoarseCells.h"
#include "game/battle/ai/navigation/FineCells.h"
#include "game/battle/ai/navigation/NavField.h"
#include "game/battle/ai/navigation/RouteCells.h"
#include "game/data/AlgoFixData.h"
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
    return {static_cast<float>(c.x) * 500.0f + 250.0f, 0.0f, static_cast<float>(c.z) * 500.0f + 250.0f, 1.0f};
}

Vector4 FineCentre(const SAlgCell& c) {
    return {static_cast<float>(c.x) * 250.0f + 125.0f, 0.0f, static_cast<float>(c.z) * 250.0f + 125.0f, 1.0f};
}

CAlgArmy* AsArmy(IAlgMover* mover) { return mover != nullptr && mover->GetMoverKind() == 0 ? static_cast<CAlgArmy*>(mover) : nullptr; }

bool IsCombat() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env == nullptr || env->IsCombatScene();
}

} // namespace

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
    if (length2 < 0.00001f) length2 = 0.00001f;
    for (std::int32_t i = 0; i < ai.GetThreatCount(); ++i) {
        const Vector4& c = ai.GetThreatPoint(static_cast<std::uint32_t>(i));
        const float r = ai.GetThreatRadius(static_cast<std::uint32_t>(i));
        float t = ((c.x - from.x) * sx + (c.z - from.z) * sz) / length2;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const float dx = from.x + sx * t - c.x, dz = from.z + sz * t - c.z;
        if (r * r >= dx * dx + dz * dz) return true;
    }
    return false;
}

bool PlanCoarse(CAlgManager& ai, SAlgPlace* waypoint, const SAlgPlace& goal, bool* sameAreaCheck, bool* stopInPlace,
                const S_ALG_CELL_RULES& callerRules) {
    IAlgMover& mover = *ai.m_moveContext;
    const Vector4 here = *mover.GetPosition();
    const std::uint32_t area = mover.GetAreaIndex();
    *sameAreaCheck = false;
    *stopInPlace = false;
    S_ALG_CELL_RULES rules = callerRules;
    rules.checkSummary = mover.GetMoveClass() != 2 ? 1 : 0;
    if (mover.HasFinePath()) {
        SAlgCell cell;
        mover.GetPathCell(&cell.x, &cell.z);
        *waypoint = {FineCentre(cell), area};
        return false;
    }
    SAlgCell route;
    const SAlgCell from = CoarseOf(here, area);
    if (mover.HasCoarsePath()) {
        mover.GetPathCell(&route.x, &route.z);
        route.area = area;
    } else {
        const CAlgArmy* army = AsArmy(&mover);
        const CArmy* unit = army != nullptr ? alg::UnitAt(army->GetUnitSlot()) : nullptr;
        const bool keyed = mover.GetMoverKind() == 1 || (unit != nullptr && unit->GetKey().kind == CUnitKey::kEnemyMonster);
        const std::uint32_t seed = keyed ? mover.GetUnitSlot() : kNoCrossingSeed;
        std::uint32_t connection = 0xFFFFFFFFu;
        S_ALG_CELL_RULES first = rules;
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
        if (!found || connection != 0xFFFFFFFFu) {
            *waypoint = {here, area};
            return true;
        }
    }
    const std::uint32_t cls = static_cast<std::uint32_t>(mover.GetMoveClass());
    if (route.area != area && route.area < 160) {
        *waypoint = AreasLinked(area, route.area, cls) ? SAlgPlace{CoarseCellToPosition(route, route.area), area} : SAlgPlace{here, area};
        *sameAreaCheck = true;
        return false;
    }
    const bool inRoute = CoarseOf(goal.position, goal.area) == route && area == goal.area;
    const Vector4 t = inRoute ? goal.position : CoarseCentre(route);
    S_ALG_CELL_RULES open = rules;
    open.checkObstacles = 0;
    S_ALG_CELL_RULES closed = rules;
    closed.checkObstacles = 1;
    const bool adjacent =
        (from.x > route.x ? from.x - route.x : route.x - from.x) + (from.z > route.z ? from.z - route.z : route.z - from.z) <= 1;
    if ((IsCoarseLineWalkable(ai.m_pathHelper, from, route, area, open) &&
         IsFineLineClear(ai.m_pathHelper, FineOf(here, area), FineOf(t, area), area, rules)) ||
        adjacent || IsCoarseLineWalkable(ai.m_pathHelper, from, route, area, closed)) {
        *waypoint = {t, area};
        return false;
    }
    SAlgCell step;
    if (PlanCoarseStraightStep(ai.m_pathHelper, from, route, closed, &step) ||
        PlanCoarseStraightStep(ai.m_pathHelper, from, route, open, &step)) {
        *waypoint = {CoarseCellToPosition(step, area), area};
        return false;
    }
    mover.ClearPathFlags();
    *waypoint = {here, area};
    mover.SetNoPathFlag();
    return true;
}

// The fine waypoint of a corner is jittered by the mover's slot, so neighbours heading
// the same way do not crowd onto one point.
bool PlanFine(CAlgManager& ai, SAlgPlace* waypoint, const SAlgPlace& coarse, bool sameAreaCheck,
              const S_ALG_CELL_RULES& callerRules) {
    IAlgMover& mover = *ai.m_moveContext;
    const Vector4 here = *mover.GetPosition();
    const std::uint32_t area = mover.GetAreaIndex();
    S_ALG_CELL_RULES rules = callerRules;
    rules.checkSummary = mover.GetMoveClass() != 2 ? 1 : 0;
    const SAlgCell a = FineOf(here, area);
    const SAlgCell b = FineOf(coarse.position, sameAreaCheck ? coarse.area : area);
    const bool straight = sameAreaCheck ? IsFineLineClearForPair(ai.m_pathHelper, a, b, rules)
                                        : IsFineLineClear(ai.m_pathHelper, a, b, area, rules);
    if (straight) {
        *waypoint = coarse;
        return false;
    }
    if (!(a == b)) {
        const bool blocked = sameAreaCheck ? IsFineBlockedTowardForPair(ai.m_pathHelper, a, b, rules)
                                           : IsFineBlockedToward(ai.m_pathHelper, a, b, area, rules);
        if (!blocked) {
            SAlgCell corner = sameAreaCheck ? FindFineLCornerForPair(ai.m_pathHelper, a, b, rules)
                                            : FindFineLCorner(ai.m_pathHelper, a, b, area, rules);
            if (corner == a) corner = b;
            *waypoint = {FineCellJitteredPosition(corner, mover.GetUnitSlot()), area};
            return false;
        }
    }
    SAlgCell detour;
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

// A stalled walker tries any way at random; otherwise the waypoint's way is kept (the
// obstacle and drop probes come with the stage's answers).
float GetStallEscapeAngle(CAlgManager& ai, float waypointAngle, float /*goalAngle*/, std::int32_t moveClass) {
    if (moveClass == 0 && ai.m_moveContext->IsStalled()) return RandomFloat(6.2831855f) - 3.1415927f;
    return waypointAngle;
}

void SteerInDirection(CAlgManager& ai, float angle, bool clearForced, std::int32_t /*heightOffset*/) {
    ai.m_moveContext->SetFacing(angle, clearForced);
}

bool MoveToGoal(CAlgManager& ai, const Vector4& goalIn, std::uint32_t goalAreaIn, float reach, bool mayReplan,
                std::int32_t heightOffset) {
    IAlgMover* moverPointer = ai.m_moveContext;
    if (moverPointer == nullptr) return false;
    IAlgMover& mover = *moverPointer;
    SAlgPlace goal{goalIn, goalAreaIn};
    const CBattle* battle = CBattle::GetInstance();
    if (mover.HasRouteArea(0, 0, 0) && battle != nullptr) {
        if (const S_BATTLE_AREA* area = battle->GetArea(mover.GetRouteArea())) goal = {area->centre, mover.GetRouteArea()};
    }
    const std::int32_t cls = mover.GetMoveClass();
    if (mover.IsWithinReach(goal.position, goal.area, reach, false)) {
        if (cls == 2) {
            const std::int32_t y = static_cast<std::int32_t>(goal.position.y);
            mover.SetCruiseHeight(y < AlgParam(77) ? y : 0);
        }
        mover.ClearFacing();
        return false;
    }
    S_ALG_CELL_RULES rules;
    rules.heightLimit = static_cast<std::uint32_t>(mover.GetHeightLevel() < 0 ? 0 : mover.GetHeightLevel());
    rules.moveClass = static_cast<std::uint32_t>(cls);
    SAlgPlace waypoint;
    bool sameArea = false, stop = false, fallback = false;
    if (!PlanCoarse(ai, &waypoint, goal, &sameArea, &stop, rules)) {
        SAlgPlace fine;
        const bool rough = PlanFine(ai, &fine, waypoint, sameArea, rules);
        waypoint = fine;
        fallback = rough && !stop;
    }
    // No way at all: an army that commands itself gives its unreachable target up for
    // a while.
    CAlgArmy* army = AsArmy(&mover);
    if (mover.HasNoPath() && mayReplan && army != nullptr) {
        const std::uint32_t target = army->GetGroupLeaderTarget();
        if (target < CAlgArmy::kNoSlot && army->CommandsItself()) {
            army->Exclude(target, alg::Word10(110));
            army->ResetCommand();
        }
    }
    if (army != nullptr && army->HasFlag(2) && army->m_algoRecord != nullptr && army->m_algoRecord->HasThreatChecks() &&
        !IsInThreatCircle(ai, *mover.GetPosition(), nullptr, nullptr) &&
        SegmentCrossesThreat(ai, *mover.GetPosition(), waypoint.position)) {
        mover.ClearFacing();
        return true;
    }
    if (cls == 2) {
        const std::int32_t cruise = static_cast<std::int32_t>(mover.GetPosition()->y) + heightOffset;
        mover.SetCruiseHeight(cruise < AlgParam(77) ? cruise : 0);
    }
    const SFieldCellPos a = nav::FineCellOf(*mover.GetPosition()), b = nav::FineCellOf(waypoint.position);
    if (a.x == b.x && a.z == b.z && mover.IsWithinReach(waypoint.position, waypoint.area, reach, false)) {
        mover.ClearFacing();
        return true;
    }
    float angle = alg::GetYawTo(*mover.GetPosition(), waypoint.position);
    if (fallback || (IsCombat() && cls == 0 && mover.IsStalled()))
        angle = GetStallEscapeAngle(ai, angle, alg::GetYawTo(*mover.GetPosition(), goal.position), cls);
    if (cls != 2 && ai.m_pathHelper.IsFineFlaggedAt(waypoint.position)) {
        mover.ClearFacing();
        return true;
    }
    mover.SetFacing(angle, true);
    return true;
}
