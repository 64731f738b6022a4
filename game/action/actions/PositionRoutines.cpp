/*
 * Passes yaw writes and turn targets through WrapAngle before they reach the position module, and
 * answers from the module's timers whether a turn or move is running.
 */
#include "game/action/actions/PositionRoutines.h"

#include "game/action/ActorAngles.h"
#include "game/action/actions/ModuleBases.h"

#include <cmath>

void SetYawAngle(CVeskModulePositionBase* position, float angle) { position->m_rotation.y = WrapAngle(angle); }

void AddYawAngle(CVeskModulePositionBase* position, float delta) {
    SetYawAngle(position, position->m_rotation.y + delta);
}

void SetTurnTarget(CVeskModulePositionBase* position, float angle, float rate) {
    // StartTimedTurn takes the rate first and the angle second, the reverse of this function's
    // parameters.
    position->StartTimedTurn(rate, WrapAngle(angle));
}

bool IsTurnOrMoveActive(const CVeskModulePositionBase* position) {
    return position->m_pitchTurn.remaining > 0.0f || position->m_yawTurn.remaining > 0.0f ||
           position->m_moveToTime > 0.0f;
}

bool IsTimedMoveActive(const CVeskModulePositionBase* position) {
    const Vector4& v = position->m_moveToTarget;
    return position->m_moveToTime > 0.0f && !(v.x == 0.0f && v.y == 0.0f && v.z == 0.0f);
}

bool IsInsideWorldBounds(const Vector4& point) {
    // The origin would pass the range test below, so it is refused here first; with a NaN w it
    // goes on and counts as inside.
    if (point.x == 0.0f && point.y == 0.0f && point.z == 0.0f && !std::isnan(point.w)) return false;
    return point.x >= 0.0f && point.x < 64000.0f && point.z >= 0.0f && point.z < 64000.0f && point.y >= 0.0f;
}

void SetClampedDistance(float* field, float distance) {
    *field = distance < 0.0f ? 0.0f : (distance > 30000.0f ? 30000.0f : distance);
}
