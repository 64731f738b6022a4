/*
 * Turns timers and a target's position into bone operations that close eyelids, aim eyes and turn
 * one joint. Start arms an animation, Advance moves its clock and, for the blinks, its phase, and
 * Apply appends operations to the ring the caller passes in. The eyelid classes share one Apply,
 * which asks the derived class through virtual calls how far the lids are closed and which sides
 * take part. The traces change their mode and angles inside Apply instead, so their turning speed
 * counts per Apply call and not per unit of time given to Advance.
 */
#include "game/action/model/BoneAnimations.h"

#include "engine/math/Math.h"
#include "game/action/ActorAngles.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorHandle.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/BoneOperationRing.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/ModelResourceFixData.h"
#include "source/system/Random.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr std::uint8_t kAddTranslation = 2;
constexpr std::uint8_t kAddScale = 5;
constexpr std::uint8_t kMultiplyRotation = 9;
constexpr std::int32_t kTraceActorSlots = 316;

// A missing table and a negative id, such as the -1 left by Reset, both give null, so callers need
// to test only the pointer.
const CBodyModelResourceData* FindBodyModel(std::int32_t id) {
    const CAllBodyModelResourceData* table = CAllBodyModelResourceData::GetInstance();
    return table != nullptr && id >= 0 ? table->GetById(id) : nullptr;
}

// Reads one word of block 2. Without the blocks, or past the end of that block, the value is 0, so
// users of a duration must be ready for zero.
float CommonParameter(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    if (blocks == nullptr || word >= GameParameterBlocks::GetBlockSize(2)) return 0.0f;
    return static_cast<float>(blocks->Get(2, word));
}

// An open interval of 130 to 220 frames in steps of 10.
float BlinkOpenFrames() {
    // A draw of 0 gives (0 - 5) * 10 + 180 = 130 and a draw of 9 gives 220.
    const float frames = (static_cast<float>(RandomInt(10)) - 5.0f) * 10.0f + 180.0f;
    return std::max(frames, 0.0f);
}

Quaternion RotationOfEuler(float x, float y, float z) {
    Matrix44 identity, turned;
    Matrix44Identity(&identity);
    const float angles[3] = {x, y, z};
    Matrix44MultiplyEuler(&turned, &identity, angles);
    Quaternion q;
    QuaternionFromMatrix(&q, &turned);
    return q;
}

Quaternion RotationOfYawPitch(float yaw, float pitch) {
    Matrix44 identity, yawed, pitched;
    Matrix44Identity(&identity);
    // Yaw goes in before pitch; with both non-zero, the other order would give a different
    // rotation.
    Matrix44PostRotateY(&yawed, &identity, yaw);
    Matrix44PostRotateX(&pitched, &yawed, pitch);
    Quaternion q;
    QuaternionFromMatrix(&q, &pitched);
    return q;
}

// One side's eyelid: scale change, rotation and translation, all by the closure.
void AddEyelidSide(CVeskBoneOperationRing* ring, std::int16_t joint, const std::int16_t scale[3],
                   const std::int16_t rotation[3], const std::int16_t translation[3], float c) {
    // Record values are hundredths: a scale of 50 at closure 0.5 becomes 50 / 100 * 0.5 = 0.25.
    // The fourth component carries the closure itself.
    Vector4 s = {scale[0] / 100.0f * c, scale[1] / 100.0f * c, scale[2] / 100.0f * c, c};
    // A scale change of exactly -1 would flatten the lid to nothing.
    if (s.x == -1.0f || s.y == -1.0f || s.z == -1.0f) {
        s.x *= 1.001f;
        s.y *= 1.001f;
        s.z *= 1.001f;
    }
    // Rotations are hundredths of a degree, so 4500 at full closure is 45 degrees, about 0.785
    // radians. The closure scales the angles before the quaternion is built.
    const float k = kRadiansPerDegree * c / 100.0f;
    const Quaternion r = RotationOfEuler(rotation[0] * k, rotation[1] * k, rotation[2] * k);
    const Vector4 t = {translation[0] / 100.0f * c, translation[1] / 100.0f * c, translation[2] / 100.0f * c, c};
    const auto id = static_cast<std::uint16_t>(joint);
    // The results are ignored: once the ring is full, the operations that no longer fit are left
    // out.
    AddBoneOperation(ring, id, kAddScale, s);
    AddBoneOperation(ring, id, kMultiplyRotation, Vector4{r.x, r.y, r.z, r.w});
    AddBoneOperation(ring, id, kAddTranslation, t);
}

// A lid without record values: no scale change, the identity rotation and a shift that grows with
// the closure, at half closure 0.355 in y and 0.115 in z.
void AddFixedEyelid(CVeskBoneOperationRing* ring, std::uint16_t joint, float c) {
    AddBoneOperation(ring, joint, kAddScale, Vector4{0.0f, 0.0f, 0.0f, c});
    AddBoneOperation(ring, joint, kMultiplyRotation, Vector4{0.0f, 0.0f, 0.0f, 1.0f});
    AddBoneOperation(ring, joint, kAddTranslation, Vector4{0.0f, 0.71f * c, 0.23f * c, c});
}

// Gives the angles from a to b in radians. Pitch uses a minus b, so a target above a has a
// negative pitch: 3 up and 4 away gives asin(-3 / 5), about -0.64.
void PitchYawBetween(float* pitch, float* yaw, const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    // Two equal points have length 0 and get pitch 0 instead of a division by zero; the clamp
    // keeps rounding from pushing the quotient outside what asin accepts.
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    *pitch = length > 0.0f ? std::asin(std::clamp(dy / length, -1.0f, 1.0f)) : 0.0f;
    *yaw = Atan2Wrapped(b.x - a.x, b.z - a.z);
}

// Angle about the vertical read from the x and z of the matrix's third row; the identity gives 0.
float HeadingOf(const Matrix44& m) { return std::atan2(m.m[2][0], m.m[2][2]); }

} // namespace

float StepAngleTowards(float angle, float goal, float speed) {
    // Wrapping the difference makes the turn take the short way round: from 3.0 to -3.0 it is
    // about +0.28, not -6.0. The returned angle is not wrapped, so a caller that needs it in range
    // must do that itself.
    const float d = WrapAngle(goal - angle);
    const float step = std::min(std::fabs(d), speed);
    return angle + (d < 0.0f ? -step : step);
}

float ReturnAngle(float angle, float speed) {
    const float step = std::min(std::fabs(angle), speed);
    // An angle smaller than the speed ends at exactly 0, which the traces rely on when they
    // compare with 0. At speed 0.1 an angle of 0.25 goes to 0.15, 0.05 and then 0.
    if (step < speed) return 0.0f;
    return angle < 0.0f ? angle + step : angle - step;
}

bool FindTraceTarget(const CVeskModuleModelBase* model, Vector4* point) {
    if (model == nullptr || model->m_status == nullptr) return false;
    IActionWorld::SAlgArmyView army;
    if (!GetAlgArmyOfActor(model->m_status->GetActor(), &army)) return false;
    const std::uint32_t slot = army.leaderTargetSlot;
    IActionWorld& world = GetActionWorld();
    // The slot is tested before the world is asked for its position. The point is meaningful only
    // when the function returns true.
    if (slot >= kNoArmySlot || !world.HasBattleEnv() || !world.GetArmyPosition(slot, point)) return false;
    const std::int32_t actor = world.GetArmyActorId(slot);
    // The army position is the fallback; it is replaced when the slot's actor id is in range and a
    // drawn position exists for it.
    if (actor >= 0 && actor < kTraceActorSlots) {
        if (const Vector4* drawn = GetActorDrawPosition(actor)) *point = *drawn;
    }
    return true;
}

void CVeskBoneAnimationBase::Advance(float step) {
    if (!IsRunning()) return;
    // The wrap drops the remainder and restarts at 0. At 60 units a second the limit is reached
    // after ten hours.
    m_time = m_time + step >= kTimerWrap ? 0.0f : m_time + step;
}

// --- eyelids ---

void CVeskEyelidAnimeBase::Reset() {
    CVeskBoneAnimationBase::Reset();
    m_model = nullptr;
    m_bodyModelId = -1;
}

void CVeskEyelidAnimeBase::Apply(CVeskBoneOperationRing* ring) {
    const float c = GetClosure();
    const CBodyModelResourceData* r = FindBodyModel(m_bodyModelId);
    if (r != nullptr && r->HasEyelidJoints()) {
        // A negative joint means the body has no lid on that side, and the animation can switch
        // either side off as well.
        if (r->eyelidJoint1 >= 0 && IsLeftEnabled())
            AddEyelidSide(ring, r->eyelidJoint1, r->eyelidOffset1, r->eyelidRotation1, r->eyelidVector1, c);
        if (r->eyelidJoint2 >= 0 && IsRightEnabled())
            AddEyelidSide(ring, r->eyelidJoint2, r->eyelidOffset2, r->eyelidRotation2, r->eyelidVector2, c);
    }
    // Two bodies whose lids have no record of their own.
    if (m_bodyModelId == 82 || m_bodyModelId == 181) {
        if (IsLeftEnabled()) AddFixedEyelid(ring, 84, c);
        if (IsRightEnabled()) AddFixedEyelid(ring, 83, c);
    }
    // This body moves one joint for its lids, so only the left switch is asked. Full closure turns
    // it by 0.7504916 radians, about 43 degrees.
    if (m_bodyModelId == 24 && IsLeftEnabled()) {
        const Quaternion q = RotationOfEuler(0.7504916f * c, 0.0f, 0.0f);
        AddBoneOperation(ring, 51, kAddScale, Vector4{0.0f, 0.0f, 0.0f, c});
        AddBoneOperation(ring, 51, kMultiplyRotation, Vector4{q.x, q.y, q.z, q.w});
        AddBoneOperation(ring, 51, kAddTranslation, Vector4{0.0f, 0.0f, 0.0f, c});
    }
}

void CVeskBlinkAnime::Reset() {
    CVeskEyelidAnimeBase::Reset();
    // Phase -1 matches none of the three phases, so the closure stays 0 until Start.
    m_phase = -1;
    m_phaseLength = 0.0f;
}

void CVeskBlinkAnime::Start(CVeskModuleModelBase* model, std::int32_t bodyModelId) {
    CVeskEyelidAnimeBase::Start(model, bodyModelId);
    m_state = kBlinkRunning;
    m_phase = kOpen;
    // The random starting time spreads out the blinks of models started together. It may already
    // exceed the open interval, and then the first Advance leaves the open phase.
    m_time = static_cast<float>(RandomInt(180));
    m_phaseLength = BlinkOpenFrames();
}

void CVeskBlinkAnime::Advance(float step) {
    if (!IsRunning()) return;
    CVeskBoneAnimationBase::Advance(step);
    if (m_time < m_phaseLength) return;
    // The excess is carried into the next phase, so uneven steps do not stretch the cycle: closing
    // at 7.5 plus a step of 1 starts the opening at 0.5. One call changes the phase at most once.
    m_time -= m_phaseLength;
    m_phase = (m_phase + 1) % 3;
    m_phaseLength = m_phase == kOpen ? BlinkOpenFrames() : kEyelidFrames;
}

float CVeskBlinkAnime::GetClosure() const {
    float c = 0.0f;
    // The factor 0.125 is 1 / kEyelidFrames and must change along with it. Closing at time 4 gives
    // 0.5, and opening at time 2 gives 0.75.
    if (m_phase == kClosing) c = m_time * 0.125f;
    if (m_phase == kOpening) c = 1.0f - m_time * 0.125f;
    // Time carried over from a long step can exceed the eight frames, so the result needs the
    // clamp.
    return std::clamp(c, 0.0f, 1.0f);
}

bool CVeskBlinkAnime::IsLeftEnabled() const {
    const CBodyModelResourceData* r = FindBodyModel(m_bodyModelId);
    // A set bit switches the side off. Without a body model both sides are off, which also stops
    // the fixed lids in the shared Apply.
    return r != nullptr && (r->blinkBits & 0x01u) == 0;
}

bool CVeskBlinkAnime::IsRightEnabled() const {
    const CBodyModelResourceData* r = FindBodyModel(m_bodyModelId);
    return r != nullptr && (r->blinkBits & 0x10u) == 0;
}

void CVeskBlinkAnime::Apply(CVeskBoneOperationRing* ring) {
    // Open lids queue nothing, which saves ring entries for most of the cycle.
    if (m_phase != kOpen) CVeskEyelidAnimeBase::Apply(ring);
}

void CVeskBlinkAnime::SnapClosed() {
    m_phase = kClosing;
    // Time equals the phase length, so the closure is 8 * 0.125 = 1 and the next Advance of a
    // running blink moves on to the opening.
    m_time = kEyelidFrames;
    m_phaseLength = kEyelidFrames;
}

void CVeskBlinkDamageAnime::Reset() {
    CVeskEyelidAnimeBase::Reset();
    m_phase = -1;
    m_phaseLength = 0.0f;
}

void CVeskBlinkDamageAnime::Start(CVeskModuleModelBase* model, std::int32_t bodyModelId) {
    CVeskEyelidAnimeBase::Start(model, bodyModelId);
    m_state = kDamageBlinkRunning;
    // Waits here until Trigger; unlike the periodic blink, it never starts by itself.
    m_phase = kIdle;
    m_phaseLength = std::max(m_phaseLength, 0.0f);
}

void CVeskBlinkDamageAnime::Trigger() {
    // There is no closing phase: the lids are shut from the first frame. A trigger during a blink
    // starts the closed time again.
    m_phase = kClosed;
    m_time = 0.0f;
    m_phaseLength = CommonParameter(202);
}

void CVeskBlinkDamageAnime::Advance(float step) {
    if (!IsRunning()) return;
    CVeskBoneAnimationBase::Advance(step);
    if (m_time < m_phaseLength) return;
    m_time -= m_phaseLength;
    // Idle must return here: the modulo step below would otherwise lead from idle back to closed
    // and the blink would repeat without a trigger.
    if (m_phase == kIdle) {
        m_time = 0.0f;
        return;
    }
    // A blink runs from closed to opening to idle, one phase per call at most.
    m_phase = (m_phase + 1) % 3;
    if (m_phase == kClosed) m_phaseLength = std::max(CommonParameter(202), 0.0f);
    if (m_phase == kOpening) m_phaseLength = std::max(CommonParameter(203), 0.0f);
}

float CVeskBlinkDamageAnime::GetClosure() const {
    if (m_phase == kClosed) return 1.0f;
    if (m_phase != kOpening) return 0.0f;
    // An opening over no frames is open at once (and never divides by 0).
    const float frames = CommonParameter(203);
    // With 10 opening frames, time 4 gives 1 - 4 / 10 = 0.6.
    return frames > 0.0f ? std::clamp(1.0f - m_time / frames, 0.0f, 1.0f) : 0.0f;
}

void CVeskBlinkDamageAnime::Apply(CVeskBoneOperationRing* ring) {
    if (m_phase != kIdle) CVeskEyelidAnimeBase::Apply(ring);
}

// --- traces ---

void CVeskEyeTrace::Reset() {
    CVeskBoneAnimationBase::Reset();
    m_model = nullptr;
    m_bodyModelId = -1;
    m_mode = tracemode::kRest;
    m_pitch[0] = m_pitch[1] = m_yaw[0] = m_yaw[1] = 0.0f;
}

void CVeskEyeTrace::Start(CVeskModuleModelBase* model, std::int32_t bodyModelId) {
    m_state = kEyeTraceRunning;
    m_model = model;
    m_bodyModelId = bodyModelId;
    m_mode = tracemode::kRest;
    // Both eyes begin straight ahead, so the first tracking steps turn them gradually towards the
    // target.
    m_pitch[0] = m_pitch[1] = m_yaw[0] = m_yaw[1] = 0.0f;
}

void CVeskEyeTrace::Apply(CVeskBoneOperationRing* ring) {
    const CBodyModelResourceData* r = FindBodyModel(m_bodyModelId);
    if (r == nullptr || (r->eyeTraceJoint0 == -1 && r->eyeTraceJoint1 == -1)) return;
    if (m_model == nullptr || m_model->GetMainModelObject() == nullptr) return;
    Vector4 target;
    const bool hasTarget = FindTraceTarget(m_model, &target);
    // A target starts tracking from any mode, and losing it starts the return. Rest follows only
    // once all four angles are exactly 0, so neither eye snaps back.
    if (hasTarget) {
        if (m_mode != tracemode::kTracking) m_mode = tracemode::kTracking;
    } else if (m_mode == tracemode::kTracking) {
        m_mode = tracemode::kReturning;
    } else if (m_mode == tracemode::kReturning && m_pitch[0] == 0.0f && m_pitch[1] == 0.0f && m_yaw[0] == 0.0f &&
               m_yaw[1] == 0.0f) {
        m_mode = tracemode::kRest;
    }
    if (m_mode == tracemode::kRest) return;
    // The parameter is in tenths of a degree per call: 30 means 3 degrees, about 0.052 radians.
    const float speed = CommonParameter(201) / 10.0f * kRadiansPerDegree;
    const std::int16_t eyes[2] = {r->eyeTraceJoint1, r->eyeTraceJoint2};
    const std::int16_t* limits[2] = {r->eyeTraceLimits1, r->eyeTraceLimits2};
    const Matrix44* head = m_model->GetJointMatrix(r->eyeTraceJoint0);
    for (std::uint32_t i = 0; i < 2; ++i) {
        // An absent eye keeps its angles at 0, so it does not hold up the change to rest.
        if (eyes[i] == -1) continue;
        const Matrix44* eye = m_model->GetJointMatrix(eyes[i]);
        if (eye == nullptr || head == nullptr) continue;
        if (m_mode == tracemode::kTracking) {
            float pitch, yaw;
            PitchYawBetween(&pitch, &yaw, eye->Row(3), target);
            // Limits: pitch maximum, pitch minimum, yaw maximum, yaw minimum.
            const float pitchMax = limits[i][0] * kRadiansPerDegree, pitchMin = limits[i][1] * kRadiansPerDegree;
            const float yawMax = limits[i][2] * kRadiansPerDegree, yawMin = limits[i][3] * kRadiansPerDegree;
            // The yaw is taken relative to the head, wrapped and only then limited. With the head
            // at 170 degrees and the target at -170, the difference of -340 becomes 20; limiting
            // first would pick the wrong side.
            const float yawGoal = std::min(yawMax, std::max(WrapAngle(yaw - HeadingOf(*head)), yawMin));
            m_yaw[i] = StepAngleTowards(m_yaw[i], yawGoal, speed);
            m_pitch[i] = StepAngleTowards(m_pitch[i], std::min(pitchMax, std::max(pitch, pitchMin)), speed);
        } else {
            m_yaw[i] = ReturnAngle(m_yaw[i], speed);
            m_pitch[i] = ReturnAngle(m_pitch[i], speed);
        }
        // Queued while returning too, so the eyes glide back to the motion's own pose.
        const Quaternion q = RotationOfYawPitch(m_yaw[i], m_pitch[i]);
        AddBoneOperation(ring, static_cast<std::uint16_t>(eyes[i]), kMultiplyRotation, Vector4{q.x, q.y, q.z, q.w});
    }
}

void CVeskBoneDirTrace::Reset() {
    CVeskBoneAnimationBase::Reset();
    m_model = nullptr;
    m_jointId = -1;
    m_mode = tracemode::kRest;
    m_yaw = 0.0f;
    m_speedKind = -1;
}

void CVeskBoneDirTrace::Start(CVeskModuleModelBase* model, std::int32_t /*bodyModelId*/) {
    // Clears the joint and mode, so SetTarget must come after Start; until then Apply does
    // nothing.
    Reset();
    m_state = kBoneDirTraceRunning;
    m_model = model;
}

void CVeskBoneDirTrace::SetTarget(std::int32_t jointId, std::int32_t speedKind) {
    m_jointId = jointId;
    // The current yaw is kept, so a new call continues from the angle already reached.
    m_mode = tracemode::kTracking;
    m_speedKind = speedKind;
}

void CVeskBoneDirTrace::Release() {
    // Only tracking needs a return; a trace at rest stays at rest.
    if (m_mode == tracemode::kTracking) m_mode = tracemode::kReturning;
}

void CVeskBoneDirTrace::Apply(CVeskBoneOperationRing* ring) {
    if (m_mode == tracemode::kRest || m_model == nullptr || m_model->GetMainModelObject() == nullptr) return;
    Vector4 target;
    const bool hasTarget = FindTraceTarget(m_model, &target);
    // Unlike the eyes, this trace does not resume when a target reappears: only SetTarget starts
    // tracking again.
    if (!hasTarget && m_mode == tracemode::kTracking) m_mode = tracemode::kReturning;
    const float speed = CommonParameter(m_speedKind == 3 ? 200 : 199) / 10.0f * kRadiansPerDegree;
    if (m_mode == tracemode::kTracking) {
        // Joint 1 supplies both the position and the heading that the yaw is measured from.
        const Matrix44* root = m_model->GetJointMatrix(1);
        if (root == nullptr) return;
        const float a = Atan2Wrapped(target.x - root->m[3][0], target.z - root->m[3][2]);
        // Wrapping the result as well keeps the stored yaw from building up whole turns, which the
        // later return to 0 would have to unwind.
        m_yaw = WrapAngle(StepAngleTowards(m_yaw, WrapAngle(a - HeadingOf(*root)), speed));
    } else {
        m_yaw = ReturnAngle(m_yaw, speed);
        // The call that reaches 0 still queues its rotation; the next one stops at the first test.
        if (m_yaw == 0.0f) m_mode = tracemode::kRest;
    }
    if (m_jointId < 0) return;
    const Quaternion q = RotationOfYawPitch(m_yaw, 0.0f);
    AddBoneOperation(ring, static_cast<std::uint16_t>(m_jointId), kMultiplyRotation, Vector4{q.x, q.y, q.z, q.w});
}
