/*
 * Supplies the rotation arithmetic for pose blending, along with curve, ramp, clamping and matrix
 * helpers. Logarithm and exponential convert between unit quaternions and half-angle vectors; the
 * spline code averages neighbouring rotations in that form to get its control rotations, then
 * nests three slerps. The functions share no state and write their results through pointers or
 * return them.
 */
#include "engine/model/ik/RotationHelpers.h"

#include <cmath>

#include "engine/math/MathQuaternion.h"

namespace fzgl {

// Expects a unit quaternion and gives an angle from 0 up to a full turn. A vector part too short
// to define an axis yields the x axis with angle 0, also when w is -1.
void QuaternionToAxisAngle(const Quaternion* q, Vector4* axis, float* angle) {
    const float s = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z);
    if (s < 1e-14f) {
        *axis = Vector4{1.0f, 0.0f, 0.0f, 0.0f};
        *angle = 0.0f;
        return;
    }
    *axis = Vector4{q->x / s, q->y / s, q->z / s, 0.0f};
    // Rounding can push s just above 1, where asin has no result, hence the cap. asin alone covers
    // half angles up to a quarter turn, so a negative w selects the rest: s = 0.866 with w = -0.5
    // gives 60 degrees, then 120, and a final angle of 240.
    float a = std::asin(s < 1.0f ? s : 1.0f);
    if (q->w < 0.0f) a = mathconst::kPi - a;
    *angle = 2.0f * a;
}

Quaternion* QuaternionLog(const Quaternion* q, Quaternion* out) {
    const float s = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z);
    if (s < 1e-14f) {
        *out = Quaternion{0.0f, 0.0f, 0.0f, 0.0f};
        return out;
    }
    Vector4 axis;
    float angle;
    QuaternionToAxisAngle(q, &axis, &angle);
    // The logarithm of a unit quaternion is its axis times half the rotation angle. A 90 degree
    // turn about z gives (0, 0, 0.785, 0), which QuaternionExp turns back into the same rotation.
    const float h = 0.5f * angle;
    *out = Quaternion{axis.x * h, axis.y * h, axis.z * h, 0.0f};
    return out;
}

Quaternion* QuaternionExp(const Quaternion* v, Quaternion* out) {
    const float theta = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    // Below this length the division by theta is avoided and the identity returned.
    if (double(theta) < 1e-7) {
        *out = Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
        return out;
    }
    const float s = std::sin(theta) / theta;
    *out = Quaternion{v->x * s, v->y * s, v->z * s, std::cos(theta)};
    return out;
}

Quaternion* QuaternionSlerpArc(const Quaternion* q0, const Quaternion* q1, float t, Quaternion* out) {
    float d = q0->x * q1->x + q0->y * q1->y + q0->z * q1->z + q0->w * q1->w;
    // Rounding may carry the dot product past 1, which would make the square root's argument
    // negative. Its sign is kept on purpose: d = -0.5 gives theta = 120 degrees, a 240 degree
    // rotation, so the caller decides the arc through the sign of q1.
    d = d < -1.0f ? -1.0f : (d > 1.0f ? 1.0f : d);
    const float sine = std::sqrt(1.0f - d * d);
    // No arc between equal or opposite rotations: the start is the answer.
    if (!(sine > 0.0f)) {
        *out = *q0;
        return out;
    }
    const float theta = std::acos(d);
    const float a = std::sin((1.0f - t) * theta) / sine, b = std::sin(t * theta) / sine;
    *out = Quaternion{a * q0->x + b * q1->x, a * q0->y + b * q1->y, a * q0->z + b * q1->z, a * q0->w + b * q1->w};
    return out;
}

Quaternion* QuaternionSquadFromControls(const Quaternion* a, const Quaternion* sa, const Quaternion* sb,
                                        const Quaternion* b, float t, Quaternion* out) {
    Quaternion ab, s;
    QuaternionSlerp(&ab, a, b, t);
    QuaternionSlerp(&s, sa, sb, t);
    // The weight is 0 at both ends and peaks at 0.5 for t = 0.5, so the curve starts at a and ends
    // at b while the controls only bend the middle.
    return QuaternionSlerp(out, &ab, &s, 2.0f * t * (1.0f - t));
}

namespace {

// Expresses both neighbours relative to q, then moves q by minus a quarter of the sum of their
// logarithms. Neighbours at equal and opposite turns cancel, leaving the control at q.
// Neighbouring quaternions should have matching signs, since a negative relative w yields the
// logarithm of the longer turn.
Quaternion SquadControl(const Quaternion& prev, const Quaternion& q, const Quaternion& next) {
    Quaternion inv, ra, rb, la, lb, e, ex, s;
    QuaternionConjugate(&inv, &q);
    QuaternionMultiply(&ra, &inv, &prev);
    QuaternionMultiply(&rb, &inv, &next);
    QuaternionLog(&ra, &la);
    QuaternionLog(&rb, &lb);
    e = Quaternion{-0.25f * (la.x + lb.x), -0.25f * (la.y + lb.y), -0.25f * (la.z + lb.z), 0.0f};
    QuaternionExp(&e, &ex);
    QuaternionMultiply(&s, &q, &ex);
    return s;
}

}  // namespace

Quaternion* QuaternionSquad(const Quaternion* q0, const Quaternion* q1, const Quaternion* q2, const Quaternion* q3,
                            float t, Quaternion* out) {
    // The curve runs from q1 to q2; q0 and q3 only shape its ends. The next segment computes the
    // same control at q2, as it passes the same three rotations.
    const Quaternion s1 = SquadControl(*q0, *q1, *q2);
    const Quaternion s2 = SquadControl(*q1, *q2, *q3);
    return QuaternionSquadFromControls(q1, &s1, &s2, q2, t, out);
}

Quaternion* QuaternionConjugate(Quaternion* out, const Quaternion* q) {
    *out = Quaternion{-q->x, -q->y, -q->z, q->w};
    return out;
}

float QuaternionLength(const Quaternion* q) { return std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w); }

bool SetRotationNormalized(Transform* transform, const Quaternion* q) {
    const float len = QuaternionLength(q);
    // A near-zero quaternion has no usable direction, so the transform keeps its former rotation.
    // BlendPosesCommon relies on this to fall back to pose a.
    if (len < mathconst::kEpsilon) return false;
    transform->rotation = Quaternion{q->x / len, q->y / len, q->z / len, q->w / len};
    return true;
}

Vector4* CatmullRom(const Vector4* p0, const Vector4* p1, const Vector4* p2, const Vector4* p3, float t, Vector4* out) {
    const float t2 = t * t, t3 = t2 * t;
    // The four weights add up to 1. At t = 0 only p1 counts and at t = 1 only p2; at t = 0.5 they
    // are -0.0625, 0.5625, 0.5625 and -0.0625.
    const float c0 = -0.5f * t3 + t2 - 0.5f * t;
    const float c1 = 1.5f * t3 - 2.5f * t2 + 1.0f;
    const float c2 = -1.5f * t3 + 2.0f * t2 + 0.5f * t;
    const float c3 = 0.5f * t3 - 0.5f * t2;
    *out = Vector4{c0 * p0->x + c1 * p1->x + c2 * p2->x + c3 * p3->x, c0 * p0->y + c1 * p1->y + c2 * p2->y + c3 * p3->y,
                   c0 * p0->z + c1 * p1->z + c2 * p2->z + c3 * p3->z, c0 * p0->w + c1 * p1->w + c2 * p2->w + c3 * p3->w};
    return out;
}

float RampValue(const float* record, float x) {
    const float atLow = record[2], atHigh = record[3], low = record[4], high = record[5];
    if (x < low || std::isnan(x)) return atLow;
    if (x > high) return atHigh;
    // s is the share of atLow. With values 10 and 20 over the range 0 to 4, x = 1 gives s = 0.75
    // and a result of 12.5.
    const float s = (high - x) / (high - low);
    return (1.0f - s) * atHigh + s * atLow;
}

float AngularDistance(float a, float b) {
    // One fold suffices while the angles differ by at most a full turn: 3 and -3 are 6 apart,
    // which becomes about 0.28.
    float d = std::fabs(b - a);
    if (d > mathconst::kPi) d = mathconst::kTwoPi - d;
    return d;
}

bool IsUnitLength(const Vector4* v, float tolerance) {
    // The tolerance applies to the squared length, so a length of 1.01 already gives an error of
    // about 0.02.
    const float e = v->x * v->x + v->y * v->y + v->z * v->z - 1.0f;
    return -tolerance < e && e < tolerance;
}

void ClampLength2(float* x, float* y, float max) {
    const float len = std::sqrt(*x * *x + *y * *y);
    // With max not negative, len is above zero here and the division is defined. (6, 8) limited to
    // 5 becomes (3, 4).
    if (len > max) {
        const float s = max / len;
        *x *= s;
        *y *= s;
    }
}

void ClampLength3(float* x, float* y, float* z, float max) {
    const float len = std::sqrt(*x * *x + *y * *y + *z * *z);
    if (len > max) {
        const float s = max / len;
        *x *= s;
        *y *= s;
        *z *= s;
    }
}

void ClampAbs(float* x, float max) {
    if (std::fabs(*x) > max) *x = std::copysign(max, *x);
}

Matrix44* AffineInverse(Matrix44* out, const Matrix44* m) {
    // Working from a copy lets out and m be the same matrix.
    const Matrix44 in = *m;
    float inv2[3];
    for (int i = 0; i < 3; ++i) {
        const float* r = in.m[i];
        // For perpendicular rows, the inverse is the transpose with each row divided by its
        // squared length. A row (2, 0, 0) gives 0.25 and thus an entry of 0.5. Rows must be
        // perpendicular and not zero.
        inv2[i] = 1.0f / (r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    }
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) out->m[k][i] = in.m[i][k] * inv2[i];
        out->m[i][3] = 0.0f;
    }
    const float* t = in.m[3];
    for (int i = 0; i < 3; ++i) {
        const float* r = in.m[i];
        // The translation sits in the last row and is carried back through the inverted axes: 6
        // along that doubled axis becomes -3.
        out->m[3][i] = -(t[0] * r[0] + t[1] * r[1] + t[2] * r[2]) * inv2[i];
    }
    out->m[3][3] = 1.0f;
    return out;
}

Vector4* TransformDirection(const Matrix44* m, Vector4* out, const Vector4* v) {
    const Vector4 t = *v;
    // Treats v as a row vector and leaves out the translation row, so only rotation and scale act;
    // w passes through unchanged.
    const float(*r)[4] = m->m;
    *out = Vector4{t.x * r[0][0] + t.y * r[1][0] + t.z * r[2][0], t.x * r[0][1] + t.y * r[1][1] + t.z * r[2][1],
                   t.x * r[0][2] + t.y * r[1][2] + t.z * r[2][2], t.w};
    return out;
}

}  // namespace fzgl
