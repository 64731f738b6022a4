#pragma once
// Angle and direction geometry shared by actions, spawns, position modules and the
// damage collision. Angles are radians wrapped once into (-pi, pi]; headings are
// atan2(dx, dz), so heading 0 points along +z. Launch angles are Euler (x pitch,
// y yaw, z roll, w 0) applied to (0, 0, 1) in the order X, Y, Z.
#include <cstdint>

struct Vector4;

// One correction only: an angle more than one turn out stays out.
float WrapAngle(float angle);
// The heading from one point to another, wrapped once: 0 along +z, pi/2 along +x.
float YawTowards(const Vector4& from, const Vector4& to);
// 0 front, 1 back, 2 the positive side, 3 the negative side.
std::int32_t ClassifyAngleQuadrant(float angle);
float ClampAngleDelta(float from, float to, float limit);
// The spin angle of rate x time, less whole turns, signed by the rate.
float FractionalTurn(float rate, float time);

void DirectionToPolarYaw(float* polar, float* yaw, const Vector4* direction);
void HeadingDeviation(float* angle, const Vector4* direction, float yaw);
// (pitch, yaw, 0, 0); straight up and straight down both give pitch -pi/2.
void DirectionToPitchYaw(Vector4* angles, const Vector4* direction);
// The Euler angles of the rotation of turn (x, y, z) applied to the rotation of base.
void TurnEulerAngles(float* out, const float* turn, const float* base);
float ScaleByViewAngles(float value, float baseYaw, float pitch, float yaw);
// Parallel or opposite; false when either has no length.
bool AreDirectionsParallel(const Vector4* u, const Vector4* v);

// The horizontal cone of the facing given by the Euler rotation. A point straight
// above or below the origin is inside whatever the distances.
bool IsPointInCone(const Vector4* origin, const Vector4* point, const Vector4* rotation, float minDistance,
                   float maxDistance, float halfAngle);
// current turned towards target by at most maxDegrees, keeping current's length.
// out is left as it was when target has no length.
void TurnDirectionTowards(Vector4* out, const Vector4* current, const Vector4* target, float maxDegrees);

// The point on the attack circle around centre: side 1 turns the yaw by
// circleDegrees, side 2 by its negation, any other side not at all.
void PointOnAttackCircle(Vector4* out, const Vector4* centre, float yaw, std::int32_t side, float circleDegrees,
                         float radius);

// Launch-direction rules of an attack record. actorYaw is the launching actor's yaw,
// or null without an actor; it only matters for a vertical direction.
void RotateLaunchDirection(Vector4* out, std::int32_t tiltDegrees, std::int32_t turnDegrees, const Vector4* angles,
                           const float* actorYaw);
void SpreadLaunchDirection(Vector4* out, std::int32_t index, std::int32_t shotCount, std::int32_t spreadDegrees,
                           const Vector4* angles, const float* actorYaw);
// Bit 0 of the record's flag word keeps the launch level.
void FlattenLaunchDirection(Vector4* out, std::uint32_t recordFlags, const Vector4* angles);
