/*
 * Drives one STargetTransition per moving target through its states. A start call fills the
 * record, then each step call advances a clock by timeStep and writes one output value. Positions
 * and rotations share the state logic in StepTargetTransition and differ only in the two callables
 * they pass, one for travel and one for blending. Rotations keep their quaternions in the Vector4
 * fields. InitTargetTransition has to come before the first start, because starting does not set
 * timeStep.
 */
#include "game/action/TargetTransition.h"

#include "engine/math/Math.h"

void InitTargetTransition(STargetTransition* transition, float timeStep) {
    transition->timeStep = timeStep;
    transition->state = 2;
    transition->curveSpan = 0.4f;
    transition->curveWidth = 0.08f;
}

void ResetTargetTransition(STargetTransition* transition) {
    // State 2 makes the next step output the target itself; the origin, speeds and curve settings
    // stay as they were.
    transition->state = 2;
    transition->elapsed = 0.0f;
}

namespace {

void StartTargetTransition(STargetTransition* t, const Vector4& origin, float speed, const Vector4& direction,
                           float distance, float blendDuration) {
    t->direction = direction;
    t->origin = origin;
    t->initialSpeed = speed;
    t->elapsed = 0.0f;
    t->blendDuration = blendDuration;
    if (distance <= 0.0f || speed <= 0.0f) {
        // No travel to decelerate over: a = u^2 / 2d and T = u / a would divide by zero.
        t->deceleration = 0.0f;
        t->stopTime = 0.0f;
        t->state = 1;
        t->blendTime = 0.0f;
        t->blendStart = origin;
        return;
    }
    t->state = 0;
    // Speed 2 over distance 4 gives a deceleration of 4 * 0.5 / 4 = 0.5 and a stop time of 2 / 0.5
    // = 4. At time 4 the travel is (2 - 0.25 * 4) * 4 = 4, the whole distance.
    t->deceleration = speed * speed * 0.5f / distance;
    t->stopTime = speed / t->deceleration;
}

// The travelled distance after the elapsed time.
float TransitionTravel(const STargetTransition& t) {
    return (t.initialSpeed - t.deceleration * 0.5f * t.elapsed) * t.elapsed;
}

} // namespace

void StartPositionTransition(STargetTransition* transition, const Vector4& origin, float speed,
                             const Vector4& direction, float distance, float blendDuration) {
    StartTargetTransition(transition, origin, speed, direction, distance, blendDuration);
}

void StartRotationTransition(STargetTransition* transition, const Quaternion& origin, float speed,
                             const Vector4& axis, float angle, float blendDuration) {
    StartTargetTransition(transition, {origin.x, origin.y, origin.z, origin.w}, speed, axis, angle, blendDuration);
}

float BlendWeight(const STargetTransition& t) {
    if (t.blendDuration <= 0.0f) return 1.0f;
    float r = t.blendTime / t.blendDuration;
    r = r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
    // The curve is sampled from slightly below its centre at 0 to well above it. With a span of
    // 0.4 that is -0.02 to 0.16, so halfway through the blend x is 0.07.
    const float lo = t.curveSpan * -0.05f;
    const float hi = t.curveSpan * 0.4f;
    const float x = lo + r * (hi - lo);
    const float whole = GaussianIntervalProbability(lo, hi, 0.0f, t.curveWidth);
    // Written as a negated test so that a NaN also ends here, before the division.
    if (!(whole > 0.0f)) return 1.0f;
    const float w = GaussianIntervalProbability(lo, x, 0.0f, t.curveWidth) / whole;
    return w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w);
}

namespace {

Vector4 TransitionVector(const Vector4& v) { return v; }
Vector4 TransitionVector(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }

// The three states shared by both kinds: the travel, the blend by the S-curve's
// weight, then the target.
template <class Value, class Travel, class Blend>
bool StepTargetTransition(STargetTransition* t, const Value& target, Value* out, Travel travel, Blend blend) {
    if (t->state == 0) {
        t->elapsed += t->timeStep;
        *out = travel(TransitionTravel(*t));
        // The comparison is strict, so a step landing exactly on stopTime still counts as travel.
        // The target is not read until the blend begins.
        if (t->elapsed > t->stopTime) {
            t->state = 1;
            t->blendTime = 0.0f;
            // The blend starts from the value just written, so there is no jump between the two
            // states.
            t->blendStart = TransitionVector(*out);
        }
    } else if (t->state == 1) {
        t->blendTime += t->timeStep;
        *out = blend(BlendWeight(*t));
        // The step that passes the duration has weight 1 and already writes the target, yet still
        // returns true; false comes one step later.
        if (t->blendTime > t->blendDuration) t->state = 2;
    } else {
        *out = target;
        t->stepped = 0;
        return false;
    }
    t->stepped = 1;
    return true;
}

} // namespace

bool StepPosition(STargetTransition* t, const Vector4& target, Vector4* out) {
    return StepTargetTransition(
        t, target, out,
        [t](float s) {
            return Vector4{t->origin.x + t->direction.x * s, t->origin.y + t->direction.y * s,
                           t->origin.z + t->direction.z * s, t->origin.w + t->direction.w * s};
        },
        [t, &target](float w) {
            const float v = 1.0f - w;
            return Vector4{w * target.x + v * t->blendStart.x, w * target.y + v * t->blendStart.y,
                           w * target.z + v * t->blendStart.z, w * target.w + v * t->blendStart.w};
        });
}

bool StepRotation(STargetTransition* t, const Quaternion& target, Quaternion* out) {
    return StepTargetTransition(
        t, target, out,
        [t](float s) {
            float sine = 0.0f;
            float cosine = 0.0f;
            // The travel is an angle in radians, halved because a quaternion holds the sine and
            // cosine of half its rotation. An angle of 0 gives the identity, which leaves the
            // origin unchanged.
            SinCos(s * 0.5f, &sine, &cosine);
            const Quaternion q{t->direction.x * sine, t->direction.y * sine, t->direction.z * sine, cosine};
            const Quaternion origin{t->origin.x, t->origin.y, t->origin.z, t->origin.w};
            Quaternion r;
            QuaternionMultiply(&r, &q, &origin);
            return r;
        },
        [t, &target](float w) {
            const Quaternion start{t->blendStart.x, t->blendStart.y, t->blendStart.z, t->blendStart.w};
            Quaternion r;
            QuaternionSlerp(&r, &start, &target, w);
            return r;
        });
}
