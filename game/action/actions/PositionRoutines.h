#pragma once
// Small operations on a position module that actions share: the yaw kept within
// (-pi, pi] by one correction, the second turn record, the timers of turns and timed
// moves, and the world's bounds.
#include <cstdint>

struct Vector4;
class CVeskModulePositionBase;

// angle - 2 pi above pi, angle + 2 pi at or below -pi, else the angle: inputs within
// (-3 pi, 3 pi] end within (-pi, pi].
void SetYawAngle(CVeskModulePositionBase* position, float angle);
void AddYawAngle(CVeskModulePositionBase* position, float delta);
// The yaw turn: the rate (its time left) and the corrected angle.
void SetTurnTarget(CVeskModulePositionBase* position, float angle, float rate);
// Either turn or the timed move still has time left.
bool IsTurnOrMoveActive(const CVeskModulePositionBase* position);
// The timed move has time left and a vector other than (0, 0, 0); a NaN lane counts
// as non-zero.
bool IsTimedMoveActive(const CVeskModulePositionBase* position);
// The unset point (0, 0, 0, w) with a number w is outside; otherwise 0 <= x < 64000,
// 0 <= z < 64000 and y >= 0.
bool IsInsideWorldBounds(const Vector4& point);
// The distance kept within [0, 30000].
void SetClampedDistance(float* field, float distance);
