// The commands that move the army or make it wait: to the reference point, out to the
// engage ring and round it, along the area ring, and the timed waits with a random
// turn. They leave move and facing requests; the route step does the walking.
#include "game/battle/AiUnitQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleActorEntry.h"
#include "game/battle/FieldQueries.h"
#include "game/battle/UnitTypes.h"
#include "game/battle/ai/actions/AlgActionHandlers.h"
#include "game/battle/ai/actions/AlgActionRoutines.h"
#include "game/battle/ai/actions/AlgActionSupport.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "source/system/Random.h"

#include <cmath>

namespace algact {

namespace {

// A height of zero counts as not given and becomes the army's approach radius, cut to a whole
// number. The engage and approach commands pass their height parameter through here.
std::int32_t HeightOr(const CAlgArmy& army, std::int32_t height) {
    return height != 0 ? height : static_cast<std::int32_t>(army.GetApproachRadius());
}

void TurnRandomly(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    // The heading is drawn in whole degrees and then turned into radians, so the same few hundred
    // directions are the only ones possible.
    const float angle = Wrap(static_cast<float>(RandomInt(360)) * kDegree);
    std::int32_t h = 0;
    // A zero byte in parameter 2 leaves h at 0 and m_moveParam as it was, so the turn is requested
    // without a move motion.
    if (ParamByte(call, 2) != 0) {
        army.m_moveParam = AlgParam(76);
        h = GetMoveMotion(army);
    }
    RequestFacingFor(army, angle, true, h);
}

Vector4 AreaCentreOnGround(std::uint32_t area) {
    const CBattle* battle = CBattle::GetInstance();
    // An area number from kNoArea up is read as area 0. If there is no battle or no record, the
    // origin stands in, so the caller gets a point in either case.
    const S_BATTLE_AREA* record = battle != nullptr ? battle->GetArea(area < kNoArea ? area : 0) : nullptr;
    Vector4 p = record != nullptr ? record->centre : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    p.y = GetTopSurfaceHeight(p);
    return p;
}

// The first live commander of side record 0 other than the army's own unit.
const CAlgArmy* FirstOtherCommander(const CAlgArmy& army) {
    const CBattle* battle = CBattle::GetInstance();
    const S_BATTLE_SIDE* side = battle != nullptr ? battle->GetSide(0) : nullptr;
    // The loop stops at the list's count and at its capacity, whichever comes first. The result is
    // the first match in list order, not the nearest, and null if nobody else is live.
    for (std::int32_t i = 0; side != nullptr && i < side->keyUnits.GetCount() && i < S_BATTLE_SIDE::kKeyUnits; ++i) {
        const std::uint32_t k = side->keyUnits.Get(i);
        if (k != army.m_unitSlot && IsUnitAvailableForAI(k)) return alg::ArmyAt(k);
    }
    return nullptr;
}

} // namespace

// Goal, area and arrival distance start from the army and parameter 1. A live order target may
// then replace them, and the area check comes last because it must judge the final goal area.
void MoveToReferencePoint(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    if (alg::UnitAt(army.m_unitSlot) == nullptr) return;
    Vector4 goal = army.GetGoalPosition();
    std::uint32_t goalArea = army.GetGoalArea();
    // A group follower requests no move of its own here: flag 26 is raised and the goal read above
    // goes unused.
    if (army.IsGroupFollower()) {
        army.MarkFlag(26);
        return;
    }
    float distance = static_cast<float>(Param(call, 1));
    if (IsUnitAvailableForAI(army.m_orderTarget)) {
        const CArmy* orderUnit = alg::UnitAt(army.m_orderTarget);
        const CAlgArmy* orderAi = alg::ArmyAt(army.m_orderTarget);
        // The order's own radius takes the place of parameter 1 only if bit 0 of the order unit's
        // second flag word is set and the party is crowded.
        if ((orderUnit->GetFlags2() & 1u) != 0 && IsPartyMemberCrowded()) distance = army.m_orderRadius;
        // The negative radius puts the goal on the far side from where the ordered army is
        // heading, thus behind it. The goal has then moved, so its area is looked up again, after
        // the clamp, and the distance chosen above is overridden.
        if (army.GetGroupLeaderCommand() == 0 && orderAi->HasFlag(3)) {
            goal = PointOnCircleXZ(orderAi->m_position, orderAi->m_direction, -static_cast<float>(AlgParam(25)));
            ClampToBattleField(&goal);
            distance = static_cast<float>(AlgParam(26));
            goalArea = GetCellAreaAt(goal);
        }
    }
    // Without flag 2 an army stays in its area unless that area is crowded, or flag 29 is clear
    // and its role value is 2. Otherwise the command ends with no request.
    if (!army.HasFlag(2) && goalArea != army.m_areaIndex) {
        const CAlgManager* ai = GetAlgManager();
        const CArmy* unit = alg::UnitAt(army.m_unitSlot);
        const bool crowded = ai != nullptr && ai->m_director.IsAreaCrowded(army.m_unitSlot, army.m_areaIndex);
        const bool mayLeave = !army.HasFlag(29) && unit->GetAlgoValueForRole() == 2;
        if (!crowded && !mayLeave) return;
    }
    army.m_moveParam = AlgParam(73);
    RequestMoveFor(army, goal, goalArea, distance, true, GetMoveMotion(army));
}

// The goal is the army's own goal and the engage radius is the arrival distance, so the walk ends
// at the ring and not on the goal.
void MoveToEngageRange(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    army.m_moveParam = AlgParam(74);
    RequestMoveFor(army, army.GetGoalPosition(), army.GetGoalArea(), army.GetEngageRadius(), true,
                   HeightOr(army, Param(call, 1)));
}

// Uses the place and area stored with the order and a fixed arrival distance of 500. Motion is
// passed as 0 and m_moveParam keeps its last value.
void ReturnToOrderPosition(const SAlgCommandCall& call) {
    RequestMoveFor(*call.army, call.army->m_orderPosition, call.army->m_orderArea, 500.0f, false, 0);
}

// The heading is picked before the step, with the same spread parameter the step gets. The plain
// variant below makes no pick, so repeating it does not draw a new heading here.
void ApproachAtEngageStart(const SAlgCommandCall& call) {
    PickSpreadHeading(*call.army, Param(call, 1));
    ApproachAtEngage(call);
}
void ApproachAtEngage(const SAlgCommandCall& call) {
    ApproachStep(*call.army, call.army->GetEngageRadius(), HeightOr(*call.army, Param(call, 2)), false, Param(call, 1));
}
// Codes 34 and 56: out to p1 hundred units, spread p2, height p3.
static void ApproachAtParamRange(const SAlgCommandCall& call, bool group, bool start) {
    // With p1 = 12 the range is 1200 units, and p3 = 0 falls back to the approach radius. A start
    // code picks its heading before the step is taken.
    if (start) PickSpreadHeading(*call.army, Param(call, 2));
    ApproachStep(*call.army, static_cast<float>(Param(call, 1)) * 100.0f, HeightOr(*call.army, Param(call, 3)), group,
                 Param(call, 2));
}
void ApproachAtRangeStart(const SAlgCommandCall& call) { ApproachAtParamRange(call, false, true); }
void ApproachAtRange(const SAlgCommandCall& call) { ApproachAtParamRange(call, false, false); }
void ApproachInGroupStart(const SAlgCommandCall& call) { ApproachAtParamRange(call, true, true); }
void ApproachInGroup(const SAlgCommandCall& call) { ApproachAtParamRange(call, true, false); }

// The pick must come first: the step that follows takes its ring point from the stored heading.
void SpreadAndCircleStep(const SAlgCommandCall& call) {
    PickSpreadHeadingByParam(call);
    CircleStep(call);
}

// Aims at the point on the circle round the reference at angle m_spareAngleA, with parameter 2
// giving the radius in hundreds. Each call ends in one of three ways: a new heading, a turn in
// place or a move request.
void CircleStep(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    const CArmy* unit = alg::UnitAt(army.m_unitSlot);
    if (unit == nullptr) return;
    const std::int32_t k = MoveUnitsPerFrame(army);
    const Vector4 r = GetReferencePoint(army);
    Vector4 p = PointOnCircleXZ(r, army.m_spareAngleA, static_cast<float>(Param(call, 2)) * 100.0f);
    ClampToBattleField(&p);
    // A ring point with no link from the army's position for its movement class is given up. Only
    // a new heading is picked, and a later call tries that one.
    if (!ArePositionsLinked(army.m_position, p, static_cast<std::uint32_t>(army.GetMoveClass()))) {
        PickSpreadHeadingByParam(call);
        return;
    }
    const float dRP = alg::HorizontalDistance(r, p);
    const float dR = alg::HorizontalDistance(r, army.m_position);
    const float dP = alg::HorizontalDistance(army.m_position, p);
    const std::int32_t v = Param(call, 3) != 0 ? Param(call, 3) : GetMoveMotion(army);
    // The point is raised by v but kept under a ceiling of height offset plus cell value. For a
    // ground height of 100, v = 300, offset 50 and cell value 200, raised is 400, the ceiling 250,
    // and 250 is used.
    const std::int32_t raised = v + static_cast<std::int32_t>(p.y);
    const std::int32_t ceiling = unit->GetHeightOffset() + GetAreaCellValue(p);
    p.y = static_cast<float>(raised < ceiling ? raised : ceiling);
    // No walk if the ring point lies closer to the reference than the army does, or if the walk is
    // too short in time. At k = 5, 60 units take 60 / 5 / 60 = 0.2, below 0.28, so the army only
    // turns to face away from the reference.
    if (dRP < dR || dP / static_cast<float>(k) / 60.0f <= 0.28f) {
        RequestFacingFor(army, alg::GetYawTo(r, army.m_position), true, 0);
        return;
    }
    // The reachable point may differ from the ring point, so the area handed to the request is
    // looked up from the new one.
    p = FindReachablePointToward(army.m_position, p);
    army.m_moveParam = AlgParam(73);
    RequestMoveFor(army, p, GetCellAreaAt(p), 50.0f, false, v);
}

void CircleReferenceStart(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    const std::int32_t p1 = Param(call, 1);
    // The target angle lies half of p1 to a random side of the present bearing. The halving is in
    // whole numbers: p1 = 45 gives 22 or -22 degrees.
    const std::int32_t offset = (RandomInt(2) != 0 ? p1 : -p1) / 2;
    army.m_spareAngleA =
        Wrap(Wrap(alg::GetYawTo(GetReferencePoint(army), army.m_position) + static_cast<float>(offset) * kDegree));
    CircleReference(call);
}

// The step's half-angle comes from asin of the walk over the diameter: standing on the
// point (radius 0) gives no finite value, and then no step is taken.
void CircleReference(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    const CArmy* unit = alg::UnitAt(army.m_unitSlot);
    const auto* type = unit != nullptr ? dynamic_cast<const CBattleUnitType*>(unit->GetUnitType()) : nullptr;
    // The division by 10 is done in whole numbers before the conversion: a stat of 47 gives 4,
    // hence a speed of 240. Without a unit type the speed is 0.
    const float speed = static_cast<float>((type != nullptr ? type->GetStatE() : 0) / 10) * 60.0f;
    const Vector4 ref = GetReferencePoint(army);
    const float radius = alg::HorizontalDistance(army.m_position, ref);
    const float a0 = alg::GetYawTo(ref, army.m_position);
    // The tolerance is a fifth of p1, at most five degrees: p1 = 20 allows 4, p1 = 90 allows 5.
    // Within it the target angle counts as reached and nothing is requested.
    const float limit = std::fmin(5.0f, static_cast<float>(Param(call, 1)) * 0.2f) * kDegree;
    if (std::fabs(Wrap(army.m_spareAngleA - a0)) < limit) return;
    float g = 1.6f;
    CBattle* battle = CBattle::GetInstance();
    if (army.HasActor() && battle != nullptr) {
        if (const CBattleActorEntry* entry = battle->GetActorEntry(army.m_actorIndex)) {
            static constexpr float kFactors[4] = {0.13f, 0.28f, 0.8f, 1.6f};
            const std::uint32_t w = entry->GetFlagWord();
            // Flag words above 3 share the last factor, which keeps the index inside the table. An
            // army without an actor entry keeps the same 1.6.
            g = kFactors[w > 3 ? 3 : w];
        }
    }
    // Half the walk over the radius is the sine of the half-angle. With g = 0.8, speed 240 and
    // radius 500, x is 192 / 1000 = 0.192 and the step about 0.39 radians, or 22 degrees. A walk
    // longer than the diameter has no such angle.
    const float x = g * speed / (2.0f * radius);
    if (!std::isfinite(x) || x > 1.0f || x < -1.0f) return;
    const float step = 2.0f * std::asin(x);
    // Both ways round are compared and the one ending closer to the target angle wins; on a tie it
    // is minus.
    const float plus = Wrap(a0 + step), minus = Wrap(a0 - step);
    const float angle =
        alg::AbsAngleDifference(army.m_spareAngleA, minus) > alg::AbsAngleDifference(army.m_spareAngleA, plus) ? plus : minus;
    Vector4 point = PointOnCircleXZ(ref, angle, radius);
    ClampToBattleField(&point);
    const std::int32_t h = Param(call, 3) != 0 ? Param(call, 3) : GetMoveMotion(army);
    // Only a facing is requested, toward the end of the chord; the army's position and move goal
    // are not touched here.
    RequestFacingFor(army, alg::GetYawTo(army.m_position, point), false, h);
}

void MoveAlongAreaRing(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    // This one value is both the arrival distance of the request and the limit below which the
    // army counts as already at its area's centre.
    const float distance = static_cast<float>(Param(call, 1));
    Vector4 goal = army.m_orderPosition;
    std::uint32_t g = army.m_orderArea;
    bool replan = false;
    if (!IsUnitAvailableForAI(army.m_orderTarget)) {
        // No unit to keep near: straight to the order place.
    } else if (army.HasFlag(2)) {
        const CAlgArmy* s = FirstOtherCommander(army);
        if (s == nullptr) return;
        std::uint32_t t = army.m_areaIndex;
        // 562500 is 750 squared, which spares a square root. Beyond 750 units from the other
        // commander, and farther from the order place than it is, the army only turns toward it.
        // Areas 87 and 88 skip this test.
        if (t != 87 && t != 88 && SquaredXZ(s->m_position, army.m_position) > 562500.0f) {
            if (SquaredXZ(army.m_position, army.m_orderPosition) > SquaredXZ(s->m_position, army.m_orderPosition)) {
                TurnTowardUnit(army, *s);
                return;
            }
        }
        std::uint32_t w[5];
        std::uint32_t c = g;
        // Each entry is rotated from the one before, so w holds the five areas after the order
        // area, without the order area itself.
        for (std::uint32_t& x : w) x = c = RotateDirectionCode(c, true);
        const std::uint32_t u = RotateDirectionCode(t, false);
        bool listed = false;
        for (std::uint32_t x : w) listed = listed || x == u;
        // The army goes on to u, the next area the other way round, unless u is among those five.
        // Then t stays its own area and the goal is that area's centre. From 87 and 88 it moves on
        // in any case.
        if (t == 87 || t == 88 || !listed) t = u;
        goal = AreaCentreOnGround(t);
        if (SquaredXZ(army.m_position, goal) <= distance * distance) {
            TurnTowardUnit(army, *s);
            return;
        }
        g = t;
        replan = false;
    } else {
        const std::uint32_t t = army.m_areaIndex;
        replan = true;
        // If the order area is the army's own or the next one in the true direction, the goal
        // stays the order position. Otherwise the goal is just one area on in the other direction,
        // so a longer way round is covered over several calls.
        if (g != t && g != RotateDirectionCode(t, true)) {
            g = RotateDirectionCode(t, false);
            goal = AreaCentreOnGround(g);
        }
    }
    army.m_moveParam = AlgParam(73);
    RequestMoveFor(army, goal, g, distance, replan, GetMoveMotion(army));
}

// Parameter 1 counts tenths: 25 sets the timer to 2.5.
void Wait(const SAlgCommandCall& call) { call.army->m_actionWaitTimer = static_cast<float>(Param(call, 1)) * 0.1f; }

void TurnRandomlyAndWait(const SAlgCommandCall& call) {
    TurnRandomly(call);
    Wait(call);
}

void TurnRandomlyAndWalkTime(const SAlgCommandCall& call) {
    TurnRandomly(call);
    // The timer is the time needed to walk p1 units: 900 units at 5 per frame are 180 frames, and
    // the division by 60 gives 3.
    call.army->m_actionWaitTimer =
        static_cast<float>(Param(call, 1)) / static_cast<float>(MoveUnitsPerFrame(*call.army)) / 60.0f;
}

void TurnTowardLead(const SAlgCommandCall& call) { TurnTowardTargetLead(call, false); }
void TurnAwayFromLead(const SAlgCommandCall& call) { TurnTowardTargetLead(call, true); }

} // namespace algact
