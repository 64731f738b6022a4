/*
 * Moves, turns and bobs a marker from values in its status, with rates read from common words.
 * UpdateFromMotion counts the bob phase down, UpdatePositionPre turns the yaw by a limited step,
 * and UpdatePositionPost glides the place and lays the bob on top. The bob period set in Init must
 * be above zero for the bob to run, and Term sets it back to zero.
 */
#include "game/action/actions/CursorAction.h"

#include "game/action/ActorAngles.h"
#include "game/action/actions/FieldActionSteps.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/model/ModelModuleBases.h"
#include "source/system/FrameStep.h"
#include "source/system/MathUtil.h"

#include <cmath>

namespace {
// Pi / 1800, radians in a tenth of a degree: a common word of 30 allows a turn of 3 degrees, about
// 0.052 radians, per call.
constexpr float kCursorTenthDegree = 0.0017453292f;

const CVeskModuleStatusCursor& CursorStatus(const CVeskModuleStatusBase* status) {
    return *static_cast<const CVeskModuleStatusCursor*>(status);
}

// y turned towards the goal by at most the limit.
float TurnCursorYaw(float yaw, float goal, float limit) {
    // Wrapping the difference picks the shorter way round. From yaw 3.0 to goal -3.0 the raw -6.0
    // becomes about 0.283, so a limit of 0.1 gives 3.1.
    const float d = WrapAngle(goal - yaw);
    const float step = std::fabs(d) > limit ? std::copysign(limit, d) : d;
    return WrapAngle(yaw + step);
}
} // namespace

void CVeskModuleActionCursor::Init() {
    // Starting the phase at the full period makes the first bob offset zero.
    m_bobPeriod = m_bobPhase = FieldCommonWord(211);
    m_scale = {1.0f, 1.0f, 1.0f, 1.0f};
}

std::int32_t CVeskModuleActionCursor::Term() {
    m_bobPeriod = 0.0f;
    return CVeskModuleActionBase::Term();
}

void CVeskModuleActionCursor::UpdateFromMotion(CVeskModuleMotionBase* /*motion*/) {
    if (!(m_bobPeriod > 0.0f)) return;
    m_bobPhase -= m_actionStep;
    if (m_bobPhase <= 0.0f) m_bobPhase += m_bobPeriod;
}

void CVeskModuleActionCursor::UpdatePositionPre(CVeskModulePositionBase* position) {
    const CVeskModuleStatusCursor& status = CursorStatus(m_status);
    float& yaw = position->m_rotation.y;
    // Mode 1 turns to a given yaw and mode 0 to a point; another mode leaves the yaw alone.
    if (status.m_turningMode == 1) {
        yaw = TurnCursorYaw(yaw, status.m_targetYaw, FieldCommonWord(220) * kCursorTenthDegree);
    } else if (status.m_turningMode == 0) {
        const Vector4 at = position->GetPosition();
        const float dx = status.m_facingPoint.x - at.x, dy = status.m_facingPoint.y - at.y,
                    dz = status.m_facingPoint.z - at.z;
        // Within this distance, height included, the yaw is kept, since the direction to a very
        // near point swings widely. A word of 25 means 2.5 units.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > FieldCommonWord(215) / 10.0f) {
            float pitch = 0.0f, toward = 0.0f;
            PitchYawBetween(&pitch, &toward, &at, &status.m_facingPoint);
            yaw = TurnCursorYaw(yaw, WrapAngle(toward), FieldCommonWord(214) * kCursorTenthDegree);
        }
    }
}

void CVeskModuleActionCursor::UpdatePositionPost(CVeskModulePositionBase* position) {
    const CVeskModuleStatusCursor& status = CursorStatus(m_status);
    const Vector4 old = position->GetPosition();
    position->m_previousPosition = old;
    const float f = static_cast<float>(GetFrameStep()) * FieldCommonWord(210) / 100.0f;
    // Only x and z glide: with f = 0.1 and a target 50 away the marker moves 5, then 4.5. Height
    // comes straight from the target, so last frame's bob, still in old.y, does not build up.
    const Vector4 glided = {old.x + (status.m_targetPoint.x - old.x) * f, status.m_targetPoint.y,
                            old.z + (status.m_targetPoint.z - old.z) * f, old.w};
    position->SetLinearVelocity(glided);
    position->SetPosition({glided.x, ClampFieldHeight(glided.y), glided.z, 1.0f});
    // Elapsed share of the period: period 60 and phase 45 give 0.25, where the sine peaks and the
    // offset equals common word 212.
    const float r = m_bobPeriod > 0.0f ? (m_bobPeriod - m_bobPhase) / m_bobPeriod : 0.0f;
    const float bob = std::sin(6.2831855f * r) * FieldCommonWord(212);
    // Added after the clamp, so the bob can carry the marker to either side of the clamped height.
    position->AddPosition({0.0f, bob, 0.0f, 0.0f});
}

// A hidden marker is drawn fully transparent: its actor and its glide stay.
void CVeskModuleActionCursor::UpdateModel(CVeskModuleModelBase* model) {
    const CVeskModuleStatusCursor& status = CursorStatus(m_status);
    model->SetScale(status.m_scale);
    model->SetAlpha(status.m_hidden != 0 ? 0.0f : status.m_alpha);
}

const Vector4& CVeskModuleActionCursor::GetScaleVector(std::uint32_t /*index*/) const { return m_scale; }

std::int32_t CVeskModuleActionCursor::GetSpecialId(std::uint32_t request, Vector4* /*position*/,
                                                   Vector4* /*rotation*/, const CVeskModuleModelBase** model,
                                                   std::int32_t* joint, float* /*scale*/) const {
    if (m_model == nullptr || !m_model->IsMotionApplied() || CursorStatus(m_status).m_markFlag != 0) return -1;
    // Requests 0 and 1 map to joints 2 and 3. On -1 the outputs stay unwritten, so the caller must
    // check the result first.
    if (request > 1) return -1;
    *model = m_model;
    *joint = request == 0 ? 2 : 3;
    return kMarkerEffect;
}
