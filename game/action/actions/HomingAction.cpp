/*
 * Flies an object to its linked target over one or two Bezier legs. Init lays out the leg points
 * and starts the first leg; UpdateFromMotion then moves the target ends with the target, changes
 * legs and adds time, and UpdatePositionPost places the object on the current leg. A current leg
 * equal to the leg count means arrival, which UpdateEarlyC answers by removing the object and, if
 * flagged, requesting a condition on the target. The leg points and paths are kept side by side,
 * so a moved point must be written to both.
 */
#include "game/action/actions/HomingAction.h"

#include "game/action/ActorAngles.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/UnitKey.h"
#include "source/system/MathUtil.h"
#include "source/system/Random.h"

#include <cmath>

namespace {

constexpr std::uint64_t kHomingTargetShielded = std::uint64_t{1} << 10;

// The target's body point: joint 1 of its model, or where it is drawn while the model
// is not there yet (it may still be loading).
Vector4 HomingBodyPoint(const CVeskDataBase* target) {
    const CVeskModuleModelBase* model = const_cast<CVeskDataBase*>(target)->GetModelModule();
    if (model != nullptr && model->IsModelValid()) {
        if (const Matrix44* joint = model->GetJointMatrix(1)) return {joint->m[3][0], joint->m[3][1], joint->m[3][2], 1.0f};
    }
    if (const Vector4* drawn = GetActorDrawPosition(target->GetStatusModule()->GetId())) return *drawn;
    return target->GetPositionModule()->GetPosition();
}

// Unlike HomingBodyPoint this has no fallback: without a valid joint it returns false and leaves
// the output alone, so a leg keeps its last known end point.
bool HomingFollowPoint(const CVeskDataBase* target, Vector4* out) {
    const CVeskModuleModelBase* model = const_cast<CVeskDataBase*>(target)->GetModelModule();
    if (model == nullptr || !model->IsModelValid()) return false;
    const Matrix44* joint = model->GetJointMatrix(1);
    if (joint == nullptr) return false;
    *out = {joint->m[3][0], joint->m[3][1], joint->m[3][2], 1.0f};
    return true;
}

// The army of a shielded target's unit may still be struck: unit 141 of a monster
// class under condition 48.
bool HomingArmyOpens(std::int32_t unitSlot) {
    IActionWorld& world = GetActionWorld();
    // 536 is one past the last army slot and serves as the invalid value for units outside 0 to
    // 315.
    const std::uint32_t army = unitSlot >= 0 && unitSlot < 316 ? world.GetArmySlotOfUnit(static_cast<std::uint32_t>(unitSlot)) : 536u;
    if (army >= 536) return false;
    std::uint64_t flags = 0;
    CUnitKey key;
    if (!world.GetArmyFlags(army, &flags) || (flags & 1u) == 0 || world.GetArmySide(army) >= 2) return false;
    if (!world.GetArmyUnitKey(army, &key) || (key.kind != 1 && key.kind != 2) || key.id != 141) return false;
    return world.FindArmyConditionData(army, 48) != nullptr;
}

} // namespace

std::int32_t CVeskModuleActionHoming::GetLegCount() const { return KindWord(6) != 0.0f ? 1 : 2; }

// Starts only a complete leg, two ends and one control point, that is not already running. The
// factor multiplies the time, so a larger one makes a slower flight: a kind word of 15 and a
// factor of 1.2 give 1.8.
void CVeskModuleActionHoming::StartLeg(std::int32_t leg) {
    BezierPath& path = m_legs[leg];
    if (path.pointCount != 2 || path.controlCount != 1 || path.IsRunning()) return;
    path.Start(KindWord(static_cast<std::uint32_t>(leg)) / 10.0f * m_speedFactor);
}

void CVeskModuleActionHoming::Init() {
    CVeskModuleActionAAD::Init();
    const Vector4 s = GetActivePositionModule()->GetPosition();
    CVeskDataBase* target = LiveLinkedTarget();
    // Without a target the legs stay empty, and UpdateEarlyC removes the object.
    if (target == nullptr) return;
    const ActorHandle follow = static_cast<const CVeskModuleStatusObject*>(m_status)->m_linkedTarget;
    const Vector4 b = HomingBodyPoint(target);
    // The heading is measured from +z towards +x, hence x before z in the call.
    const float d = WrapAngle(std::atan2(b.x - s.x, b.z - s.z));
    const auto fixed = [](const Vector4& p) { return SLegPoint{kNoActorHandle, p, -1, 1}; };
    if (GetLegCount() == 1) {
        // One leg: the control point lies towards the target at half the full distance, kind word
        // 2 above the start. Only the end point carries the target's handle, so the bend stays
        // where it was laid.
        const float half = 0.5f * std::sqrt((b.x - s.x) * (b.x - s.x) + (b.y - s.y) * (b.y - s.y) + (b.z - s.z) * (b.z - s.z));
        Vector4 control;
        PointOnCircleXZ(&control, &s, d, half);
        control.y = s.y + KindWord(2);
        m_legPoints[0][0] = fixed(s);
        m_legPoints[0][1] = SLegPoint{follow, b, -1, 1};
        m_legPoints[0][2] = fixed(control);
    } else {
        // Two legs: the first runs to a point 100 units towards the target and changes height by
        // kind word 2. Its control point is the exact middle, which makes it a straight line. The
        // second starts at that same point, so the legs join, and bends through a height of kind
        // word 3 above the target.
        Vector4 p;
        PointOnCircleXZ(&p, &s, d, 100.0f);
        p.y += KindWord(2);
        m_legPoints[0][0] = fixed(s);
        m_legPoints[0][1] = fixed(p);
        m_legPoints[0][2] = fixed({(s.x + p.x) * 0.5f, (s.y + p.y) * 0.5f, (s.z + p.z) * 0.5f, 1.0f});
        m_legPoints[1][0] = fixed(p);
        m_legPoints[1][1] = SLegPoint{follow, b, -1, 1};
        m_legPoints[1][2] = fixed({(p.x + b.x) * 0.5f, b.y + KindWord(3), (p.z + b.z) * 0.5f, 1.0f});
    }
    const float high = KindWord(4) / 100.0f;
    const float low = KindWord(5) / 100.0f;
    // Picks a factor between the two bounds: with 120 and 80, a draw of 25 gives 0.8 + 0.4 * 0.25
    // = 0.9. It must be set before StartLeg, which scales the leg's time by it.
    m_speedFactor = low + (high - low) * (RandomFloat(100.0f) / 100.0f);
    for (std::int32_t leg = 0; leg < GetLegCount(); ++leg) {
        BezierPath& path = m_legs[leg];
        path.Reset();
        path.AddPoint(&m_legPoints[leg][0].position);
        path.AddPoint(&m_legPoints[leg][1].position);
        path.AddControl(&m_legPoints[leg][2].position);
        path.easing = leg == 0 ? 0 : 1;
    }
    StartLeg(0);
}

std::int32_t CVeskModuleActionHoming::Term() {
    for (BezierPath& path : m_legs) path.Reset();
    for (auto& leg : m_legPoints)
        for (SLegPoint& point : leg) point = SLegPoint{};
    m_currentLeg = 0;
    m_speedFactor = 0.0f;
    return CVeskModuleActionAAD::Term();
}

void CVeskModuleActionHoming::UpdatePositionPost(CVeskModulePositionBase* position) {
    // After the last leg this is skipped and the object keeps the position it has reached.
    if (m_currentLeg >= 0 && m_currentLeg < GetLegCount()) {
        const BezierPath& path = m_legs[m_currentLeg];
        const CurvePathClock& clock = path.clock;
        float t = clock.duration == -1.0f || clock.duration == 0.0f ? 0.0f : clock.elapsed / clock.duration;
        if (t > 1.0f) t = 1.0f;
        Vector4 at = position->GetPosition();
        path.Evaluate(&at, t);
        at.y = at.y < 0.0f ? 0.0f : (at.y > 30000.0f ? 30000.0f : at.y);
        position->SetPosition({at.x, at.y, at.z, 1.0f});
    }
    CVeskModuleActionAAD::UpdatePositionPost(position);
}

// The base version is not called, so the start-up, action clock and hit timers are handled here.
void CVeskModuleActionHoming::UpdateFromMotion(CVeskModuleMotionBase* /*motion*/) {
    if ((m_requestFlags & kNotStarted) != 0) StartUp();
    m_actionClock += m_actionStep;
    const std::int32_t legs = GetLegCount();
    for (std::int32_t leg = 0; leg < legs; ++leg) {
        // Only the two ends can follow an actor; index 2, the control point, is left as laid.
        // Fixed points carry no handle and are passed over.
        for (std::int32_t index = 0; index < 2; ++index) {
            SLegPoint& point = m_legPoints[leg][index];
            const CVeskDataBase* actor = ResolveActorHandle(point.followHandle);
            if (actor == nullptr || !HomingFollowPoint(actor, &point.position)) continue;
            if (index < m_legs[leg].pointCount) m_legs[leg].SetPoint(&point.position, index);
        }
    }
    if (m_currentLeg < legs) {
        const CurvePathClock& clock = m_legs[m_currentLeg].clock;
        // Checked before time is added, so a leg that fills up in this frame is left in the next
        // one. The surplus time is dropped, and the new leg receives this frame's step at once.
        if (clock.running != 0 && clock.duration != -1.0f && clock.elapsed >= clock.duration) {
            ++m_currentLeg;
            if (m_currentLeg < legs) StartLeg(m_currentLeg);
        }
    }
    UpdateHitTimers();
    for (std::int32_t leg = 0; leg < legs; ++leg)
        if (m_legs[leg].IsRunning()) m_legs[leg].AddTime(m_actionStep);
}

void CVeskModuleActionHoming::UpdateEarlyC() {
    CVeskModuleActionAAD::UpdateEarlyC();
    // The base step may already have removed the object, and the steps below must not remove it
    // again or request the condition.
    if (m_status->TestState(actorstate::kRemoved)) return;
    CVeskDataBase* target = LiveLinkedTarget();
    // A lost or shielded target ends the flight early, without the condition. This comes before
    // the arrival test, so a target shielded at the last moment does not receive it either.
    if (target == nullptr || target->GetStatusModule()->TestState(kHomingTargetShielded)) {
        RemoveAttackObject();
        return;
    }
    if (m_currentLeg >= GetLegCount()) {
        RemoveAttackObject();
        const std::int32_t unit = target->GetStatusModule()->GetId();
        // The condition needs flag 57 and a unit without attribute bit 3.
        if (FlagA(57) && !IsUnitAttrBit3(unit)) RequestConditionWithRate(unit, GetAttackConditionId(), 1.0f, 0, -1);
        return;
    }
    if (IsHitLimitReached()) RemoveAttackObject();
}

// Units other than the linked target are passed through. A target in the monster state can be hit
// only while HomingArmyOpens accepts its army, and with no live target nothing is hit.
bool CVeskModuleActionHoming::CanHit(std::int32_t unitSlot) const {
    const CVeskDataBase* target = LiveLinkedTarget();
    if (target == nullptr) return false;
    const CVeskModuleStatusBase* status = target->GetStatusModule();
    if (status->TestState(actorstate::kMonster) && !HomingArmyOpens(status->GetId())) return false;
    return unitSlot == status->GetId();
}
