/*
 * Converts between directions and angles for actors and their shots, with yaw measured from +z
 * towards +x and upward pitch negative. The launch functions share one path: the angles become a
 * unit forward vector, that vector is turned or flattened, and DirectionToPitchYaw makes angles of
 * it again, with the roll set to zero. Angles are in radians, but launch tilts, turns and spreads
 * arrive in degrees. Vertical directions get their own branches, since they have no yaw and no
 * cross product with the up axis.
 */
#include "game/action/ActorAngles.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Math.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/math/VectorOperators.h"
#include "source/system/FrameStep.h"
#include "source/system/MathUtil.h"

namespace {

constexpr float kAnglesDegToRad = 0.017453292f;
constexpr float kAnglesQuarterPi = 0.7853982f;
constexpr float kAnglesThreeQuarterPi = 2.3561945f;

bool AnglesNearZero(float v) { return std::fabs(v) <= mathconst::kEpsilon; }

// Matches +1 only; a caller that accepts both directions passes the absolute value.
bool AnglesInUnitBand(float v) { return v >= mathconst::kOneMinusEpsilon && v <= mathconst::kOnePlusEpsilon; }

// A dot product of directions that are not renormalised can round past +-1, where
// acos answers NaN and every comparison with it fails.
float AnglesAcos(float cosine) { return std::acos(std::clamp(cosine, -1.0f, 1.0f)); }

Vector4 AnglesForward(const Vector4* angles) {
    Vector4 d{0.0f, 0.0f, 1.0f, 0.0f};
    Vector4RotateX(&d, &d, angles->x);
    Vector4RotateY(&d, &d, angles->y);
    Vector4RotateZ(&d, &d, angles->z);
    return d;
}

const Vector4 kAnglesUp{0.0f, 1.0f, 0.0f, 0.0f};

}  // namespace

// Shifts by one turn at most, so the result lies in (-pi, pi] only for inputs within three pi of
// zero: 3.5 becomes -2.783, but 20 becomes 13.717. Exactly -pi becomes +pi.
float WrapAngle(float angle) {
    if (angle > mathconst::kPi) return angle - mathconst::kTwoPi;
    if (angle <= -mathconst::kPi) return angle + mathconst::kTwoPi;
    return angle;
}

float YawTowards(const Vector4& from, const Vector4& to) { return WrapAngle(std::atan2(to.x - from.x, to.z - from.z)); }

// Expects a wrapped angle. 0 is within 45 degrees of ahead, 1 is 135 degrees or more away, 2 is
// the positive side and 3 the negative: 1.0 gives 2 and -1.0 gives 3.
std::int32_t ClassifyAngleQuadrant(float angle) {
    const float a = std::fabs(angle);
    if (a < kAnglesQuarterPi) return 0;
    if (a >= kAnglesThreeQuarterPi) return 1;
    return angle >= kAnglesQuarterPi ? 2 : 3;
}

// Returns the step to add, not the new angle, and takes the short way round: from 3.0 to -3.0 is
// +0.283, cut to 0.1 by a limit of 0.1. The limit must not be negative, as std::clamp needs
// ordered bounds.
float ClampAngleDelta(float from, float to, float limit) {
    const float d = WrapAngle(to - from);
    return std::clamp(d, -limit, limit);
}

// Drops whole turns and takes the sign from rate: a rate of 4 over a time of 2 is 8 radians, or
// 1.273 turns, which leaves 1.717.
float FractionalTurn(float rate, float time) {
    const float turns = std::fabs(rate * time) / mathconst::kTwoPi;
    const float fraction = turns - std::floor(turns);
    return rate > 0.0f ? fraction * mathconst::kTwoPi : fraction * -mathconst::kTwoPi;
}

// The polar angle is measured from straight up: 0 is up, pi / 2 level and pi straight down. The
// direction must have unit length for the test on y to hold.
void DirectionToPolarYaw(float* polar, float* yaw, const Vector4* direction) {
    const Vector4 d = *direction;
    if (AnglesInUnitBand(d.y)) {
        *polar = 0.0f;
        *yaw = 0.0f;
        return;
    }
    *polar = WrapAngle(mathconst::kHalfPi - std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)));
    *yaw = WrapAngle(std::atan2(d.x, d.z));
}

void HeadingDeviation(float* angle, const Vector4* direction, float yaw) {
    if (AnglesInUnitBand(direction->y)) {
        *angle = 0.0f;
        return;
    }
    float s, c;
    SinCos(yaw, &s, &c);
    *angle = WrapAngle(AnglesAcos(s * direction->x + c * direction->z) - mathconst::kHalfPi);
}

void DirectionToPitchYaw(Vector4* angles, const Vector4* direction) {
    const Vector4 d = *direction;
    if (AnglesNearZero(Vector3Length(&d))) {
        *angles = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    const float h = std::sqrt(d.x * d.x + d.z * d.z);
    if (AnglesNearZero(h)) {
        *angles = Vector4{-mathconst::kHalfPi, 0.0f, 0.0f, 0.0f};
        return;
    }
    float yaw;
    if (AnglesNearZero(d.z))
        yaw = d.x > 0.0f ? mathconst::kHalfPi : -mathconst::kHalfPi;
    else
        yaw = std::atan2(d.x, d.z);
    *angles = Vector4{-std::atan(d.y / h), yaw, 0.0f, 0.0f};
}

float ScaleByViewAngles(float value, float baseYaw, float pitch, float yaw) {
    // With no pitch, l below would be cos² + sin² = 1, so returning early matches the full
    // calculation.
    if (AnglesNearZero(pitch) || AnglesNearZero(value)) return value;
    const float d = WrapAngle(yaw - baseYaw);
    const float cp = std::cos(pitch), cd = std::cos(d), sd = std::sin(d);
    const float l = cp * cp * cd * cd + sd * sd;
    // Looking straight down the axis leaves no length to scale by.
    if (l == 0.0f) return value;
    if (std::fabs(d) <= mathconst::kHalfPi) return value / std::sqrt(l);
    return value * l;
}

bool AreDirectionsParallel(const Vector4* u, const Vector4* v) {
    const float lu = Vector3Length(u), lv = Vector3Length(v);
    if (AnglesNearZero(lu) || AnglesNearZero(lv)) return false;
    const float dot = (u->x * v->x + u->y * v->y + u->z * v->z) / (lu * lv);
    return AnglesInUnitBand(std::fabs(dot));
}

bool IsPointInCone(const Vector4* origin, const Vector4* point, const Vector4* rotation, float minDistance,
                   float maxDistance, float halfAngle) {
    const Vector4 forward = AnglesForward(rotation);
    const float dx = point->x - origin->x, dz = point->z - origin->z;
    const float h = std::sqrt(dx * dx + dz * dz);
    // Must come before the division by h. A point straight above or below the origin therefore
    // counts as inside even when minDistance is positive.
    if (AnglesNearZero(h)) return true;
    if (h < minDistance || h > maxDistance) return false;
    // Height plays no part. forward is not renormalised after y is dropped, so a rotation pitched
    // by 60 degrees measures 60 degrees even to a point straight ahead.
    const float a = AnglesAcos((forward.z * dz + forward.x * dx) / h);
    return std::fabs(a) <= halfAngle;
}

void TurnDirectionTowards(Vector4* out, const Vector4* current, const Vector4* target, float maxDegrees) {
    const float g = Vector3Length(current);
    if (AnglesNearZero(g)) {
        *out = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    const float targetLength = Vector3Length(target);
    // out is not written here, so it keeps what the caller had in it.
    if (AnglesNearZero(targetLength)) return;
    const Vector4 c = *current * (1.0f / g);
    Vector4 t = *target * (1.0f / targetLength);
    const float a = AnglesAcos(Dot3V(t, c));
    const float limit = maxDegrees * kAnglesDegToRad;
    if (a <= limit) {
        *out = t * g;
        return;
    }
    if (AnglesNearZero(std::fabs(a) - mathconst::kPi)) {
        // Opposite directions have no turning plane: lean the target aside so one exists.
        const float n = static_cast<float>(GetFrameStep()) * 0.1f;
        const Vector4 unitZ{0.0f, 0.0f, 1.0f, 0.0f};
        // A target along z has to lean in x, because adding to z would leave it on the same line.
        if (AreDirectionsParallel(&t, &unitZ))
            t.x += n;
        else
            t.z += n;
    }
    // c x t, so that a positive turn about it moves c towards t.
    Vector4 axis = Cross3V(c, t);
    if (AnglesNearZero(Vector3Length(&axis)))
        axis = kAnglesUp;
    else
        axis = Vector3NormalizeSafe(&axis);
    Vector4 turned;
    Vector4RotateAxis(&turned, &c, &axis, limit);
    *out = turned * g;
}

void PointOnAttackCircle(Vector4* out, const Vector4* centre, float yaw, std::int32_t side, float circleDegrees,
                         float radius) {
    float offset = 0.0f;
    // Any side other than 1 or 2 stays at the plain yaw.
    if (side == 1) offset = circleDegrees;
    if (side == 2) offset = -circleDegrees;
    PointOnCircleXZ(out, centre, WrapAngle(yaw + offset * kAnglesDegToRad), radius);
}

void RotateLaunchDirection(Vector4* out, std::int32_t tiltDegrees, std::int32_t turnDegrees, const Vector4* angles,
                           const float* actorYaw) {
    // Copied whole, so roll survives here, while the path below returns a roll of zero.
    if (tiltDegrees == 0 && turnDegrees == 0) {
        *out = *angles;
        return;
    }
    Vector4 d = AnglesForward(angles);
    if (turnDegrees != 0) Vector4RotateY(&d, &d, -static_cast<float>(turnDegrees) * kAnglesDegToRad);
    if (tiltDegrees != 0) {
        Vector4 axis{1.0f, 0.0f, 0.0f, 0.0f};
        // up x d vanishes for a vertical shot, so the tilt goes about the x axis instead, turned
        // to the actor's yaw when one is given.
        if (AreDirectionsParallel(&d, &kAnglesUp)) {
            if (actorYaw != nullptr) Vector4RotateY(&axis, &axis, *actorYaw);
        } else {
            const Vector4 side = Cross3V(kAnglesUp, d);
            axis = Vector3NormalizeSafe(&side);
        }
        // A positive turn about up x d moves d away from up, so the minus sign makes a positive
        // tilt raise the shot.
        Vector4RotateAxis(&d, &d, &axis, -static_cast<float>(tiltDegrees) * kAnglesDegToRad);
    }
    DirectionToPitchYaw(out, &d);
}

void SpreadLaunchDirection(Vector4* out, std::int32_t index, std::int32_t shotCount, std::int32_t spreadDegrees,
                           const Vector4* angles, const float* actorYaw) {
    if (shotCount <= 1) {
        *out = *angles;
        return;
    }
    const float step = static_cast<float>(spreadDegrees);
    // Centres the fan on the aim: three shots at 10 degrees get -10, 0 and 10, and four get -15,
    // -5, 5 and 15.
    const float spread =
        static_cast<float>(index) * step - static_cast<float>(shotCount - 1) * step * 0.5f;
    Vector4 d = AnglesForward(angles);
    Vector4 axis;
    if (AreDirectionsParallel(&d, &kAnglesUp)) {
        axis = Vector4{0.0f, 0.0f, 1.0f, 0.0f};
        if (actorYaw != nullptr) axis = Vector4{std::sin(*actorYaw), 0.0f, std::cos(*actorYaw), 0.0f};
    } else {
        // The part of up that is square to d, which needs d at unit length as AnglesForward gives
        // it. Turning about it fans the shots sideways, even when the aim is pitched.
        const Vector4 perpendicular = kAnglesUp - d * Dot3V(kAnglesUp, d);
        axis = Vector3NormalizeSafe(&perpendicular);
    }
    Vector4RotateAxis(&d, &d, &axis, spread * kAnglesDegToRad);
    DirectionToPitchYaw(out, &d);
}

void FlattenLaunchDirection(Vector4* out, std::uint32_t recordFlags, const Vector4* angles) {
    Vector4 d = AnglesForward(angles);
    // A vertical direction would have no length left once y is cleared, so its angles are kept.
    if ((recordFlags & 1u) == 0 || AreDirectionsParallel(&d, &kAnglesUp)) {
        *out = *angles;
        return;
    }
    d.y = 0.0f;
    DirectionToPitchYaw(out, &d);
}

// Composes the two rotations as matrices, because adding Euler angles axis by axis does not
// generally give the combined turn.
void TurnEulerAngles(float* out, const float* turn, const float* base) {
    Quaternion q;
    QuaternionFromEuler(&q, turn);
    Matrix44 turnMatrix;
    Matrix44FromQuaternion(&turnMatrix, &q);
    Matrix44 combined;
    Matrix44MultiplyEuler(&combined, &turnMatrix, base);
    MatrixToEuler(out, &combined);
}
