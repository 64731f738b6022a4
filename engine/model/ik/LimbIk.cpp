/*
 * Solves a leg, or a longer chain of hinge joints, so that its end reaches a target, and tilts the
 * foot to the ground. LimbIkSetup records each joint's hinge axis, reference direction and offset
 * to the next joint in bone-local form, from the pose as it stands at that moment. SolveLeg turns
 * a toe target into an ankle target and calls SolveChain, which works on copies of the world
 * transforms: AimChain turns the bending plane, then SolveTwoBone handles three joints and
 * SolveChainCcd other counts. The result is blended with the animated rotations by weight, and
 * positions are rebuilt from the recorded offsets.
 */
#include "engine/model/ik/LimbIk.h"

#include <cmath>
#include <limits>

#include "engine/math/MathQuaternion.h"
#include "engine/math/MathScalar.h"
#include "engine/model/ik/FbIkTreeInternal.h"
#include "engine/model/ik/Pose.h"
#include "engine/model/ik/PoseHelpers.h"
#include "engine/model/ik/RotationHelpers.h"

namespace fzgl {

namespace {

constexpr Quaternion kLimbIdentity{0, 0, 0, 1};

// The axis must be of unit length, or the quaternion is not: half a turn about (0, 0, 1) gives (0,
// 0, 1, 0).
Quaternion LimbAxisAngle(const Vector4& axis, float angle) {
    float s, c;
    SinCos(angle * 0.5f, &s, &c);
    return Quaternion{axis.x * s, axis.y * s, axis.z * s, c};
}

Quaternion LimbNormalized(const Quaternion& q) {
    const float len = QuaternionLength(&q);
    if (len < mathconst::kEpsilon) return q;
    return Quaternion{q.x / len, q.y / len, q.z / len, q.w / len};
}

Quaternion LimbSlerp(const Quaternion& a, const Quaternion& b, float t) {
    Quaternion out;
    QuaternionSlerp(&out, &a, &b, t);
    return LimbNormalized(out);
}

// Rounding can push the dot product of two unit vectors just past 1, where acos yields NaN.
float LimbClampUnit(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

// A vector of near-zero components stands for "not given"; the pole and the forward axis are
// tested this way.
bool LimbIsNone(const Vector4& v) {
    return std::fabs(v.x) <= mathconst::kEpsilon100 && std::fabs(v.y) <= mathconst::kEpsilon100 &&
           std::fabs(v.z) <= mathconst::kEpsilon100;
}

// On false the vector is left as it was.
bool LimbNormalize(Vector4* v) {
    const float len = FbIkLength3(*v);
    if (len < mathconst::kEpsilon) return false;
    *v = FbIkScale(*v, 1.0f / len);
    return true;
}

}  // namespace

// Brings an angle into -pi to pi, both ends included: 1.5 pi becomes -0.5 pi. Infinity must leave
// early, as subtracting turns from it would loop without end.
float WrapAngle(float angle) {
    if (!std::isfinite(angle)) return angle;
    // Far-off angles come back in one step rather than thousands of turns.
    if (std::fabs(angle) > 64.0f * mathconst::kPi) angle = std::remainder(angle, mathconst::kTwoPi);
    while (angle < -mathconst::kPi) angle += mathconst::kTwoPi;
    while (angle > mathconst::kPi) angle -= mathconst::kTwoPi;
    return angle;
}

// Returns true when the angle was replaced by a limit. With low above high the range runs through
// pi: for low 3 and high -3, 3.1 is inside and 0 is not. With low <= high an angle exactly on low
// also reports true, and equal distances pick high.
bool ClampAngleToRange(float* angle, float low, float high) {
    const float x = *angle;
    const bool inside = low <= high ? (low < x && x <= high) : (x <= high || x >= low);
    if (inside) return false;
    const float toLow = AngularDistance(x, low);
    const float toHigh = AngularDistance(x, high);
    *angle = toHigh <= toLow ? high : low;
    return true;
}

// Divides x by y in place, scaling by the larger part of y so that its square is not formed and
// cannot overflow. (3 + 4i) / (1 + 2i): r = 0.5, den = 2.5, giving 2.2 - 0.4i. A zero or NaN
// divisor yields NaN in both parts.
void ComplexDivide(float* x, const float* y) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    if (std::isnan(y[0]) || std::isnan(y[1])) {
        x[0] = x[1] = nan;
        return;
    }
    float re, im;
    if (std::fabs(y[1]) < std::fabs(y[0])) {
        const float r = y[1] / y[0];
        const float den = y[0] + r * y[1];
        if (den == 0.0f || std::isnan(den)) {
            x[0] = x[1] = nan;
            return;
        }
        re = (x[0] + x[1] * r) / den;
        im = (x[1] - x[0] * r) / den;
    } else {
        if (y[1] == 0.0f) {
            x[0] = x[1] = nan;
            return;
        }
        const float r = y[0] / y[1];
        const float den = y[1] + r * y[0];
        if (den == 0.0f || std::isnan(den)) {
            x[0] = x[1] = nan;
            return;
        }
        re = (x[0] * r + x[1]) / den;
        im = (x[1] * r - x[0]) / den;
    }
    x[0] = re;
    x[1] = im;
}

// Finds the turn about axis that carries c's projection in the plane of a and b onto d's. The axis
// has to be a cross b for the sign to hold. On false, out is not written, so the caller's preset
// value stands.
bool PlanarRotation(const Vector4& a, const Vector4& b, const Vector4& axis, const Vector4& c, const Vector4& d,
                    Quaternion* out) {
    float z1[2] = {FbIkDot3(c, a), FbIkDot3(c, b)};
    const float z2[2] = {FbIkDot3(d, a), FbIkDot3(d, b)};
    const float l1 = std::sqrt(z1[0] * z1[0] + z1[1] * z1[1]);
    const float l2 = std::sqrt(z2[0] * z2[0] + z2[1] * z2[1]);
    if (l1 < mathconst::kEpsilon || l2 < mathconst::kEpsilon) return false;
    // This is the sine of the angle between the projections, so opposite directions return false
    // just as aligned ones do.
    const float cross = (z1[0] * z2[1] - z1[1] * z2[0]) / (l1 * l2);
    if (std::fabs(cross) < mathconst::kEpsilon) return false;
    float z[2] = {z2[0], z2[1]};
    // The quotient of two complex numbers has the difference of their angles: c along a is (1, 0),
    // d along b is (0, 1), the quotient is (0, 1) and the turn a quarter.
    ComplexDivide(z, z1);
    *out = LimbAxisAngle(axis, std::atan2(z[1], z[0]));
    return true;
}

// Stores the joint's geometry relative to bones, so the solvers can recover world directions by
// rotating with the current pose. n must be of unit length, since it is projected out without
// normalizing.
void ComputeChainJointFrame(FbIkChainJoint* record, CPose* pose, const Vector4& n, bool isFirst, int32_t bone,
                            int32_t parent, int32_t next) {
    const Transform w = *pose->GetWorldTransform(uint32_t(bone));
    const Vector4 parentPosition = parent >= 0 ? pose->GetWorldTransform(uint32_t(parent))->position : Vector4{0, 0, 0, 0};
    // The reference direction lives in the parent's frame, but in the joint's own for the first
    // joint. HingeStep makes the same choice by isFirst, and the two must agree.
    const Quaternion frame = isFirst || parent < 0 ? w.rotation : pose->GetWorldTransform(uint32_t(parent))->rotation;
    const Vector4 d = FbIkSub(w.position, parentPosition);
    Vector4 dp = FbIkSub(d, FbIkScale(n, FbIkDot3(d, n)));
    if (FbIkLength3(dp) > mathconst::kEpsilon) {
        LimbNormalize(&dp);
    } else {
        // A bone running along the hinge axis has no direction in the bending plane; any
        // perpendicular serves as reference, and limits measured from it would mean nothing.
        PerpendicularXY(n.x, n.y, &dp);
        record->hasLimits = 0;
    }
    record->referenceDirection = FbIkRotate(FbIkConj(frame), dp);
    record->hingeAxis = FbIkRotate(FbIkConj(w.rotation), n);
    record->nextOffset = next >= 0 ? FbIkRotate(FbIkConj(w.rotation),
                                                FbIkSub(pose->GetWorldTransform(uint32_t(next))->position, w.position))
                                   : Vector4{0, 0, 0, 0};
}

void BuildChainFrames(CPose* pose, const Vector4& worldPole, FbIkChainJoint* records, int32_t count) {
    // The last joint gets no frame, because the chain does not bend there; its hinge axis and
    // offsets stay zero. Joint 0 takes its parent from the skeleton, later ones from the chain,
    // which may skip bones in between.
    for (int32_t j = count - 2; j >= 0; --j) {
        const int32_t bone = records[j].bone;
        const int32_t parent = j == 0 ? pose->GetParent(uint32_t(bone)) : records[j - 1].bone;
        const int32_t next = j < count - 1 ? records[j + 1].bone : -1;
        ComputeChainJointFrame(&records[j], pose, worldPole, j == 0, bone, parent, next);
    }
}

// All four bone indices are checked before the leg is written, so a false return leaves it
// unchanged. The fourth bone is the toe, which SolveLeg reads but the chain does not contain.
bool LimbIkSetup(FbIkLimb* leg, CPose* pose, const FbIkLimbDesc& desc) {
    for (int k = 0; k < 4; ++k)
        if (desc.bones[k] < 0 || uint32_t(desc.bones[k]) >= pose->GetJointCount()) return false;
    leg->forwardAxis = Vector4{desc.forwardAxis.x, desc.forwardAxis.y, desc.forwardAxis.z, 0};
    leg->lateralAxis = Vector4{desc.lateralAxis.x, desc.lateralAxis.y, desc.lateralAxis.z, 0};
    leg->referenceUp = Vector4{desc.referenceUp.x, desc.referenceUp.y, desc.referenceUp.z, 0};
    // A zero pole makes AimChain turn the bending plane toward the target alone.
    leg->pole = Vector4{0, 0, 0, 0};
    leg->descentIterations = 0;
    leg->descentTolerance = 0.001f;
    for (int k = 0; k < 4; ++k) leg->bones[k] = desc.bones[k];
    const float low = desc.hasKneeLimits != 0 ? desc.kneeMinimum : 0.0f;
    const float high = desc.hasKneeLimits != 0 ? desc.kneeMaximum : 0.0f;
    leg->chain[0] = FbIkChainJoint{desc.bones[0], 1.0f, 0.0f, 0.0f, 0, 0, {}, {}, {}};
    leg->chain[1] = FbIkChainJoint{desc.bones[1], 1.0f, low, high, desc.hasKneeLimits, 0, {}, {}, {}};
    leg->chain[2] = FbIkChainJoint{desc.bones[2], 1.0f, low, high, 0, 0, {}, {}, {}};
    // The described pole is in the second bone's frame; rotated into the pose's space it becomes
    // the hinge axis of the recorded joints.
    const Vector4 pole = FbIkRotate(pose->GetWorldTransform(uint32_t(desc.bones[1]))->rotation, desc.pole);
    BuildChainFrames(pose, pole, leg->chain, 3);
    return true;
}

// Turns the whole chain rigidly about its first joint, so bone lengths and joint angles stay as
// they are. Afterwards the hinge axis is square to the line to the target or, with a pole,
// parallel to it.
void AimChain(const FbIkChainParams& params, const FbIkChainJoint* records, int32_t count, Transform* t) {
    const Vector4 a = FbIkRotate(t[0].rotation, records[0].hingeAxis);
    const Vector4 r = t[0].position;
    Quaternion q;
    if (LimbIsNone(params.pole)) {
        Vector4 e = FbIkSub(params.target, r);
        if (FbIkLength3(e) < mathconst::kEpsilon) return;
        LimbNormalize(&e);
        Vector4 c = FbIkCross(a, e);
        if (FbIkLength3(c) > mathconst::kEpsilon) {
            LimbNormalize(&c);
            // With the axis 60 degrees from the target line, the turn is 60 - 90 = -30 degrees,
            // which moves it away to a right angle.
            q = LimbAxisAngle(c, std::acos(LimbClampUnit(FbIkDot3(a, e))) - mathconst::kHalfPi);
        } else {
            // The axis lies along the target line and the cross product gives no direction, so a
            // quarter turn about any perpendicular will do.
            Vector4 p;
            PerpendicularXY(e.x, e.y, &p);
            q = LimbAxisAngle(p, mathconst::kHalfPi);
        }
    } else {
        Vector4 c = FbIkCross(a, params.pole);
        if (FbIkLength3(c) < mathconst::kEpsilon) return;
        LimbNormalize(&c);
        float angle = std::acos(LimbClampUnit(FbIkDot3(a, params.pole)));
        // Either direction along the pole is accepted, whichever is nearer: 150 degrees becomes a
        // turn of -30.
        if (angle > mathconst::kHalfPi) angle -= mathconst::kPi;
        q = LimbAxisAngle(c, angle);
    }
    for (int32_t k = 0; k < count; ++k) {
        t[k].position = FbIkAdd(r, FbIkRotate(q, FbIkSub(t[k].position, r)));
        t[k].rotation = LimbNormalized(FbIkMul(q, t[k].rotation));
    }
}

// Solves in the plane across the hinge axis, with x along the first bone's recorded direction.
// Only the parts of bones and target inside that plane count.
void SolveTwoBone(const FbIkChainParams& params, const FbIkChainJoint* records, Transform* t) {
    const Vector4 u = FbIkSub(t[1].position, t[0].position);
    const Vector4 l = FbIkSub(t[2].position, t[1].position);
    const Vector4 x = FbIkRotate(t[0].rotation, records[1].referenceDirection);
    const Vector4 n = FbIkRotate(t[1].rotation, records[1].hingeAxis);
    const Vector4 y = FbIkCross(n, x);
    const Vector4 target = FbIkSub(params.target, t[0].position);
    const float tx = FbIkDot3(target, x), ty = FbIkDot3(target, y);
    const float ux = FbIkDot3(u, x), uy = FbIkDot3(u, y);
    const float lx = FbIkDot3(l, x), ly = FbIkDot3(l, y);
    const float a = std::sqrt(ux * ux + uy * uy);
    const float b = std::sqrt(lx * lx + ly * ly);
    // A bone with no length in the plane leaves nothing to bend.
    if (a < mathconst::kEpsilon || b < mathconst::kEpsilon) return;
    const float phi = std::atan2(ly, lx);
    // Cosine rule for the bend: with both bones 1 long, a target at squared distance 2 gives c = 0
    // and a bend of 90 degrees. A target at distance 3 gives 3.5, clamped to 1, so the limb points
    // straight at it.
    const float c = LimbClampUnit((tx * tx + ty * ty - a * a - b * b) / (2.0f * a * b));
    const float theta = std::atan2(std::sqrt(1.0f - c * c), c);
    float plus = theta, minus = -theta;
    const bool plusClamped = ClampAngleToRange(&plus, records[1].minimumAngle, records[1].maximumAngle);
    const bool minusClamped = ClampAngleToRange(&minus, records[1].minimumAngle, records[1].maximumAngle);
    float k;
    // The limb can bend either way. If just one bend lies within the limits it wins; otherwise the
    // one nearer the present angle phi is taken, which avoids a sudden flip.
    if (plusClamped != minusClamped) {
        k = plusClamped ? minus : plus;
    } else {
        k = AngularDistance(plus, phi) < AngularDistance(minus, phi) ? plus : minus;
    }
    float sk, ck;
    SinCos(k, &sk, &ck);
    // Turns the bent limb's end onto the target direction. For a = b = 1 and k = 90 degrees the
    // end is at (1, 1); a target on the y axis gives alpha = 45 degrees.
    const float alpha = -std::atan2(b * sk * tx - (a + b * ck) * ty, b * sk * ty + (a + b * ck) * tx);
    const Quaternion q0 = LimbAxisAngle(n, alpha);
    // The second bone follows the first by alpha and adds its own change from phi to k.
    const Quaternion q1 = LimbAxisAngle(n, (k - phi) + alpha);
    t[0].rotation = LimbNormalized(FbIkMul(q0, t[0].rotation));
    t[1].rotation = LimbNormalized(FbIkMul(q1, t[1].rotation));
    // t[2].position is left stale here; SolveChain recomputes the position of every joint after
    // the first.
    t[1].position = FbIkAdd(t[0].position, FbIkRotate(q0, u));
}

// Gives the turn about one joint's hinge that swings from toward to. False means one of the three
// vectors has no extent in the hinge plane, and the caller skips the joint.
bool HingeStep(const FbIkChainJoint& record, const Vector4& from, const Vector4& to, const Vector4& next,
               const Quaternion& parentRotation, const Quaternion& jointRotation, bool isFirst, Quaternion* out) {
    const Vector4 ref = FbIkRotate(isFirst ? jointRotation : parentRotation, record.referenceDirection);
    Vector4 n = FbIkRotate(jointRotation, record.hingeAxis);
    if (record.flipAxis != 0) n = FbIkScale(n, -1.0f);
    const Vector4 s = FbIkCross(n, ref);
    const Vector4* vectors[3] = {&to, &from, &next};
    float angles[3];
    for (int i = 0; i < 3; ++i) {
        const float px = FbIkDot3(*vectors[i], ref), py = FbIkDot3(*vectors[i], s);
        if (std::sqrt(px * px + py * py) < mathconst::kEpsilon) return false;
        angles[i] = std::atan2(py, px);
    }
    float thetaT = angles[0];
    const float thetaE = angles[1], thetaN = angles[2];
    // The limits apply to the next bone, which turns along with the effector, so they are shifted
    // into effector angles. With thetaE 40, thetaN 30 and a maximum of 50 degrees, thetaT may
    // reach 60: the turn of 20 takes the next bone to 50.
    if (record.hasLimits != 0 && !isFirst)
        ClampAngleToRange(&thetaT, WrapAngle(thetaE - thetaN + record.minimumAngle),
                          WrapAngle(thetaE - thetaN + record.maximumAngle));
    *out = LimbNormalized(LimbAxisAngle(n, thetaT - thetaE));
    return true;
}

// Cyclic coordinate descent from the root toward the tip: each joint in turn swings the end toward
// the target, until it is within tolerance or the iterations run out.
void SolveChainCcd(const FbIkChainParams& params, const FbIkChainJoint* records, int32_t count,
                   const Quaternion& parentRotation, Transform* t) {
    for (int32_t iteration = 0; iteration < params.descentIterations; ++iteration) {
        if (FbIkLength3(FbIkSub(params.target, t[count - 1].position)) < params.descentTolerance) return;
        for (int32_t j = 0; j + 1 < count; ++j) {
            if (records[j].weight == 0.0f) continue;
            // Read again for every joint, since the previous joint's turn has moved the end.
            const Vector4 effector = t[count - 1].position;
            Quaternion q;
            if (!HingeStep(records[j], FbIkSub(effector, t[j].position), FbIkSub(params.target, t[j].position),
                           FbIkSub(t[j + 1].position, t[j].position), j == 0 ? parentRotation : t[j - 1].rotation,
                           t[j].rotation, j == 0, &q))
                continue;
            if (records[j].weight != 1.0f) q = LimbSlerp(kLimbIdentity, q, records[j].weight);
            for (int32_t k = j; k < count; ++k) {
                t[k].rotation = LimbNormalized(FbIkMul(q, t[k].rotation));
                t[k].position = FbIkAdd(t[j].position, FbIkRotate(q, FbIkSub(t[k].position, t[j].position)));
            }
        }
    }
}

// With out null the result goes into the pose and the count is bounded by the local buffer.
// Otherwise out must hold count transforms and the pose is not written.
bool SolveChain(const FbIkChainParams& params, FbIkChainJoint* records, int32_t count, CPose* pose, Transform* out) {
    if (count < 2 || (out == nullptr && count > kFbIkChainMaxJoints)) return false;
    Transform local[kFbIkChainMaxJoints];
    Transform* t = out != nullptr ? out : local;
    for (int32_t k = 0; k < count; ++k) t[k] = *pose->GetWorldTransform(uint32_t(records[k].bone));
    AimChain(params, records, count, t);
    if (count == 3) {
        SolveTwoBone(params, records, t);
    } else {
        const int32_t parent = pose->GetParent(uint32_t(records[0].bone));
        const Quaternion parentRotation = parent >= 0 ? pose->GetWorldTransform(uint32_t(parent))->rotation : kLimbIdentity;
        SolveChainCcd(params, records, count, parentRotation, t);
    }
    // Blend the solved relative rotations with the animated ones.
    for (int32_t k = count - 1; k >= 1; --k) {
        // Going from tip to root keeps t[k - 1] in world space while it is needed; each t[k] then
        // holds a rotation relative to the preceding chain joint.
        const Quaternion solved = FbIkMul(FbIkConj(t[k - 1].rotation), t[k].rotation);
        Quaternion animated = pose->GetLocalTransform(uint32_t(records[k].bone))->rotation;
        // Bones between two chain joints are folded in, so the animated rotation is relative to
        // the same joint as the solved one.
        for (int32_t a = pose->GetParent(uint32_t(records[k].bone)); a >= 0 && a != records[k - 1].bone;
             a = pose->GetParent(uint32_t(a)))
            animated = FbIkMul(pose->GetLocalTransform(uint32_t(a))->rotation, animated);
        t[k].rotation = LimbSlerp(animated, solved, params.weight);
    }
    t[0].rotation = LimbSlerp(pose->GetWorldTransform(uint32_t(records[0].bone))->rotation, t[0].rotation, params.weight);
    // Rebuilds world transforms from the root outward. Taking positions from the recorded offsets
    // keeps bone lengths constant at any blend weight.
    for (int32_t k = 0; k + 1 < count; ++k) {
        t[k + 1].rotation = LimbNormalized(FbIkMul(t[k].rotation, t[k + 1].rotation));
        t[k + 1].position = FbIkAdd(t[k].position, FbIkRotate(t[k].rotation, records[k].nextOffset));
    }
    if (out == nullptr)
        for (int32_t k = 0; k < count; ++k) pose->SetWorldTransform(uint32_t(records[k].bone), t[k]);
    return true;
}

// The toe and ankle are copied before anything is written, and the one false return comes before
// the pose is changed.
bool SolveLeg(FbIkLimb* leg, const Vector4& toeTarget, const Vector4& groundNormal, float weight, CPose* pose) {
    const Transform toe = *pose->GetWorldTransform(uint32_t(leg->bones[3]));
    const Transform ankle = *pose->GetWorldTransform(uint32_t(leg->bones[2]));
    const Vector4 d = FbIkSub(ankle.position, toe.position);
    Quaternion q = kLimbIdentity, qw = kLimbIdentity;
    if (!LimbIsNone(leg->forwardAxis)) {
        const Vector4 f = FbIkRotate(ankle.rotation, leg->forwardAxis);
        const Vector4 u = FbIkRotate(ankle.rotation, leg->lateralAxis);
        // Takes the sideways part out of the forward axis, so the foot tilts about its lateral
        // axis alone and does not roll.
        Vector4 fp = FbIkSub(f, FbIkScale(u, FbIkDot3(f, u)));
        if (!LimbNormalize(&fp)) return false;
        const Vector4 s = FbIkCross(u, fp);
        if (PlanarRotation(fp, s, u, leg->referenceUp, groundNormal, &q)) qw = LimbSlerp(kLimbIdentity, q, weight);
    } else {
        // Without a forward axis the foot takes the shortest turn from its reference up to the
        // ground normal; parallel vectors leave the identity.
        Vector4 c = FbIkCross(leg->referenceUp, groundNormal);
        if (FbIkLength3(c) > mathconst::kEpsilon) {
            const float angle = std::acos(LimbClampUnit(FbIkDot3(leg->referenceUp, groundNormal)));
            LimbNormalize(&c);
            q = LimbAxisAngle(c, angle);
            qw = LimbSlerp(kLimbIdentity, q, weight);
        }
    }
    leg->weight = weight;
    // Uses the full tilt q, not the weighted qw, because SolveChain applies the weight to the leg
    // itself.
    const Vector4 target = FbIkAdd(toeTarget, FbIkRotate(q, d));
    leg->ankleTarget = target;
    const FbIkChainParams params{target, leg->pole, weight, leg->descentIterations, leg->descentTolerance};
    SolveChain(params, leg->chain, 3, pose, leg->solved);
    // The foot's rotation starts from the animated ankle, not the solved one, so bending the knee
    // does not tilt the foot.
    const Transform placedAnkle{leg->solved[2].position, LimbNormalized(FbIkMul(qw, ankle.rotation)), ankle.scale};
    pose->SetWorldTransform(uint32_t(leg->bones[0]), leg->solved[0]);
    pose->SetWorldTransform(uint32_t(leg->bones[1]), leg->solved[1]);
    pose->SetWorldTransform(uint32_t(leg->bones[2]), placedAnkle);
    return true;
}

}  // namespace fzgl
