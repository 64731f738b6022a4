/*
 * Finds the ground under a point and places matrices on it. QueryGround gathers terrain, ray and
 * water answers and ChooseGround merges them. SnapToGround and GroundAlignMatrix query once and
 * pass the answer, or null when none could be had, to their With variants, which do the matrix
 * work without touching the stage.
 */
#include "game/effect/GroundPlacement.h"

#include "engine/math/MathMatrix.h"
#include "engine/math/MathRowRotations.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/stage/StageQueries.h"

#include <cmath>

namespace Effect {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kMaxPitch = 0.5235988f;

} // namespace

// One turn is enough for inputs above -3 pi and up to 3 pi; anything further out stays out of
// range. 4.0 becomes about -2.283.
float WrapAngle(float angle) {
    if (angle > kPi) return angle - 2.0f * kPi;
    if (angle <= -kPi) return angle + 2.0f * kPi;
    return angle;
}

// Terrain wins a tie. With terrain 2, ray 3 and water 5 the height is 5 and the normal is the
// ray's.
SGroundAnswer ChooseGround(const SGroundSources& s) {
    SGroundAnswer out;
    out.height = s.ray <= s.terrain ? s.terrain : s.ray;
    out.normal = s.ray <= s.terrain ? s.terrainNormal : s.rayNormal;
    // Water above the ground lifts the height; the slope stays the ground's.
    if (s.water && s.waterHeight > out.height) out.height = s.waterHeight;
    return out;
}

bool QueryGround(const Vector4& position, SGroundAnswer* out) {
    // Leaves *out untouched, so callers must test the result before reading it.
    if (IsBattleCollisionUpdating()) return false;
    SGroundSources s{0.0f, {0, 1, 0, 0}, 0.0f, {0, 1, 0, 0}, false, 0.0f};
    s.terrain = GetTerrainHeightAndNormal(&s.terrainNormal, position);
    s.ray = CastGroundRay(position, &s.rayNormal, nullptr, true);
    s.water = GetWaterSurfaceHeight(position, &s.waterHeight);
    *out = ChooseGround(s);
    return true;
}

Matrix44* SnapToGround(Matrix44* w, Vector4 position, const Matrix44& scale, bool align) {
    SGroundAnswer ground;
    return SnapToGroundWith(QueryGround(position, &ground) ? &ground : nullptr, w, position, scale, align);
}

Matrix44* GroundAlignMatrix(Matrix44* out, const Matrix44& in) {
    SGroundAnswer ground;
    const bool made = QueryGround(Vector4{in.m[3][0], in.m[3][1], in.m[3][2], in.m[3][3]}, &ground);
    return GroundAlignMatrixWith(made ? &ground : nullptr, out, in);
}

Matrix44* SnapToGroundWith(const SGroundAnswer* answer, Matrix44* w, Vector4 position, const Matrix44& scale, bool align) {
    float pitch = 0.0f, yaw = 0.0f;
    if (answer != nullptr) {
        const SGroundAnswer& ground = *answer;
        const Vector4& n = ground.normal;
        // For a unit normal 0.996 is a tilt of about 5 degrees; flatter ground counts as level and
        // leaves pitch and yaw at zero.
        if (align && n.y < 0.996f) {
            // The tilt is a right angle less the normal's elevation. A normal of (0, 0.8, 0.6)
            // gives about 0.644, which the clamp below cuts to 0.5236, with yaw 0.
            pitch = WrapAngle(kPi / 2.0f - std::atan2(n.y, std::sqrt(n.z * n.z + n.x * n.x)));
            yaw = WrapAngle(std::atan2(n.x, n.z));
            pitch = pitch < -kMaxPitch ? -kMaxPitch : pitch > kMaxPitch ? kMaxPitch : pitch;
        }
        position.y = ground.height;
    }
    // Only the translation row is written and scale is not read, so the caller's other three rows
    // must already be filled.
    if (!align) {
        w->m[3][0] = position.x, w->m[3][1] = position.y, w->m[3][2] = position.z, w->m[3][3] = position.w;
        return w;
    }
    // Built apart from w, so w and scale may be the same matrix.
    Matrix44 turned;
    Matrix44PostRotateXY(&turned, &scale, pitch, yaw);
    turned.m[3][0] = position.x, turned.m[3][1] = position.y, turned.m[3][2] = position.z;
    *w = turned;
    return w;
}

Matrix44* GroundAlignMatrixWith(const SGroundAnswer* answer, Matrix44* out, const Matrix44& in) {
    const Vector4 p{in.m[3][0], in.m[3][1], in.m[3][2], in.m[3][3]};
    if (answer == nullptr) {
        *out = in;
        return out;
    }
    const SGroundAnswer& ground = *answer;
    const Vector4& n = ground.normal;
    const Vector4 f{in.m[2][0], in.m[2][1], in.m[2][2], in.m[2][3]};
    const float d = n.x * f.x + n.y * f.y + n.z * f.z;
    // For unit vectors this is forward within about 0.3 degrees of the normal. Its projection
    // would be almost zero and give no direction, so the old orientation stays.
    if (d >= 0.99998808f || d <= -0.99998808f) {
        *out = in;
    } else {
        // Takes the normal's share out of forward: f (0, 0, 1) and n (0, 0.8, 0.6) give d 0.6 and
        // flat (0, -0.48, 0.64), at right angles to n.
        const Vector4 flat{f.x - n.x * d, f.y - n.y * d, f.z - n.z * d, f.w};
        Matrix44FromDirection(out, flat, n, p);
    }
    // Needed after both branches, since each has carried over the input's old height.
    out->m[3][1] = ground.height;
    return out;
}

} // namespace Effect
