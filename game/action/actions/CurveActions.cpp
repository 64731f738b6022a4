/*
 * Moves an actor along a timed curve and removes it when the time is up. Init builds the path,
 * aims it and starts it, in that order, because a path without its points is refused at the start.
 * After that UpdateFromMotion adds time, UpdatePositionPost places the actor at the matching share
 * of the path, and UpdateEarlyC checks for the end. The flights to a unit also re-aim the path
 * after each time step, and drop the actor without an arrival once the target is no longer valid.
 */
#include "game/action/actions/CurveActions.h"

#include "game/action/ActorAngles.h"
#include "game/action/actions/FieldActionSteps.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/StatusVariants.h"
#include "source/system/MathUtil.h"

#include <cmath>

namespace {
constexpr std::int32_t kCurveNoEffect = -1;

// Yaw is measured from +z towards +x: a target straight along +z gives 0, one along +x gives pi /
// 2.
float CurveYawBetween(const Vector4& from, const Vector4& to) { return WrapAngle(std::atan2(to.x - from.x, to.z - from.z)); }
} // namespace

// --- the base ---

void CVeskModuleActionCurveBase::Init() {
    BuildPath(0);
    UpdatePathTarget();
    StartPath();
}

std::int32_t CVeskModuleActionCurveBase::Term() {
    m_path.Reset();
    return CVeskModuleActionBase::Term();
}

void CVeskModuleActionCurveBase::AdvanceTime(float step) {
    m_previousStep = m_actionStep;
    m_actionStep = step;
}

void CVeskModuleActionCurveBase::CheckPathEnd() {
    // A duration of -1 marks a path with no time set, which must not count as arrived.
    if (!m_path.IsRunning() || m_path.clock.duration == -1.0f || !m_path.IsFinished()) return;
    // The arrival hook runs before the removal, while the actor and its army slot are still in
    // place.
    OnArrived();
    RemoveOwnActor();
}

void CVeskModuleActionCurveBase::UpdateEarlyC() { CheckPathEnd(); }

void CVeskModuleActionCurveBase::UpdateFromMotion(CVeskModuleMotionBase* /*motion*/) { m_path.AddTime(m_actionStep); }

void CVeskModuleActionCurveBase::UpdatePositionPost(CVeskModulePositionBase* position) {
    const float duration = m_path.clock.duration;
    float t = 0.0f;
    // Share of the flight done, held at 1 so that a late frame stays on the end point: 0.5 of 2.0
    // seconds gives 0.25. An unset or zero duration keeps t at 0 and avoids the division.
    if (duration != -1.0f && duration != 0.0f) t = std::fmin(m_path.clock.elapsed / duration, 1.0f);
    Vector4 p = position->GetPosition();
    m_path.Evaluate(&p, t);
    position->SetPosition({p.x, ClampFieldHeight(p.y), p.z, 1.0f});
}

void CVeskModuleActionCurveBase::StartBuiltPath(float seconds) {
    // Each curve piece needs one control between two points, so two points go with one control and
    // three with two. A running path is left alone, not restarted.
    if (m_path.pointCount < 2 || m_path.controlCount < 1 || m_path.controlCount + 1 != m_path.pointCount ||
        m_path.IsRunning())
        return;
    m_path.Start(seconds);
}

// Without an active position module the effect is still returned, but position and rotation keep
// the caller's values.
std::int32_t CVeskModuleActionCurveBase::AnswerEffect(std::int32_t effect, Vector4* position, Vector4* rotation) const {
    if (const CVeskModulePositionBase* p = GetActivePositionModule()) {
        *position = p->GetPosition();
        *rotation = p->GetRotation();
    }
    return effect;
}

// --- the flights to a unit ---

void CVeskModuleActionCurveToUnit::Init() {
    // The slot must be stored before BuildPath, since the overrides and IsTargetValid read the
    // member and not the argument.
    m_armySlot = static_cast<const CVeskModuleStatusObject*>(m_status)->m_armySlot;
    BuildPath(m_armySlot);
    UpdatePathTarget();
    StartPath();
}

std::int32_t CVeskModuleActionCurveToUnit::Term() {
    // kNoArmy makes IsTargetValid fail from here on.
    m_armySlot = kNoArmy;
    return CVeskModuleActionCurveBase::Term();
}

bool CVeskModuleActionCurveToUnit::IsTargetValid() const {
    std::uint64_t flags = 0;
    if (m_armySlot >= kNoArmy || !GetActionWorld().GetArmyFlags(m_armySlot, &flags)) return false;
    return (flags & 1u) != 0 && GetActionWorld().GetArmySide(m_armySlot) < 2;
}

void CVeskModuleActionCurveToUnit::UpdateEarlyC() {
    if (IsTargetValid()) {
        CheckPathEnd();
    } else {
        // Losing the target skips OnArrived, so no arrival effect on the unit takes place.
        RemoveOwnActor();
    }
}

void CVeskModuleActionCurveToUnit::UpdateFromMotion(CVeskModuleMotionBase* motion) {
    CVeskModuleActionCurveBase::UpdateFromMotion(motion);
    // Re-aims after the time step, so the end of the curve follows a unit that moves during the
    // flight.
    UpdatePathTarget();
}

// --- the flight of a unit's entry ---

void CVeskModuleActionCurveIO::BuildPath(std::uint32_t /*armySlot*/) {
    const Vector4 origin = {0.0f, 0.0f, 0.0f, 1.0f};
    // Placeholders: SetPoint and SetControl below overwrite entries by index, so these must exist
    // first.
    m_path.AddPoint(&origin);
    m_path.AddPoint(&origin);
    m_path.AddControl(&origin);
    const CVeskModulePositionBase* p = GetActivePositionModule();
    const Vector4 s = p != nullptr ? p->m_startPosition : origin;
    m_path.SetPoint(&s, 0);
    Vector4 u = origin;
    GetActionWorld().GetArmyPosition(m_armySlot, &u);
    m_path.SetPoint(&u, 1);
    // The random control point is drawn around the unit's x and z but at the start's height.
    const Vector4 centre = {u.x, s.y, u.z, 1.0f};
    Vector4 control = centre;
    RandomPointAroundXY(&control, &centre, CurveYawBetween(s, u), FieldCommonWord(290), FieldCommonWord(291),
                        FieldCommonWord(292));
    // Keeps the control from dipping below the start, which would bend the flight downwards first.
    if (control.y < s.y) control.y = s.y;
    m_path.SetControl(&control, 0);
}

void CVeskModuleActionCurveIO::UpdatePathTarget() {
    Vector4 u;
    // Only the end point follows the unit. The control stays as drawn in BuildPath, because a new
    // random one each frame would make the curve jump.
    if (m_path.pointCount >= 2 && GetActionWorld().GetArmyPosition(m_armySlot, &u)) m_path.SetPoint(&u, 1);
}

void CVeskModuleActionCurveIO::StartPath() {
    m_path.easing = 2;
    // The common word holds tenths of a second: 15 gives a flight of 1.5 seconds.
    StartBuiltPath(FieldCommonWord(289) / 10.0f);
}

void CVeskModuleActionCurveIO::OnArrived() {
    std::uint64_t flags = 0;
    // Only the success of the lookup counts here; the flag bits themselves are not tested.
    if (m_armySlot < kNoArmy && GetActionWorld().GetArmyFlags(m_armySlot, &flags))
        GetActionWorld().StartArmyRealTimeUpdate(m_armySlot);
}

std::int32_t CVeskModuleActionCurveIO::GetSpecialId(std::uint32_t request, Vector4* position, Vector4* rotation,
                                                    const CVeskModuleModelBase** /*model*/, std::int32_t* /*joint*/,
                                                    float* /*scale*/) const {
    if (request == 0) return AnswerEffect(2436, position, rotation);
    const float duration = m_path.clock.duration;
    // The second effect is answered only in the last fifth of the flight: with 2.0 seconds, at 1.7
    // but not at 1.5. The duration tests come first to keep -1 and 0 out of the division.
    if (request == 1 && duration != -1.0f && duration != 0.0f && m_path.clock.elapsed / duration > 0.8f)
        return AnswerEffect(2437, position, rotation);
    return kCurveNoEffect;
}

// --- the flight of a character change ---

void CVeskModuleActionCurveCharaChange::BuildPath(std::uint32_t /*armySlot*/) {
    const Vector4 origin = {0.0f, 0.0f, 0.0f, 1.0f};
    // Placeholders only; UpdatePathTarget, which Init calls next, fills in both ends and the
    // control.
    m_path.AddPoint(&origin);
    m_path.AddPoint(&origin);
    m_path.AddControl(&origin);
}

void CVeskModuleActionCurveCharaChange::UpdatePathTarget() {
    if (!IsTargetValid()) return;
    const CVeskModulePositionBase* p = GetActivePositionModule();
    const Vector4 s = p != nullptr ? p->m_startPosition : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    if (m_path.pointCount >= 1) m_path.SetPoint(&s, 0);
    Vector4 u = {0.0f, 0.0f, 0.0f, 1.0f};
    const Vector4* drawn = GetActorDrawPosition(GetActionWorld().GetArmyActorId(m_armySlot));
    if (drawn != nullptr) u = *drawn;
    // A drawn place exactly at the origin counts as not known, which also covers a null result,
    // and the army's position is asked for instead.
    if (u.x == 0.0f && u.y == 0.0f && u.z == 0.0f && u.w == 1.0f) GetActionWorld().GetArmyPosition(m_armySlot, &u);
    if (m_path.pointCount >= 2) m_path.SetPoint(&u, 1);
    if (m_path.controlCount >= 1) {
        const float dx = u.x - s.x, dy = u.y - s.y, dz = u.z - s.z;
        Vector4 control;
        // Half the full distance from the start towards the unit: from (0, 0, 0) to (6, 0, 8) the
        // distance is 10, so the control lands at x 3, z 4 before it is raised. Unlike the entry
        // flight, it is worked out again on each update, so the arc keeps its shape as the unit
        // moves.
        PointOnCircleXZ(&control, &s, CurveYawBetween(s, u), std::sqrt(dx * dx + dy * dy + dz * dz) * 0.5f);
        control.y += FieldCommonWord(288);
        m_path.SetControl(&control, 0);
    }
}

void CVeskModuleActionCurveCharaChange::StartPath() {
    m_path.easing = 2;
    StartBuiltPath(FieldCommonWord(287) / 10.0f);
}

std::int32_t CVeskModuleActionCurveCharaChange::GetSpecialId(std::uint32_t request, Vector4* position,
                                                             Vector4* rotation, const CVeskModuleModelBase** /*model*/,
                                                             std::int32_t* /*joint*/, float* /*scale*/) const {
    // Requests 0 to 3 share one effect, at any point of the flight.
    return request <= 3 ? AnswerEffect(149, position, rotation) : kCurveNoEffect;
}
