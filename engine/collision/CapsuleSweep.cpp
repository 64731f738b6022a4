/*
 * Finds when a capsule moving in a straight line reaches a triangle, and the contact normal there.
 * A sweep record filled once can be tested against many triangles, because the advance moves its
 * own copy of the capsule. Each round asks the pair queries for the closest points, then moves the
 * copy. On failure only the time is written.
 */
#include "engine/collision/CapsuleSweep.h"

#include <cmath>

#include "engine/collision/Geometry.h"
#include "engine/collision/PairQueries.h"
#include "engine/collision/ShapeOps.h"

namespace fzgl {

namespace {

// From the capsule's surface point toward its core; a point on the core itself (a
// capsule of radius 0) has no such direction and takes the triangle's normal.
Vector4 CapsuleSweepContactNormal(const S_CAPSULE& capsule, const Vector4& capsulePoint, const S_TRIANGLE& triangle) {
    S_SEGMENT core;
    GetCapsuleSegment(capsule, &core);
    Vector4 x;
    GetSegmentPointClamped(core, &x, GetSegmentParameter(core, capsulePoint));
    const Vector4 d = WithW(x - capsulePoint, 0.0f);
    const float length = Length3(d);
    // Negated so that a NaN length also takes the plane normal.
    if (!(length > COLLISION_FINE_EPSILON)) return WithW(triangle.plane.nd, 0.0f);
    return Vector4{d.x / length, d.y / length, d.z / length, 0.0f};
}

}  // namespace

void InitCapsuleSweep(S_CAPSULE_SWEEP* sweep, const S_CAPSULE& capsule, const Vector4& motion) {
    sweep->capsule = capsule;
    sweep->motion = motion;
    S_AABB start, end;
    GetCapsuleAabb(capsule, &start);
    S_CAPSULE moved = capsule;
    moved.centre = capsule.centre + motion;
    GetCapsuleAabb(moved, &end);
    // The motion is straight and without rotation, so the union of the two end boxes covers the
    // whole path.
    sweep->sweptBox.maximum = Vector4{std::fmax(start.maximum.x, end.maximum.x), std::fmax(start.maximum.y, end.maximum.y),
                                      std::fmax(start.maximum.z, end.maximum.z), 0.0f};
    sweep->sweptBox.minimum = Vector4{std::fmin(start.minimum.x, end.minimum.x), std::fmin(start.minimum.y, end.minimum.y),
                                      std::fmin(start.minimum.z, end.minimum.z), 0.0f};
    sweep->iterationLimit = 5;
}

bool AdvanceCapsuleTowardTriangle(const S_CAPSULE& capsule, const Vector4& motion, const S_TRIANGLE& triangle,
                                  uint32_t limit, float touchDistance, bool limitIsContact, float* t,
                                  Vector4* normal) {
    const float motionLength = Length3(motion);
    // A motion of length 10 must close at 0.4 or more; the added epsilon turns away a zero motion.
    const float slowest = 0.04f * motionLength + COLLISION_EPSILON;
    S_CAPSULE at = capsule;
    float time = 0.0f;
    uint32_t steps = 0;
    Vector4 a{}, b{};
    for (;;) {
        // Overlapping shapes have no closest points, so the penetration query supplies the capsule
        // point for the normal. Time stays as reached: 0 when they overlap at the start.
        if (!ClosestPointsCapsuleTriangle(&a, &b, at, triangle)) {
            Vector4 n;
            PenetrationCapsuleTriangle(&a, &b, at, triangle, &n);
            break;
        }
        const Vector4 gap = WithW(b - a, 0.0f);
        const float d = Length3(gap);
        if (d < touchDistance) break;
        const float speed = Dot3V(motion, gap) / d;
        // A NaN speed or time (a non-finite motion) fails these tests too.
        if (!(speed >= slowest)) {
            *t = 1.0f;
            return false;
        }
        // A gap of 2 straight along a motion of length 10 closes at speed 10 and adds 0.2.
        time += d / speed;
        if (!(time <= 1.0f)) {
            *t = 1.0f;
            return false;
        }
        ++steps;
        // Placed from the starting capsule by the total time, so rounding does not build up over
        // the steps.
        at.centre = capsule.centre + motion * time;
        if (steps >= limit) {
            if (!limitIsContact) {
                *t = 1.0f;
                return false;
            }
            break;
        }
    }
    *t = time;
    *normal = CapsuleSweepContactNormal(at, a, triangle);
    return true;
}

bool AdvanceCapsuleToTriangle(const S_CAPSULE_SWEEP& sweep, float* t, Vector4* normal, const S_TRIANGLE& triangle) {
    return AdvanceCapsuleTowardTriangle(sweep.capsule, sweep.motion, triangle, sweep.iterationLimit,
                                        sweep.capsule.radius * COLLISION_EPSILON, true, t, normal);
}

}  // namespace fzgl
