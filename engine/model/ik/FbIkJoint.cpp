/*
 * Joint types of the link tree: each turns its DOF rates into axes and velocities, and the two
 * bones' rotations into limit rows. The base constructor brings the joint frames into the bones'
 * own spaces; the pose methods then compare the child side (world rotation times m_childFrame)
 * with the parent side (parent rotation times m_parentFrame). UpdateLimits measures the angles for
 * one pose and hands them to StoreLimitRows, and GetLimitState reads back what the last such call
 * left, so it has to follow UpdateLimits for the same pose. Limit row k belongs to DOF k in each
 * joint. FbIkJointSize and CreateFbIkJointIn build a joint in memory that the caller supplies.
 */
#include "engine/model/ik/FbIkJoint.h"

#include <cmath>
#include <new>

#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/math/MathScalar.h"
#include "engine/model/ik/FbIkTreeInternal.h"
#include "engine/model/ik/PoseHelpers.h"
#include "engine/model/ik/RotationHelpers.h"

namespace fzgl {

namespace {

// Bounds the length of the vector of all active limit speeds in StoreLimitRows, not each speed by
// itself.
constexpr float kJointSpeedCap = 62.831856f;

Vector4 JointRow(const Matrix44& m, int r) { return Vector4{m.m[r][0], m.m[r][1], m.m[r][2], 0.0f}; }

// Rounding can push a unit vector's component to something like 1.0000001, for which acos returns
// NaN; the acos calls below go through this clamp.
float JointClampUnit(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

// The axis must already have unit length, otherwise the quaternion is not a rotation.
Quaternion JointAxisAngle(const Vector4& axis, float angle) {
    float s, c;
    SinCos(angle * 0.5f, &s, &c);
    return Quaternion{axis.x * s, axis.y * s, axis.z * s, c};
}

// On a near-zero vector this returns false and leaves the input as it was, so callers can treat
// the direction as undefined.
bool JointNormalize(Vector4* v) {
    const float len = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    if (len < mathconst::kEpsilon) return false;
    *v = Vector4{v->x / len, v->y / len, v->z / len, 0.0f};
    return true;
}

constexpr Vector4 kJointEx{1, 0, 0, 0};
constexpr Vector4 kJointEy{0, 1, 0, 0};
constexpr Vector4 kJointEz{0, 0, 1, 0};

}  // namespace

CFbIkJoint::CFbIkJoint(uint32_t type, const FbIkJointDescription& desc, const Transform& world,
                       const Transform& parentWorld)
    : m_type(type), m_linkIndex(desc.linkIndex), m_dofWeight(desc.dofWeight) {
    if (desc.framesInModelSpace != 0) {
        // The model-space anchor and frames go through two transforms because each side is kept
        // relative to its own bone: t1 against the parent, t2 against the child. Only the rotation
        // of t1 is used; the stored anchor is the child-side one.
        Transform t1{Vector4{desc.anchor.x, desc.anchor.y, desc.anchor.z, 0.0f}, desc.parentFrame, Vector4{1, 1, 1, 1}};
        TransformToLocal(&t1, &parentWorld);
        Transform t2{Vector4{desc.anchor.x, desc.anchor.y, desc.anchor.z, 0.0f}, desc.childFrame, Vector4{1, 1, 1, 1}};
        TransformToLocal(&t2, &world);
        m_anchor = Vector4{t2.position.x, t2.position.y, t2.position.z, 1.0f};
        m_childFrame = t2.rotation;
        m_parentFrame = t1.rotation;
    } else {
        m_anchor = Vector4{desc.anchor.x, desc.anchor.y, desc.anchor.z, 1.0f};
        m_parentFrame = desc.parentFrame;
        m_childFrame = desc.childFrame;
    }
    // Cached so that a DOF axis needs just one rotation of a row by the bone's rotation. It has to
    // be rebuilt if m_childFrame ever changes.
    Matrix44FromQuaternion(&m_childFrameAxes, &m_childFrame);
}

// For a DOF index outside the joint's range, the ball, universal and free joints leave the axis
// unwritten, so the caller must pass a valid k. The only translations are DOFs 0 to 2 of the free
// joint.
void CFbIkJoint::GetDofAxis(const Transform& world, const Transform& parentWorld, int32_t k, bool* isRotational,
                            Vector4* axis) const {
    ComputeDofAxis(world, parentWorld, k, axis);
    *isRotational = !(m_type == kFbIkFreeJoint && k < 3);
}

// Both arrays need room for six entries whatever the joint type. An entry whose flag is 0 holds
// the unscaled margin, or zero past the joint's rows, and must not be read as a speed.
int32_t CFbIkJoint::GetLimitState(float* values, uint8_t* flags) const {
    for (int i = 0; i < 6; ++i) {
        values[i] = m_limitSpeed[i];
        flags[i] = m_limitActive[i];
    }
    return m_activeLimitCount;
}

void CFbIkJoint::SetRestRotation(const Transform& world, const Transform& parentWorld) {
    // Stored relative to the parent, so parent rotation times m_restRotation gives back the
    // present world rotation and the rest pose follows the parent.
    m_restRotation = FbIkMul(FbIkConj(parentWorld.rotation), world.rotation);
    m_hasRestRotation = 1;
}

void CFbIkJoint::RestRotationError(const Transform& world, const Transform& parentWorld, Vector4* axis,
                                   float* angle) const {
    // Compares against the rotation last stored by SetRestRotation.
    Quaternion expected = FbIkMul(parentWorld.rotation, m_restRotation);
    const Quaternion& w = world.rotation;
    const float dx = expected.x - w.x, dy = expected.y - w.y, dz = expected.z - w.z, dw = expected.w - w.w;
    const float sx = expected.x + w.x, sy = expected.y + w.y, sz = expected.z + w.z, sw = expected.w + w.w;
    // q and -q are the same rotation. Taking the sign nearer to the current quaternion makes the
    // axis and angle below describe the short way round instead of nearly a full turn.
    if (dx * dx + dy * dy + dz * dz + dw * dw > sx * sx + sy * sy + sz * sz + sw * sw)
        expected = Quaternion{-expected.x, -expected.y, -expected.z, -expected.w};
    // The difference is a world-space rotation: applied after the current world rotation it gives
    // the expected one.
    const Quaternion d = FbIkMul(expected, FbIkConj(w));
    QuaternionToAxisAngle(&d, axis, angle);
}

void CFbIkJoint::GetFrameMatrices(const Transform& world, const Transform& parentWorld, Matrix44* parentSide,
                                  Matrix44* relative, Matrix44* childSide) const {
    const Quaternion c = FbIkMul(world.rotation, m_childFrame);
    const Quaternion p = FbIkMul(parentWorld.rotation, m_parentFrame);
    // The rows of this matrix are the child side's axes written in the parent side's frame, which
    // is the form in which the limit and correction code reads its angles.
    const Quaternion r = FbIkMul(FbIkConj(p), c);
    Matrix44FromQuaternion(parentSide, &p);
    Matrix44FromQuaternion(relative, &r);
    if (childSide != nullptr) Matrix44FromQuaternion(childSide, &c);
}

void CFbIkJoint::StoreLimitRows(int32_t rows, const bool* active, const float* values, bool clampSpeed) {
    // All six entries are cleared, not just the joint's own rows, because GetLimitState copies
    // six.
    for (int i = 0; i < 6; ++i) {
        m_limitActive[i] = 0;
        m_limitSpeed[i] = 0.0f;
    }
    int32_t count = 0;
    float lengthSquared = 0.0f;
    for (int32_t i = 0; i < rows; ++i) {
        if (active[i]) {
            m_limitActive[i] = 1;
            m_limitSpeed[i] = values[i];
            lengthSquared += m_limitSpeed[i] * m_limitSpeed[i];
            ++count;
        } else {
            // An inactive row keeps its margin for readers but counts neither towards the length
            // nor towards the scaling below.
            m_limitSpeed[i] = values[i];
        }
    }
    if (clampSpeed && count > 0) {
        const float length = std::sqrt(lengthSquared);
        if (length > kJointSpeedCap) {
            // One common factor keeps the direction of the correction. Active speeds 60 and 80
            // have length 100, so both are multiplied by about 0.628 and become about 37.7 and
            // 50.3.
            const float s = kJointSpeedCap / length;
            for (int32_t i = 0; i < rows; ++i)
                if (active[i]) m_limitSpeed[i] *= s;
        }
    }
    m_activeLimitCount = count;
}

// Hinge: one rotation about the joint frame's z.

CFbIkHingeJoint::CFbIkHingeJoint(const FbIkJointDescription& desc, const Transform& world, const Transform& parentWorld)
    : CFbIkJoint(kFbIkHingeJoint, desc, world, parentWorld), m_lower(desc.limits[0]), m_upper(desc.limits[1]) {}

int32_t CFbIkHingeJoint::GetLocalDofAxes(const Transform& local, Vector4* axes, uint8_t* isRotational) const {
    // The local rotation takes child space to the parent bone's space, so the axis comes out in
    // the latter; ComputeDofAxis gives the same axis in world space.
    axes[0] = FbIkRotate(local.rotation, JointRow(m_childFrameAxes, 2));
    isRotational[0] = 1;
    return 1;
}

void CFbIkHingeJoint::ComputeDofAxis(const Transform& world, const Transform&, int32_t, Vector4* axis) const {
    *axis = FbIkRotate(world.rotation, JointRow(m_childFrameAxes, 2));
}

// The angular velocity is in the parent bone's space. The linear output is left unwritten, which
// hasLinear = false tells the caller.
void CFbIkHingeJoint::LocalVelocities(const Transform& local, const float* dq, Vector4*, Vector4* angular,
                                      bool* hasLinear, bool* isNonZero) const {
    *angular = FbIkRotate(FbIkMul(local.rotation, m_childFrame), Vector4{0, 0, dq[0], 0});
    *hasLinear = false;
    *isNonZero = std::fabs(dq[0]) > mathconst::kEpsilon;
}

void CFbIkHingeJoint::JointFrameVelocities(const float* dq, Vector4*, Vector4* angular, bool* hasLinear,
                                           bool* hasAngular) const {
    *angular = Vector4{0, 0, dq[0], 0};
    *hasLinear = false;
    *hasAngular = true;
}

// Finds the world-space rotation that, applied after the child's current one, lays its hinge axis
// back on the parent side's z. It returns false with q unwritten when the axes already agree, and
// also when they are exactly opposite, since no single axis is then defined.
bool CFbIkHingeJoint::CorrectWorldRotation(const Transform& world, const Transform& parentWorld, Quaternion* q) const {
    Matrix44 parentSide, relative;
    GetFrameMatrices(world, parentWorld, &parentSide, &relative, nullptr);
    const Vector4 z = JointRow(relative, 2);
    const float theta = std::acos(JointClampUnit(z.z));
    if (theta < mathconst::kEpsilon) return false;
    // This is z cross (0,0,1), the axis that turns z towards the parent's z by theta. With z =
    // (1,0,0) it is (0,-1,0) and theta is a quarter turn, which takes x onto z.
    Vector4 axis{z.y, -z.x, 0.0f, 0.0f};
    if (!JointNormalize(&axis)) return false;
    // The axis was found in the parent side's frame and has to be rotated into world space before
    // use.
    const Quaternion p = FbIkMul(parentWorld.rotation, m_parentFrame);
    *q = JointAxisAngle(FbIkRotate(p, axis), theta);
    return true;
}

// Same correction in the parent bone's space: the local rotation already excludes the parent, so
// m_parentFrame alone replaces the parent's world frame.
bool CFbIkHingeJoint::CorrectLocalRotation(const Transform& local, Quaternion* q) const {
    const Quaternion r = FbIkMul(FbIkConj(m_parentFrame), FbIkMul(local.rotation, m_childFrame));
    const Vector4 z = FbIkRotate(r, kJointEz);
    const float theta = std::acos(JointClampUnit(z.z));
    if (theta < mathconst::kEpsilon) return false;
    Vector4 axis{z.y, -z.x, 0.0f, 0.0f};
    if (!JointNormalize(&axis)) return false;
    *q = JointAxisAngle(FbIkRotate(m_parentFrame, axis), theta);
    return true;
}

bool CFbIkHingeJoint::UpdateLimits(const Transform& world, const Transform& parentWorld, float gain, float timeStep,
                                   bool clampSpeed) {
    Matrix44 parentSide, m;
    GetFrameMatrices(world, parentWorld, &parentSide, &m, nullptr);
    // Row 0 is the child's x seen from the parent side, so this is the signed turn about z: a row
    // of (0,1,0) gives a quarter turn.
    const float angle = std::atan2(m.m[0][1], m.m[0][0]);
    float margin = 0.0f;
    const bool active = AngleRangeCheck(angle, m_lower, m_upper, &margin);
    // Turns an angle into a speed that removes the share gain of the violation in one step: margin
    // 0.1, gain 0.5 and step 0.02 give 2.5. The time step must not be zero.
    if (active) margin = margin * gain / timeStep;
    StoreLimitRows(1, &active, &margin, clampSpeed);
    return m_activeLimitCount != 0;
}

// Ball: rotations about the child side's x, y, z; a swing cone and twist limits.

CFbIkBallJoint::CFbIkBallJoint(const FbIkJointDescription& desc, const Transform& world, const Transform& parentWorld)
    : CFbIkJoint(kFbIkBallJoint, desc, world, parentWorld), m_directionalTwist(desc.directionalTwist) {
    // Layout of limits: entries 0 to 3 are the cone's half angles, 4 to 8 the lower twists and 9
    // to 13 the upper twists. Twist entry 0 applies at zero swing, entries 1 to 4 at the cone's
    // edge.
    for (int i = 0; i < 4; ++i) m_cone[i] = desc.limits[i];
    for (int i = 0; i < 5; ++i) {
        m_lowerTwist[i] = desc.limits[4 + i];
        m_upperTwist[i] = desc.limits[9 + i];
    }
}

int32_t CFbIkBallJoint::GetLocalDofAxes(const Transform& local, Vector4* axes, uint8_t* isRotational) const {
    for (int k = 0; k < 3; ++k) {
        axes[k] = FbIkRotate(local.rotation, JointRow(m_childFrameAxes, k));
        isRotational[k] = 1;
    }
    return 3;
}

void CFbIkBallJoint::ComputeDofAxis(const Transform& world, const Transform&, int32_t k, Vector4* axis) const {
    if (k < 0 || k > 2) return;
    *axis = FbIkRotate(world.rotation, JointRow(m_childFrameAxes, k));
}

void CFbIkBallJoint::LocalVelocities(const Transform& local, const float* dq, Vector4*, Vector4* angular,
                                     bool* hasLinear, bool* isNonZero) const {
    // The test below compares a squared length, so its threshold corresponds to a rate of about
    // 1.19e-5.
    const Vector4 r{dq[0], dq[1], dq[2], 0.0f};
    *angular = FbIkRotate(FbIkMul(local.rotation, m_childFrame), r);
    *hasLinear = false;
    *isNonZero = r.x * r.x + r.y * r.y + r.z * r.z > 1.4210855e-10f;
}

void CFbIkBallJoint::JointFrameVelocities(const float* dq, Vector4*, Vector4* angular, bool* hasLinear,
                                          bool* hasAngular) const {
    *angular = Vector4{dq[0], dq[1], dq[2], 0};
    *hasLinear = false;
    *hasAngular = true;
}

bool CFbIkBallJoint::UpdateLimits(const Transform& world, const Transform& parentWorld, float gain, float timeStep,
                                  bool clampSpeed) {
    Matrix44 parentSide, m;
    GetFrameMatrices(world, parentWorld, &parentSide, &m, nullptr);
    const Vector4 v = JointRow(m, 0), u = JointRow(m, 1);
    // The swing direction in quarter turns: +y is 0, +z is 1, -y is 2 or -2 and -z is -1. The
    // quadrant picks the two cone angles, a along z and b along y, and the two edge twists i0 and
    // i1 that t blends. For s = -0.25, t is 0.75, between entries 2 and 4.
    const float s = std::atan2(v.z, v.y) * 0.63661975f;
    float a, b, t;
    int i0, i1;
    if (s >= 0.0f && s < 1.0f) {
        a = m_cone[0], b = m_cone[3], i0 = 4, i1 = 1, t = s;
    } else if (s >= 1.0f && s <= 2.0f) {
        a = m_cone[0], b = m_cone[2], i0 = 1, i1 = 3, t = s - 1.0f;
    } else if (s >= -2.0f && s < -1.0f) {
        a = m_cone[1], b = m_cone[2], i0 = 3, i1 = 2, t = s + 2.0f;
    } else {
        a = m_cone[1], b = m_cone[3], i0 = 2, i1 = 4;
        t = s + 1.0f;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    float swing, r;
    Vector4 n{0, 0, 0, 0}, twistRef = u;
    const float y2 = v.y * v.y, z2 = v.z * v.z;
    // Without a y or z part there is no swing direction, and the ellipse formula below would
    // divide zero by zero.
    if (y2 < 1.4210855e-10f && z2 < 1.4210855e-10f) {
        swing = 0.0f;
        r = m_cone[1];
    } else {
        const float a2 = a * a, b2 = b * b;
        // Radius of the ellipse with half axes b along y and a along z, in the swing's direction.
        // A pure y swing gives b, a pure z swing gives a; with a = 0.5, b = 1 and equal y and z
        // parts it is about 0.632.
        r = std::sqrt(a2 * b2 / (b2 + (a2 - b2) * y2 / (y2 + z2)));
        // This is v cross (1,0,0), so turning by swing about it brings the child's x back to the
        // parent's x. Doing the same to the child's y leaves only the twist, which tau then
        // measures in the yz-plane.
        n = Vector4{0.0f, v.z, -v.y, 0.0f};
        JointNormalize(&n);
        swing = std::acos(JointClampUnit(v.x));
        twistRef = FbIkRotate(JointAxisAngle(n, swing), u);
    }
    const bool swingActive = swing > r;
    const float swingMargin = swing - r;
    const float tau = std::atan2(twistRef.z, twistRef.y);
    float lo = m_lowerTwist[0], hi = m_upperTwist[0];
    if (m_directionalTwist != 0) {
        // Share of the way from the cone's centre to its edge, held at 1 outside; a zero radius
        // counts as the edge and avoids the division.
        float f = r > 0.0f ? swing / r : 1.0f;
        f = f < 1.0f ? f : 1.0f;
        // Blends first between the two edge directions by t, then from the centre value by f. With
        // centre -1, edge values -0.6 and -0.2, t = 0.25 and f = 0.5, the edge gives -0.5 and the
        // limit is -0.75.
        lo = (1.0f - f) * m_lowerTwist[0] + f * ((1.0f - t) * m_lowerTwist[i0] + t * m_lowerTwist[i1]);
        hi = (1.0f - f) * m_upperTwist[0] + f * ((1.0f - t) * m_upperTwist[i0] + t * m_upperTwist[i1]);
        lo = lo < -mathconst::kPi ? -mathconst::kPi : (lo > mathconst::kPi ? mathconst::kPi : lo);
        hi = hi < -mathconst::kPi ? -mathconst::kPi : (hi > mathconst::kPi ? mathconst::kPi : hi);
    }
    float twistMargin = 0.0f;
    const bool twistActive = AngleRangeCheck(tau, lo, hi, &twistMargin);
    // Swing fills two rows that switch on and off together, because its axis generally has parts
    // about both y and z.
    const bool active[3] = {twistActive, swingActive, swingActive};
    float values[3] = {twistActive ? twistMargin * gain / timeStep : twistMargin, swingMargin, swingMargin};
    if (swingActive) {
        // The swing correction as speeds about the child's y and z axes.
        const float k = swingMargin * gain / timeStep;
        const Vector4 z = JointRow(m, 2);
        // The axis n is perpendicular to the child's x, so its parts along the child's y and z
        // describe the whole correction and the twist row is not disturbed.
        values[1] = k * (n.x * u.x + n.y * u.y + n.z * u.z);
        values[2] = k * (n.x * z.x + n.y * z.y + n.z * z.z);
    }
    StoreLimitRows(3, active, values, clampSpeed);
    return m_activeLimitCount != 0;
}

// Universal: rotation about the child side's x, then about the parent side's z.

CFbIkUniversalJoint::CFbIkUniversalJoint(const FbIkJointDescription& desc, const Transform& world,
                                         const Transform& parentWorld)
    : CFbIkJoint(kFbIkUniversalJoint, desc, world, parentWorld),
      m_zUpper(desc.limits[1]), m_zLower(desc.limits[0]), m_xUpper(desc.limits[3]), m_xLower(desc.limits[2]) {}

int32_t CFbIkUniversalJoint::GetLocalDofAxes(const Transform& local, Vector4* axes, uint8_t* isRotational) const {
    axes[0] = FbIkRotate(local.rotation, JointRow(m_childFrameAxes, 0));
    // The second axis is fixed in the parent bone and does not depend on the local rotation,
    // unlike the first.
    axes[1] = FbIkRotate(m_parentFrame, kJointEz);
    isRotational[0] = isRotational[1] = 1;
    return 2;
}

void CFbIkUniversalJoint::ComputeDofAxis(const Transform& world, const Transform& parentWorld, int32_t k,
                                         Vector4* axis) const {
    // DOF 0 is the turn about x and DOF 1 the turn about z, while the limits array holds the z
    // pair first (entries 0 and 1) and the x pair second.
    if (k == 0) *axis = FbIkRotate(world.rotation, JointRow(m_childFrameAxes, 0));
    if (k == 1) *axis = FbIkRotate(parentWorld.rotation, FbIkRotate(m_parentFrame, kJointEz));
}

void CFbIkUniversalJoint::LocalVelocities(const Transform& local, const float* dq, Vector4*, Vector4* angular,
                                          bool* hasLinear, bool* isNonZero) const {
    // Each rate is about an axis of a different side, so both are brought into the parent bone's
    // space before they are added.
    const Vector4 a = FbIkRotate(m_parentFrame, Vector4{0, 0, dq[1], 0});
    const Vector4 b = FbIkRotate(FbIkMul(local.rotation, m_childFrame), Vector4{dq[0], 0, 0, 0});
    *angular = Vector4{a.x + b.x, a.y + b.y, a.z + b.z, 0.0f};
    *hasLinear = false;
    *isNonZero = dq[0] * dq[0] + dq[1] * dq[1] > 1.4210855e-10f;
}

void CFbIkUniversalJoint::JointFrameVelocities(const float* dq, Vector4*, Vector4* angular, bool* hasLinear,
                                               bool* hasAngular) const {
    *angular = Vector4{dq[0], 0, dq[1], 0};
    *hasLinear = false;
    *hasAngular = true;
}

namespace {

// The rotation that keeps the child's x axis (given in the parent side) in the parent's xy-plane.
bool UniversalCorrection(const Vector4& x, Vector4* axis, float* theta) {
    // Projects x onto the xy-plane; the correction turns x onto this projection by the smallest
    // angle. For x = (0.8, 0, 0.6), p is (1,0,0), the axis (0,1,0) and theta about 0.6435. An x
    // along the parent's z has no projection and yields false.
    Vector4 p{x.x, x.y, 0.0f, 0.0f};
    if (!JointNormalize(&p)) return false;
    *theta = std::acos(JointClampUnit(p.x * x.x + p.y * x.y + p.z * x.z));
    if (*theta < mathconst::kEpsilon) return false;
    Vector3Cross(axis, &x, &p);
    return JointNormalize(axis);
}

}  // namespace

bool CFbIkUniversalJoint::CorrectWorldRotation(const Transform& world, const Transform& parentWorld,
                                               Quaternion* q) const {
    Matrix44 parentSide, relative;
    GetFrameMatrices(world, parentWorld, &parentSide, &relative, nullptr);
    Vector4 axis;
    float theta;
    if (!UniversalCorrection(JointRow(relative, 0), &axis, &theta)) return false;
    *q = JointAxisAngle(FbIkRotate(FbIkMul(parentWorld.rotation, m_parentFrame), axis), theta);
    return true;
}

bool CFbIkUniversalJoint::CorrectLocalRotation(const Transform& local, Quaternion* q) const {
    const Quaternion r = FbIkMul(FbIkConj(m_parentFrame), FbIkMul(local.rotation, m_childFrame));
    Vector4 axis;
    float theta;
    if (!UniversalCorrection(FbIkRotate(r, kJointEx), &axis, &theta)) return false;
    *q = JointAxisAngle(FbIkRotate(m_parentFrame, axis), theta);
    return true;
}

bool CFbIkUniversalJoint::UpdateLimits(const Transform& world, const Transform& parentWorld, float gain,
                                       float timeStep, bool clampSpeed) {
    Matrix44 parentSide, m;
    GetFrameMatrices(world, parentWorld, &parentSide, &m, nullptr);
    // Angle of the child's x about the parent's z, with the sign taken from its y part: (0.6,
    // -0.8, 0) gives about -0.927. It is the exact turn only while x lies in the parent's
    // xy-plane, the condition that the correction methods restore.
    float alpha = std::acos(JointClampUnit(m.m[0][0]));
    if (m.m[0][1] < 0.0f) alpha = -alpha;
    // Undoing the z turn first leaves the child's y in the yz-plane, where its angle is the turn
    // about x alone.
    const Vector4 y = FbIkRotate(JointAxisAngle(kJointEz, -alpha), JointRow(m, 1));
    float beta = std::acos(JointClampUnit(y.y));
    if (y.z < 0.0f) beta = -beta;
    float margins[2];
    bool active[2];
    // The x turn goes in row 0 and the z turn in row 1 to match the DOF order.
    active[0] = AngleRangeCheck(beta, m_xLower, m_xUpper, &margins[0]);
    active[1] = AngleRangeCheck(alpha, m_zLower, m_zUpper, &margins[1]);
    for (int i = 0; i < 2; ++i)
        if (active[i]) margins[i] = margins[i] * gain / timeStep;
    StoreLimitRows(2, active, margins, clampSpeed);
    return m_activeLimitCount != 0;
}

// Free: translations along world x, y, z, then rotations about the child side's axes.

CFbIkFreeJoint::CFbIkFreeJoint(const FbIkJointDescription& desc, const Transform& world, const Transform& parentWorld)
    : CFbIkJoint(kFbIkFreeJoint, desc, world, parentWorld) {}

int32_t CFbIkFreeJoint::GetLocalDofAxes(const Transform& local, Vector4* axes, uint8_t* isRotational) const {
    // The translation axes are plain unit vectors in both this method and ComputeDofAxis; neither
    // bone's rotation is applied to them.
    axes[0] = kJointEx;
    axes[1] = kJointEy;
    axes[2] = kJointEz;
    for (int k = 0; k < 3; ++k) {
        axes[3 + k] = FbIkRotate(local.rotation, JointRow(m_childFrameAxes, k));
        isRotational[k] = 0;
        isRotational[3 + k] = 1;
    }
    return 6;
}

void CFbIkFreeJoint::ComputeDofAxis(const Transform& world, const Transform&, int32_t k, Vector4* axis) const {
    if (k < 0 || k > 5) return;
    if (k < 3) {
        const Vector4 units[3] = {kJointEx, kJointEy, kJointEz};
        *axis = units[k];
        return;
    }
    *axis = FbIkRotate(world.rotation, JointRow(m_childFrameAxes, k - 3));
}

void CFbIkFreeJoint::LocalVelocities(const Transform& local, const float* dq, Vector4* linear, Vector4* angular,
                                     bool* hasLinear, bool* isNonZero) const {
    *linear = Vector4{dq[0], dq[1], dq[2], 0.0f};
    *hasLinear = true;
    const Vector4 r{dq[3], dq[4], dq[5], 0.0f};
    *angular = FbIkRotate(FbIkMul(local.rotation, m_childFrame), r);
    *isNonZero = r.x * r.x + r.y * r.y + r.z * r.z > 1.4210855e-10f;
}

void CFbIkFreeJoint::JointFrameVelocities(const float* dq, Vector4* linear, Vector4* angular, bool* hasLinear,
                                          bool* hasAngular) const {
    *linear = Vector4{dq[0], dq[1], dq[2], 0};
    *angular = Vector4{dq[3], dq[4], dq[5], 0};
    *hasLinear = true;
    *hasAngular = true;
}

bool CFbIkFreeJoint::UpdateLimits(const Transform&, const Transform&, float, float, bool) {
    // A free joint has no limits, but the stored state is still cleared so that GetLimitState
    // returns zeros.
    for (int i = 0; i < 6; ++i) {
        m_limitActive[i] = 0;
        m_limitSpeed[i] = 0.0f;
    }
    m_activeLimitCount = 0;
    return false;
}

// Gives the number of bytes CreateFbIkJointIn needs for the same type; the two switches must list
// the same types. An unknown type answers 0.
uint32_t FbIkJointSize(uint32_t type) {
    switch (type) {
        case kFbIkHingeJoint: return sizeof(CFbIkHingeJoint);
        case kFbIkBallJoint: return sizeof(CFbIkBallJoint);
        case kFbIkUniversalJoint: return sizeof(CFbIkUniversalJoint);
        case kFbIkFreeJoint: return sizeof(CFbIkFreeJoint);
        default: return 0;
    }
}

// Constructs in place and allocates nothing: the storage must be large enough and aligned for the
// type, and the joint must not be released with a plain delete. Null storage or an unknown type
// gives nullptr.
CFbIkJoint* CreateFbIkJointIn(void* storage, uint32_t type, const FbIkJointDescription& desc, const Transform& world,
                              const Transform& parentWorld) {
    if (storage == nullptr) return nullptr;
    switch (type) {
        case kFbIkHingeJoint: return new (storage) CFbIkHingeJoint(desc, world, parentWorld);
        case kFbIkBallJoint: return new (storage) CFbIkBallJoint(desc, world, parentWorld);
        case kFbIkUniversalJoint: return new (storage) CFbIkUniversalJoint(desc, world, parentWorld);
        case kFbIkFreeJoint: return new (storage) CFbIkFreeJoint(desc, world, parentWorld);
        default: return nullptr;
    }
}

}  // namespace fzgl
