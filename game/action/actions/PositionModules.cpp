/*
 * Keeps an actor's position, speeds, turns and timed moves, and holds them to the ground and
 * ceiling the stage reports. A height update runs in a fixed order: a stage sample or an estimate
 * along the slope, then the ceiling clamp, then the ground correction. The height record carries
 * the sampled values, their previous ones and the last query point between these steps. Where a
 * module has a move target beside its position, horizontal corrections are applied to both, so
 * that the planned move keeps its offset.
 */
#include "game/action/actions/PositionModules.h"

#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/math/VectorOperators.h"
#include "game/action/ActorAngles.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/data/GameParameterBlocks.h"

#include <algorithm>
#include <cmath>

namespace {

// Tolerance for near-zero values, for upright normals and for contact with the ground.
constexpr float kPositionEps = 1.1920929e-5f;
constexpr float kPositionHalfPi = 1.5707964f;
const Vector4 kPositionOrigin = {0.0f, 0.0f, 0.0f, 1.0f};

float PositionCommonRaw(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    // Without the parameter blocks each value reads as 0, so the limits and accelerations built on
    // them are 0 as well.
    return blocks != nullptr ? static_cast<float>(blocks->Get(2, word)) : 0.0f;
}
// These words hold ten times the value: 250 stands for 25.0.
float PositionCommon(std::uint32_t word) { return PositionCommonRaw(word) / 10.0f; }

bool AboutZero(float v) { return v >= -kPositionEps && v <= kPositionEps; }
// Heights stay within 0 to 30000: -5 becomes 0.
float ClampHeight(float y) { return y < 0.0f ? 0.0f : (y > 30000.0f ? 30000.0f : y); }

// The highest value 12 when max(v, value 13) exceeds it, else value 13 when v is
// below it, else v: the upper bound wins when the two limits cross.
float ClampVerticalSpeed(float v) {
    const float high = PositionCommon(12);
    const float low = PositionCommon(13);
    // With a high of 5, a low of 8 and v = 6, max(6, 8) = 8 exceeds 5, so the result is 5.
    if (std::max(v, low) > high) return high;
    return v < low ? low : v;
}

bool HasStatusBit39(std::int32_t actorId) {
    const CVeskDataBase* actor = GetActorById(actorId);
    // An actor that is no longer found counts as not having the bit.
    return actor != nullptr && actor->GetStatusModule()->TestState(std::uint64_t{1} << 39);
}

float SlopeAlongFacing(const Vector4& n, float yaw) {
    // An upright normal means level ground in whatever direction the actor faces.
    if (n.y >= 1.0f - kPositionEps && n.y <= 1.0f + kPositionEps) return 0.0f;
    // A normal a rounding step off unit length must not make acos undefined.
    const float c = std::clamp(std::sin(yaw) * n.x + std::cos(yaw) * n.z, -1.0f, 1.0f);
    // Positive when the ground climbs ahead. At yaw 0 the normal (0, 0.8, -0.6) gives c = -0.6,
    // and acos(-0.6) - pi/2 is about 0.6435, whose tangent is a climb of 0.75 per unit.
    return WrapAngle(std::acos(c) - kPositionHalfPi);
}

} // namespace

// --- the base ---

void CVeskModulePositionBase::Term() {
    m_horizontalSpeed = 0.0f;
    m_verticalSpeed = 0.0f;
    // Not 0, because 0 is a real direction.
    m_moveDirection = kNoAngle;
    m_fallStartHeight = 0.0f;
    m_position = kPositionOrigin;
    m_previousPosition = kPositionOrigin;
    m_auxVectorA = kPositionOrigin;
    m_frameDisplacement = {0.0f, 0.0f, 0.0f, 0.0f};
    m_rotation = {0.0f, 0.0f, 0.0f, 0.0f};
    m_cameraShift = {0.0f, 0.0f, 0.0f, 0.0f};
    m_pitchTurn.Reset();
    m_yawTurn.Reset();
    m_moveToTarget = {0.0f, 0.0f, 0.0f, 0.0f};
    // Any value not above 0 means that no timed move is pending.
    m_moveToTime = -1.0f;
    ClearPush();
    m_contactFlags = 0;
}

bool CVeskModulePositionBase::IsAtGroundFor(std::int32_t mode, float verticalSpeed, float y) const {
    // A rising actor doesn't count as grounded even at ground height, or a jump would end on its
    // first step.
    if (verticalSpeed > 0.0f) return false;
    return y <= GetGroundHeight(mode) + kPositionEps;
}

bool CVeskModulePositionBase::IsBelowGroundAfter(std::int32_t mode, float dy, float y) const {
    if (dy > 0.0f) return false;
    // Looks ahead: asks whether the height after the move by dy would be under the ground, without
    // a tolerance.
    return GetGroundHeight(mode) > y + dy;
}

void CVeskModulePositionBase::DecaySpeed(float dt, float base) {
    if (!(dt > 0.0f) || AboutZero(m_horizontalSpeed)) return;
    // The base is the share kept per unit of time, so the result doesn't depend on how the time is
    // cut up: base 0.9 over 2 units turns a speed of 10 into 8.1.
    m_horizontalSpeed = std::max(0.0f, m_horizontalSpeed * std::pow(base, dt));
}

void CVeskModulePositionBase::DecaySpeedByParameter(float dt) { DecaySpeed(dt, PositionCommon(19)); }

void CVeskModulePositionBase::AccelerateSpeed(float dt) {
    // A resting actor, or one slower than word 1, is left alone, so this can't set a standing
    // actor moving.
    if (!(dt > 0.0f) || AboutZero(m_horizontalSpeed) || m_horizontalSpeed < PositionCommon(1)) return;
    // The floor of 0 keeps a negative word 0 from turning braking into backward motion.
    m_horizontalSpeed = std::max(0.0f, m_horizontalSpeed + PositionCommon(0) * dt);
}

void CVeskModulePositionBase::AccelerateFall(float dt, bool upperOnly) {
    if (!(dt > 0.0f)) return;
    const float v = m_verticalSpeed + PositionCommon(2) * dt;
    // With upperOnly the lower limit, word 13, isn't applied and a fall can go on gaining speed.
    m_verticalSpeed = upperOnly ? std::min(v, PositionCommon(12)) : ClampVerticalSpeed(v);
}

void CVeskModulePositionBase::AccelerateRise(float dt) {
    if (!(dt > 0.0f)) return;
    const float v = std::min(PositionCommon(12), std::max(PositionCommon(13), m_verticalSpeed + PositionCommon(20) * dt));
    // Held at 0 from below, so that the end of a rise doesn't turn into a fall here.
    m_verticalSpeed = v < 0.0f ? 0.0f : v;
}

void CVeskModulePositionBase::SettleVerticalSpeed(float enable) {
    if (enable <= 0.0f) {
        m_verticalSpeed = 0.0f;
        return;
    }
    const float j = PositionCommonRaw(21);
    // With a j of 0 or less, an actor on the ground gets no vertical speed. A positive j counts as
    // rising in IsAtGroundFor, so it is kept within the limits even on the ground.
    m_verticalSpeed = IsAtGroundFor(0, j, m_position.y) ? 0.0f : ClampVerticalSpeed(j);
}

void CVeskModulePositionBase::Warp(const Vector4& point) {
    // Position, target, previous position, motion position and sweep start all move together; one
    // left behind would make the next step see a move across the whole distance.
    m_position = {point.x, ClampHeight(point.y), point.z, 1.0f};
    SetMoveTarget(point);
    m_previousPosition = point;
    SetPreviousPosition(point);
    SetMotionPosition(point);
    SetSweepStart(point);
}

void CVeskModulePositionBase::AddPosition(const Vector4& delta) {
    // Contact bit 0 blocks sideways movement; height changes still go through.
    if ((m_contactFlags & 1u) == 0) {
        m_position.x += delta.x;
        m_position.z += delta.z;
    }
    m_position.y = ClampHeight(m_position.y + delta.y);
}

void CVeskModulePositionBase::UpdateHeightOnly(float margin, bool useTarget) {
    const Vector4 point = useTarget ? GetMoveTarget() : m_position;
    UpdateGroundHeight(point, m_rotation, margin, m_frameDisplacement.y);
}

void CVeskModulePositionBase::UpdateHeight(float margin, bool useTarget) {
    // The order matters: the ceiling clamp reads the ceilings this sample stores, and the ground
    // correction may then act on the height the clamp left.
    UpdateHeightOnly(margin, useTarget);
    ClampToCeiling(margin);
    CorrectGroundPosition();
}

void CVeskModulePositionBase::MoveAlongGround(const Vector4& vector, float margin) {
    const float distance = std::sqrt(vector.x * vector.x + vector.z * vector.z);
    // Yaw 0 points along +z, hence atan2(x, z). A move too short to have a direction gets
    // kNoAngle.
    const float yaw = AboutZero(distance) ? kNoAngle : std::atan2(vector.x, vector.z);
    AdvanceGroundHeight(yaw, distance, m_frameDisplacement.y);
    ClampToCeiling(margin);
    CorrectGroundPosition();
}

void CVeskModulePositionBase::RefreshHeight(float margin) {
    // Asks for a fresh height at the position instead of estimating it from the last slope.
    RefreshGroundHeight(m_position);
    ClampToCeiling(margin);
    CorrectGroundPosition();
}

void CVeskModulePositionBase::UpdateTimedTurns(float dt, bool rotateTarget) {
    if (m_pitchTurn.remaining > 0.0f) {
        m_rotation.x = WrapAngle(m_rotation.x + m_pitchTurn.Advance(m_rotation.x, dt));
    }
    if (m_yawTurn.remaining > 0.0f) {
        const float step = m_yawTurn.Advance(m_rotation.y, dt);
        m_rotation.y = WrapAngle(m_rotation.y + step);
        // The target turns by the same step as the actor, so the planned move keeps its direction
        // relative to the facing.
        if (rotateTarget) RotateMoveTarget(step);
    }
}

void CVeskModulePositionBase::UpdateTimedMoves(float dt, bool toTarget) {
    const auto apply = [&](const Vector4& delta) {
        if (toTarget) {
            AddMoveTarget(delta);
        } else {
            AddPosition(delta);
        }
    };
    if (m_moveToTime > 0.0f) {
        // The interpolator lives only for this call: it is filled from the members, and its target
        // and remaining time are written back for the next one.
        MoveInterpolator move = {{m_moveToTarget.x, m_moveToTarget.y, m_moveToTarget.z}, m_moveToTime};
        Vector4 delta;
        move.Advance(&delta, &m_position, dt);
        m_moveToTarget = {move.target[0], move.target[1], move.target[2], 0.0f};
        m_moveToTime = move.remaining;
        apply({delta.x, delta.y, delta.z, 0.0f});
    }
    if (m_pushFrames > 0.0f && (m_push.x != 0.0f || m_push.y != 0.0f || m_push.z != 0.0f)) {
        VelocityMover push;
        push.Start(m_pushFrames, &m_push, &m_pushFourth);
        Vector4 delta;
        push.Advance(&delta, dt);
        m_push = {push.velocity[0], push.velocity[1], push.velocity[2], 0.0f};
        m_pushFrames = push.remaining;
        // A push whose velocity has run out is cleared in full, so no leftover time stays behind.
        if (m_push.x == 0.0f && m_push.y == 0.0f && m_push.z == 0.0f) ClearPush();
        apply({delta.x, delta.y, delta.z, 0.0f});
    }
}

void CVeskModulePositionBase::FinishPitchTurn() {
    if (m_pitchTurn.remaining <= 0.0f) return;
    // Jumps to the end angle; the target has to be read before Reset.
    m_rotation.x = WrapAngle(m_pitchTurn.target);
    m_pitchTurn.Reset();
}

void CVeskModulePositionBase::FinishYawTurn() {
    if (m_yawTurn.remaining <= 0.0f) return;
    m_rotation.y = WrapAngle(m_yawTurn.target);
    m_yawTurn.Reset();
}

void CVeskModulePositionBase::FinishTimedMove() {
    if (m_moveToTime <= 0.0f) return;
    // Puts the actor where the move would have ended, then marks the move as done with a time of
    // -1.
    m_position = {m_moveToTarget.x, ClampHeight(m_moveToTarget.y), m_moveToTarget.z, 1.0f};
    m_moveToTarget = {0.0f, 0.0f, 0.0f, 0.0f};
    m_moveToTime = -1.0f;
}

void CVeskModulePositionBase::SnapToGroundHeight() { m_position.y = ClampHeight(GetGroundHeight(0)); }

// --- Mot ---

void CVeskModulePositionMot::Term() {
    m_moveTarget = kPositionOrigin;
    m_auxVectorB = kPositionOrigin;
    CVeskModulePositionBase::Term();
}

void CVeskModulePositionMot::LiftMoveTargetToGround() {
    const float ground = GetGroundHeight(0);
    // Only lifts: a target above the ground keeps its height.
    if (m_moveTarget.y < ground) SetMoveTargetHeight(ground);
}

void CVeskModulePositionMot::AddMoveTarget(const Vector4& delta) {
    if ((m_contactFlags & 1u) == 0) {
        m_moveTarget.x += delta.x;
        m_moveTarget.z += delta.z;
    }
    // Unlike the position, the target's height isn't held to a range here.
    m_moveTarget.y += delta.y;
}

void CVeskModulePositionMot::RotateMoveTarget(float angle) {
    const float dx = m_moveTarget.x - m_position.x;
    const float dz = m_moveTarget.z - m_position.z;
    const float s = std::sin(angle), c = std::cos(angle);
    // Turns the target about the position in the yaw sense: a quarter turn takes an offset of (0,
    // 1) in x and z to (1, 0). Its height stays.
    SetMoveTarget({m_position.x + s * dz + c * dx, m_moveTarget.y, m_position.z + c * dz - s * dx, m_moveTarget.w});
}

void CVeskModulePositionMot::AddLocalMove(const Vector4& v) {
    const float s = std::sin(m_rotation.y), c = std::cos(m_rotation.y);
    // The local vector is negated before it is turned by the yaw, and its height is dropped: at
    // yaw 0, (1, 0, 2) moves the target by (-1, 0, -2).
    AddMoveTarget({s * -v.z + c * -v.x, 0.0f, c * -v.z - s * -v.x, 0.0f});
}

// --- Trans, TransCeil ---

void CVeskModulePositionTrans::Term() {
    m_linearVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
    m_moveRotation = {0.0f, 0.0f, 0.0f, 0.0f};
    m_transStart = {0.0f, 0.0f, 0.0f, 0.0f};
    CVeskModulePositionBase::Term();
}

void CVeskModulePositionTrans::UpdateMovement(float speed, float dpitch, float dyaw, float droll) {
    // Forward (0, 0, 1) turned about X by the pitch, then Y by the yaw, then Z by the roll.
    const float sp = std::sin(m_rotation.x), cp = std::cos(m_rotation.x);
    const float sy = std::sin(m_rotation.y), cy = std::cos(m_rotation.y);
    const float sr = std::sin(m_rotation.z), cr = std::cos(m_rotation.z);
    // A positive pitch points down, as y is minus its sine. The velocity uses the rotation from
    // before this call's turn, so the turn steers the next step.
    const float x0 = 0.0f, y0 = -sp, z0 = cp;
    const float x1 = x0 * cy + z0 * sy, y1 = y0, z1 = -x0 * sy + z0 * cy;
    const float x2 = x1 * cr - y1 * sr, y2 = x1 * sr + y1 * cr, z2 = z1;
    SetLinearVelocity({x2 * speed, y2 * speed, z2 * speed, 0.0f});
    // Angles about several axes can't simply be added, so the turn goes through matrices. Without
    // a turn this is skipped and the stored angles stay exact.
    if (!AboutZero(dpitch) || !AboutZero(dyaw) || !AboutZero(droll)) {
        const float delta[3] = {WrapAngle(dpitch), WrapAngle(dyaw), WrapAngle(droll)};
        Quaternion q;
        QuaternionFromEuler(&q, delta);
        Matrix44 turn;
        Matrix44FromQuaternion(&turn, &q);
        const float current[3] = {m_rotation.x, m_rotation.y, m_rotation.z};
        Matrix44 combined;
        Matrix44MultiplyEuler(&combined, &turn, current);
        float angles[3];
        MatrixToEuler(angles, &combined);
        m_rotation = {angles[0], angles[1], angles[2], m_rotation.w};
    }
    m_moveRotation = m_rotation;
}

void CVeskModulePositionTrans::ScaleVelocity(float factor) {
    m_linearVelocity = {m_linearVelocity.x * factor, m_linearVelocity.y * factor, m_linearVelocity.z * factor,
                        m_linearVelocity.w * factor};
}

void CVeskModulePositionTransCeil::Term() {
    // The ceiling height outlives Term.
    CVeskModulePositionTrans::Term();
}

// This module follows only the ceiling, so rotation, margin and vertical shift have no effect.
void CVeskModulePositionTransCeil::UpdateGroundHeight(const Vector4& point, const Vector4&, float, float) {
    m_ceilingHeight = GetActionStage().GetGroundHeightWithModels(point);
}

// --- the height record ---

namespace positionheight {

void UpdateGround(CVeskModulePositionBase& position, CVeskFuncPositionHeight& h, const Vector4& point,
                  const Vector4& rotation, float margin, float dy) {
    h.m_groundSampled = 1;
    const bool flat = UsesFlatGroundHeight(h.m_heightActorId);
    bool cacheOff = false;
    if (flat) {
        // Flat-ground actors ask anew each time. The request stays set, so the first ordinary
        // sample afterwards can't reuse an old one.
        h.m_refreshRequested = 1;
        cacheOff = true;
    } else {
        cacheOff = h.m_refreshRequested != 0;
        // A refresh request holds for one sample.
        h.m_refreshRequested = 0;
    }
    // Within 0.1 of the last query on both axes the stage isn't asked again and the height just
    // follows dy. The query point isn't moved then, so small steps add up: 0.08 reuses the sample,
    // and 0.05 more makes 0.13 and a new query.
    if (!cacheOff && std::fabs(point.x - h.m_lastQueryX) <= 0.1f && std::fabs(point.z - h.m_lastQueryZ) <= 0.1f) {
        h.m_groundHeight += dy;
        return;
    }
    const IActionStage& stage = GetActionStage();
    h.m_lastQueryX = point.x;
    h.m_lastQueryZ = point.z;
    // ClampToCeiling compares the two ceilings to tell whether the ceiling got lower.
    h.m_previousCeilingHeight = h.m_ceilingHeight;
    h.m_ceilingHeight = stage.GetGroundHeightWithModels(point);
    float y = point.y;
    // Keeps the start of the ground query from passing the ceiling: with a ceiling of 10, a margin
    // of 1 and y = 9.5, y becomes 9 and the query starts at 10.
    if (h.m_ceilingHeight < y + margin) y = h.m_ceilingHeight - margin;
    h.m_previousGroundHeight = h.m_groundHeight;
    if (flat) {
        h.m_groundHeight = std::min(y, PositionCommonRaw(284));
    } else {
        std::int32_t material = -1;
        h.m_groundHeight = stage.GetGroundHeight({point.x, y + margin, point.z, 1.0f}, &h.m_groundNormal, &material);
        h.m_groundMaterialId = static_cast<std::uint32_t>(material);
    }
    const Vector4& n = h.m_groundNormal;
    if (n.y >= 1.0f - kPositionEps && n.y <= 1.0f + kPositionEps) {
        h.m_slopeAngle = 0.0f;
        h.m_slopeDirection = 0.0f;
    } else {
        // Angle between the normal and straight up: a normal with y = 0.8 and a horizontal length
        // of 0.6 gives about 0.6435.
        h.m_slopeAngle = WrapAngle(kPositionHalfPi - std::atan2(n.y, std::sqrt(n.x * n.x + n.z * n.z)));
        h.m_slopeDirection = WrapAngle(std::atan2(n.x, n.z));
    }
    h.m_slopeAlongFacing = SlopeAlongFacing(n, rotation.y);
    (void)position;
}

// Estimates the height without asking the stage, and marks the record as not sampled.
void AdvanceGround(CVeskFuncPositionHeight& h, float yaw, float distance, float dy) {
    h.m_groundSampled = 0;
    if (AboutZero(distance)) {
        h.m_groundHeight += dy;
        return;
    }
    // Takes the normal of the last sample. With a climb whose tangent is 0.75, a move of 2 raises
    // a ground height of 10 to 11.5.
    h.m_slopeAlongFacing = SlopeAlongFacing(h.m_groundNormal, yaw);
    // Near a vertical slope tan grows without bound: the height keeps to its range.
    h.m_groundHeight = ClampHeight(h.m_groundHeight + std::tan(h.m_slopeAlongFacing) * distance + dy);
}

void RefreshGround(CVeskFuncPositionHeight& h, const Vector4& point) {
    const IActionStage& stage = GetActionStage();
    h.m_groundSampled = 1;
    h.m_lastQueryX = point.x;
    h.m_lastQueryZ = point.z;
    h.m_previousCeilingHeight = h.m_ceilingHeight;
    h.m_ceilingHeight = stage.GetGroundHeightWithModels(point);
    float value = stage.GetAreaCellValueInterpolated(point);
    // A cell value of 30000 or more isn't used as a height; the ground query answers instead. The
    // normal and the slope keep their last values.
    if (value >= 30000.0f) value = stage.GetGroundHeight(point, nullptr, nullptr);
    h.m_groundHeight = value;
}

void ClampToCeiling(CVeskModulePositionBase& position, CVeskFuncPositionHeight& h, float margin) {
    const float target = position.GetMoveTarget().y;
    const float ceiling = position.GetCeilingHeight();
    // Contact bit 1 tells whether the ceiling was touched, and is cleared as soon as there is
    // room.
    if (target + margin < ceiling) {
        position.m_contactFlags &= static_cast<std::uint8_t>(~2u);
        return;
    }
    Vector4& at = position.m_position;
    if (h.m_ceilingHeight < h.m_previousCeilingHeight) {
        // The ceiling came down onto the actor: it steps back to where it was, and the
        // move target keeps its offset from the position.
        const Vector4 before = position.m_position;
        at = {position.m_previousPosition.x, ClampHeight(at.y), position.m_previousPosition.z, 1.0f};
        position.AddMoveTarget({at.x - before.x, 0.0f, at.z - before.z, 0.0f});
        // Back at the earlier place the earlier ceiling applies again; keeping the lower one would
        // distort the next comparison.
        h.m_ceilingHeight = h.m_previousCeilingHeight;
        position.m_contactFlags |= 2u;
        return;
    }
    if (position.m_verticalSpeed > 0.0f) {
        // The rise ends: the speed becomes 0, held between words 13 and 12.
        position.m_verticalSpeed = std::min(PositionCommon(12), std::max(PositionCommon(13), 0.0f));
    }
    // A rising actor stops under the ceiling: the move target goes to ceiling - margin
    // and the position keeps its offset from it.
    const float offset = at.y - target;
    // With a ceiling of 10, a margin of 1, a target at 9.5 and a position at 9.2, the target goes
    // to 9 and the position to 8.7.
    position.SetMoveTargetHeight(ceiling - margin);
    at.y = ClampHeight(offset + position.GetMoveTarget().y);
    position.m_contactFlags |= 2u;
}

void CorrectGround(CVeskModulePositionBase& position, CVeskFuncPositionHeight& h) {
    const IActionStage& stage = GetActionStage();
    const Vector4 start = position.GetSweepStart();
    const Vector4 at = position.m_position;
    bool areaStep = false;
    // Applies to an actor that swept out of an area of kind 14 without status bit 39.
    if (stage.IsAreaKind14(start) && !stage.IsAreaKind14(at) && !HasStatusBit39(h.m_heightActorId)) {
        areaStep = true;
        // Ground at or above the actor outside the area acts as a wall: position and target go
        // back sideways to the sweep start.
        if (h.m_groundHeight >= at.y) {
            const Vector4 delta = {start.x - at.x, 0.0f, start.z - at.z, 0.0f};
            position.AddPosition(delta);
            position.AddMoveTarget(delta);
            h.m_groundHeight = h.m_previousGroundHeight;
            // The last sample belongs to the place just refused, so the next one must ask the
            // stage again.
            h.m_refreshRequested = 1;
        }
    }
    // A falling actor whose target has reached 0 or less is put on the ground together with its
    // target. This is left out after an area exit, even one that needed no step back.
    if (!areaStep && position.m_verticalSpeed < 0.0f && position.GetMoveTarget().y <= 0.0f) {
        position.SetMoveTargetHeight(position.GetGroundHeight(0));
        position.m_position.y = ClampHeight(position.GetGroundHeight(0));
    }
    // Comes last, so that the target isn't left under the ground whichever branch ran.
    position.LiftMoveTargetToGround();
}

} // namespace positionheight
