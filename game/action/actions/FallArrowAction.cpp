/*
 * Carries an arrow through two phases that share one Bezier path. While held, UpdateFromMotion
 * rebuilds the arc every frame and watches the owner's node for the release; after that it only
 * adds time to the last arc built. UpdatePositionPost places the object on the arc, and
 * GetSpecialId answers which effect to show, the aim mark while held or the trail in flight.
 * UpdateEarlyC drops a held arrow whose owner has left the aiming nodes.
 */
#include "game/action/actions/FallArrowAction.h"

#include "game/action/ActorAngles.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/AttackSpawning.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/main/EffectResourceIndex.h"
#include "source/system/MathUtil.h"

#include <cmath>

namespace {

float FallArrowDistance(const Vector4& a, const Vector4& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// v turned about one axis (0 x, 1 y, 2 z) by the angle.
Vector4 FallArrowTurn(const Vector4& v, std::uint32_t axis, float angle) {
    const float s = std::sin(angle), c = std::cos(angle);
    switch (axis) {
    case 0: return {v.x, v.y * c - v.z * s, v.y * s + v.z * c, v.w};
    case 1: return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c, v.w};
    default: return {v.x * c - v.y * s, v.x * s + v.y * c, v.z, v.w};
    }
}

} // namespace

void CVeskModuleActionFallArrow::Init() {
    CVeskModuleActionAAD::Init();
    m_phase = kHeld;
    BuildArc();
}

std::int32_t CVeskModuleActionFallArrow::Term() {
    const std::int32_t result = CVeskModuleActionAAD::Term();
    m_path.Reset();
    m_phase = -1;
    return result;
}

// Runs at Init and on each held frame, so the old points and clock must go first; otherwise points
// would pile up and the running path would not take a new duration. The arc starts at the launch
// joint, or at the owner's position while the model or joint is not available.
void CVeskModuleActionFallArrow::BuildArc() {
    const SAttackRecordView* r = GetParam();
    CVeskDataBase* owner = ResolveOwner();
    if (m_path.IsRunning()) m_path.Reset();
    if (r == nullptr || owner == nullptr) return;
    if (m_path.pointCount != 0) m_path.Reset();
    Vector4 j = owner->GetPositionModule()->GetPosition();
    const CVeskModuleModelBase* model = owner->GetModelModule();
    if (model != nullptr && model->IsModelValid()) {
        if (const Matrix44* matrix = model->GetJointMatrix(r->launchJoint)) {
            j = {matrix->m[3][0], matrix->m[3][1], matrix->m[3][2], 1.0f};
        }
    }
    const Vector4 t = owner->GetBehaviorModule()->GetAimPoint();
    m_path.AddPoint(&j);
    m_path.AddPoint(&t);
    const float speed = static_cast<float>(r->launchSpeed);
    std::int32_t rise = 0;
    (void)GetAttackParamWord(2, &rise);
    // The control point sits halfway between the ends, raised by rise times speed. With ends at
    // heights 100 and 0, a rise of 3 and a speed of 20, it lies at 50 + 60 = 110, and the curve
    // passes its middle at 80.
    const Vector4 control = {(j.x + t.x) * 0.5f, (j.y + t.y) * 0.5f + static_cast<float>(rise) * speed,
                             (j.z + t.z) * 0.5f, 1.0f};
    m_path.AddControl(&control);
    // The two straight lines through the control point stand in for the arc's length and are never
    // shorter than it. A length of 2400 at speed 20 gives a duration of 2.
    const float length = FallArrowDistance(j, control) + FallArrowDistance(control, t);
    // A speed of 0 never arrives: the arc keeps its unset duration.
    if (speed > 0.0f && !m_path.IsRunning()) m_path.Start(length / (speed * 60.0f));
}

// The fraction of the arc flown, 0 while the duration is unset or zero. Placement uses the capped
// form to stop at the aim point; the trail uses the uncapped one to look back from the real time.
float CVeskModuleActionFallArrow::PathTime(bool capped) const {
    const CurvePathClock& clock = m_path.clock;
    if (clock.duration == -1.0f || clock.duration == 0.0f) return 0.0f;
    const float t = clock.elapsed / clock.duration;
    return capped && t > 1.0f ? 1.0f : t;
}

void CVeskModuleActionFallArrow::UpdatePositionPost(CVeskModulePositionBase* position) {
    // A held arrow is not moved along the arc here.
    if (m_phase == kHeld) return;
    Vector4 at = position->GetPosition();
    m_path.Evaluate(&at, PathTime(true));
    position->SetPosition({at.x, at.y < 0.0f ? 0.0f : (at.y > 30000.0f ? 30000.0f : at.y), at.z, 1.0f});
}

void CVeskModuleActionFallArrow::UpdateFromMotion(CVeskModuleMotionBase* motion) {
    CVeskModuleActionAAD::UpdateFromMotion(motion);
    if (m_phase != kHeld) {
        if (m_path.IsRunning()) m_path.AddTime(m_actionStep);
        const CurvePathClock& clock = m_path.clock;
        // Time is added before this test, so the arrow lands in the same frame its time runs out.
        // The successor is spawned before the removal because it is given this object's actor.
        // State bit 2 holds both back.
        if (clock.duration != -1.0f && clock.elapsed >= clock.duration && !m_status->TestState(std::uint64_t{1} << 2)) {
            const SAttackRecordView* r = GetParam();
            if (r != nullptr) {
                SpawnAttackObject(m_state.attackList, r->hitSuccessor, m_status->GetActor(), ResolveOwner(), nullptr, false,
                                  false, false);
            }
            RemoveAttackObject();
        }
        return;
    }
    // The arc is rebuilt before the release is checked, so the arrow leaves on this frame's joint
    // and aim point. Held frames add no time, so the flight begins at fraction 0.
    BuildArc();
    const CVeskModuleActionBase* ownerAction = GetOwnerAction();
    if (ownerAction != nullptr && ownerAction->QueryNodeAttribute(19)) m_phase = kReleased;
}

void CVeskModuleActionFallArrow::UpdateEarlyC() {
    if (m_phase != kHeld) {
        CVeskModuleActionAAD::UpdateEarlyC();
        return;
    }
    const CVeskModuleActionBase* ownerAction = GetOwnerAction();
    if (ownerAction != nullptr) {
        const std::int32_t category = ownerAction->GetCurrentNodeCategory();
        // Attribute 19 counts here as well because the phase changes only in UpdateFromMotion.
        // Without it, an arrow whose owner has just entered the releasing node could be removed
        // before it flies.
        if (category == 39 || category == 48 || ownerAction->QueryNodeAttribute(19)) {
            CVeskModuleActionAAD::UpdateEarlyC();
            return;
        }
    }
    RemoveAttackObject();
}

std::int32_t CVeskModuleActionFallArrow::GetSpecialId(std::uint32_t request, Vector4* position, Vector4* rotation,
                                                      const CVeskModuleModelBase** /*model*/, std::int32_t* /*joint*/,
                                                      float* scale) const {
    const SAttackRecordView* r = GetParam();
    if (r == nullptr) return -1;
    // The aim mark is shown only while the owner is in aim mode and sits at fraction 1, the end of
    // the arc.
    if (request == 0 && m_phase == kHeld) {
        CVeskDataBase* owner = ResolveOwner();
        if (owner == nullptr || !owner->GetBehaviorModule()->GetAimMode()) return -1;
        m_path.Evaluate(position, 1.0f);
        *scale = 6.5f;
        return static_cast<std::int32_t>(ToEffectResourceIndex(r->mainEffectCategory[1],
                                                               static_cast<std::uint16_t>(r->mainEffectNumber[1])));
    }
    if (request == 1 && m_phase == kReleased) {
        m_path.Evaluate(position, PathTime(true));
        // The trail points back along the arc by one frame step, also before the start.
        Vector4 behind = *position;
        const float back = PathTime(false) - m_actionStep;
        // Right after the release the fraction is 0, so one step back is negative. The curve
        // formula is then used directly to extend the arc before its start, which keeps the two
        // points apart and the direction usable.
        if (back < 0.0f && m_path.GetSegmentCount() > 0) {
            QuadraticBezierPoint(&behind, &m_path.points[0], &m_path.controls[0], &m_path.points[1], back);
        } else {
            m_path.Evaluate(&behind, back);
        }
        Vector4 direction = {position->x - behind.x, position->y - behind.y, position->z - behind.z, 0.0f};
        // Launch angles count in steps of 5 degrees, so 18 turns by 90. The turns run x, y, z,
        // each on the result of the one before, so their order matters.
        for (std::uint32_t axis = 0; axis < 3; ++axis) {
            if (r->launchAngles[axis] != 0) {
                direction = FallArrowTurn(direction, axis, static_cast<float>(r->launchAngles[axis]) * 5.0f * 0.017453292f);
            }
        }
        DirectionToPitchYaw(rotation, &direction);
        return static_cast<std::int32_t>(ToEffectResourceIndex(r->mainEffectCategory[0],
                                                               static_cast<std::uint16_t>(r->mainEffectNumber[0])));
    }
    return -1;
}
