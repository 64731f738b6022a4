// Rows of the fixed, hinge, universal and free joints. Rows 0-2 keep the anchors
// together, rows 3-5 hold, limit, damp or drive the relative rotation.
#include <cmath>

#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/physics/JointRowsShared.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/Solver.h"
#include "engine/physics/SolverRows.h"

namespace fzgl {

namespace {

// The matrix passed in decides which axes the three point rows work along: the fixed joint gives
// A's, the hinge and the universal joint B's. jv comes back with one value per axis, and the
// callers use it again as the velocity term of the rows.
void JointRowsPoint(CPhysJointConstraint* joint, CPhysLcp* solver, const Matrix44& axesOf, const S_JOINT_FRAMES& f,
                    float jv[3]) {
    const Vector4 axes[3] = {axesOf.Row(0), axesOf.Row(1), axesOf.Row(2)};
    BuildPointRows(solver, axes, f.offsetA, f.offsetB, 6, jv, joint->m_bodyA, joint->m_bodyB);
}

// rhsPos of the point rows: B's anchor is pulled towards A's at erp / h.
void JointRowsPointCorrection(CPhysLcp* solver, const Matrix44& axesOf, const S_JOINT_FRAMES& f, const float jv[3],
                              float erp) {
    const Vector4 gap{f.anchorA.x - f.anchorB.x, f.anchorA.y - f.anchorB.y, f.anchorA.z - f.anchorB.z, 0.0f};
    for (int k = 0; k < 3; ++k) {
        S_PHYS_LCP_ROW* r = solver->Row(solver->m_rowBase + k);
        r->rhsVel = jv[k];
        // The wanted closing speed is taken off the present one. A gap of 0.02 along an axis with
        // erp 0.2 and a sub step of 0.01 asks for 0.02 * 0.2 / 0.01 = 0.4, so with jv 0 the row
        // gets rhsPos -0.4. rhsVel carries no share of the gap.
        r->rhsPos = jv[k] - JointDot(axesOf.Row(k), gap) * erp / solver->m_subStepTime;
    }
}

// Left squared to save a root, so it may only be compared with squared thresholds.
float JointRowsSquare(const float jv[3]) { return jv[0] * jv[0] + jv[1] * jv[1] + jv[2] * jv[2]; }

// conj(a) * b is B's frame seen from A, so the rows of its matrix are B's axes in A's coordinates.
// Both inputs must be unit length, as the conjugate stands in for the inverse. With A turned 30
// and B 75 degrees about Z, the result is 45 degrees about Z.
Quaternion JointRowsRelative(const Quaternion& a, const Quaternion& b) {
    const Quaternion ca{-a.x, -a.y, -a.z, a.w};
    Quaternion rel;
    QuaternionMultiply(&rel, &ca, &b);
    return rel;
}

}  // namespace

int32_t CPhysFixedJoint::BuildRows(CPhysLcp* solver) {
    S_JOINT_FRAMES f;
    JointFrames(this, &f);
    // B times conj(A) gives the turn from A to B in world axes, so the error can be added to the
    // world-space spin. JointRowsRelative multiplies the other way round and answers in A's axes.
    const Quaternion conjA{-f.frameA.x, -f.frameA.y, -f.frameA.z, f.frameA.w};
    Quaternion qrel;
    QuaternionMultiply(&qrel, &f.frameB, &conjA);
    // q and -q are one rotation; the error is measured the short way round.
    if (qrel.w < 0.0f) qrel = Quaternion{-qrel.x, -qrel.y, -qrel.z, -qrel.w};
    float jv[3];
    JointRowsPoint(this, solver, f.matA, f, jv);
    const float h = solver->m_subStepTime;
    const Vector4 gap{f.anchorB.x - f.anchorA.x, f.anchorB.y - f.anchorA.y, f.anchorB.z - f.anchorA.z, 0.0f};
    const Vector4 v{qrel.x, qrel.y, qrel.z, 0.0f};
    const float len = std::sqrt(JointDot(v, v));
    Vector4 e = v;
    if (len > mathconst::kEpsilon) {
        // The vector part is sin(angle / 2) long, so this factor stretches it to the full angle: a
        // turn of 0.1 has len 0.04998 and yields an e of length 0.1. The cap at 1 keeps asin
        // defined when rounding lifts len above it, and the kEpsilon test avoids dividing by a
        // vanishing len.
        const float scale = 2.0f * std::asin(len < 1.0f ? len : 1.0f) / len;
        e = Vector4{v.x * scale, v.y * scale, v.z * scale, 0.0f};
    }
    const Vector4 dw = JointRelativeSpin(this);
    // Dividing by h without an erp asks for the whole angular error to be gone after one sub step,
    // just as the anchor gap is treated below.
    const Vector4 target{e.x / h + dw.x, e.y / h + dw.y, e.z / h + dw.z, 0.0f};
    for (int k = 0; k < 3; ++k) {
        S_PHYS_LCP_ROW* lin = solver->Row(solver->m_rowBase + k);
        lin->rhsVel = jv[k];
        // The gap runs from A to B here, opposite to JointRowsPointCorrection, which is why it is
        // added and not subtracted.
        lin->rhsPos = jv[k] + JointDot(f.matA.Row(k), gap) / h;
        JointSetAngularAxis(solver, 3 + k, f.matB.Row(k));
        S_PHYS_LCP_ROW* ang = solver->Row(solver->m_rowBase + 3 + k);
        ang->rhsVel = JointDot(f.matA.Row(k), dw);
        ang->rhsPos = JointDot(f.matA.Row(k), target);
    }
    for (float& s : m_storedImpulse) s = 0.0f;  // never warm started
    InitRows(this, solver, 6, 1.0f, 1.0f);
    FinishRows(solver, 6);
    return 6;
}

// Five rows remove freedom and row 5 handles the remaining turn about B's Z axis. That row is
// written after InitRows, as JointAngularLimitRow requires.
int32_t CPhysHingeJoint::BuildRows(CPhysLcp* solver) {
    S_JOINT_FRAMES f;
    JointFrames(this, &f);
    float jv[3];
    JointRowsPoint(this, solver, f.matB, f, jv);
    JointRowsPointCorrection(solver, f.matB, f, jv, m_linearErp);
    // Rows 3 and 4 keep the two Z axes together, past a small dead zone.
    Vector4 e = JointCross(f.matA.Row(2), f.matB.Row(2));
    const float len = std::sqrt(JointDot(e, e));
    if (len > mathconst::kEpsilon) {
        // The cross product is as long as the sine of the angle between the axes, and the dead
        // zone is cut off that length while the direction stays. A length of 0.1 leaves 0.1 -
        // 0.0314 = 0.0686, so keep is 0.686; a length under the dead zone gives keep 0 and no
        // correction.
        const float keep = (len - kJointAlignDeadZone > 0.0f ? len - kJointAlignDeadZone : 0.0f) / len;
        e = Vector4{e.x * keep, e.y * keep, e.z * keep, 0.0f};
    }
    const Vector4 dw = JointRelativeSpin(this);
    const float k = solver->m_rateOverSubStep;
    const Vector4 target{e.x * k + dw.x, e.y * k + dw.y, e.z * k + dw.z, 0.0f};
    // Being a cross product with B's Z axis, e has no part along it. Rows about B's X and Y
    // therefore take up the whole error and do not compete with row 5.
    for (int i = 0; i < 2; ++i) {
        JointSetAngularAxis(solver, 3 + i, f.matB.Row(i));
        S_PHYS_LCP_ROW* r = solver->Row(solver->m_rowBase + 3 + i);
        r->rhsVel = JointDot(f.matB.Row(i), dw);
        r->rhsPos = JointDot(f.matB.Row(i), target);
    }
    // Old impulses are dropped in two stages as the anchors' relative velocity grows. With a
    // threshold of 0.01, a speed above 0.1 clears them all, and one between about 0.032 and 0.1
    // clears only the alignment rows 3 and 4.
    const float q = JointRowsSquare(jv);
    if (q > solver->m_tenthLengthSquared) {
        for (float& s : m_storedImpulse) s = 0.0f;
    } else if (q > 0.1f * solver->m_tenthLengthSquared) {
        m_storedImpulse[3] = m_storedImpulse[4] = 0.0f;
    }
    InitRows(this, solver, 6, 1.0f, 1.0f);
    Matrix44 rel;
    const Quaternion relQ = JointRowsRelative(f.frameA, f.frameB);
    Matrix44FromQuaternion(&rel, &relQ);
    // Row 0 of rel is B's X axis seen from A, so atan2 of its Y and X parts is the signed hinge
    // angle, from -pi to pi. The limits are compared with that range.
    const float angle = std::atan2(rel.m[0][1], rel.m[0][0]);
    JointAngularLimitRow(this, solver, 5, f.matB.Row(2), JointLimitError(angle, m_lowerLimit, m_upperLimit),
                         m_driveVelocity[2], m_friction, m_limitErp, &m_limitActive);
    FinishRows(solver, 6);
    return 6;
}

// Leaves two turns free: angle1 about A's Z axis on row 5 and angle2 about B's X axis on row 3.
// Row 4 sits between them, so the row order differs from the hinge's.
int32_t CPhysUniversalJoint::BuildRows(CPhysLcp* solver) {
    S_JOINT_FRAMES f;
    JointFrames(this, &f);
    float jv[3];
    JointRowsPoint(this, solver, f.matB, f, jv);
    JointRowsPointCorrection(solver, f.matB, f, jv, m_linearErp);
    // Row 4 keeps A's Z axis perpendicular to B's X axis.
    const Vector4 a = f.matA.Row(2), b = f.matB.Row(0);
    const float ab = JointDot(a, b);
    // What remains of b without its part along a is the direction b would have if the two axes
    // were perpendicular.
    const Vector4 across{b.x - a.x * ab, b.y - a.y * ab, b.z - a.z * ab, 0.0f};
    Vector4 axis;
    float err = 0.0f;
    if (std::sqrt(JointDot(across, across)) < mathconst::kEpsilon) {
        // Parallel axes: any direction across a, and no measurable error.
        const Vector4 helper = std::fabs(a.x) < 0.57f ? Vector4{1, 0, 0, 0} : Vector4{0, 1, 0, 0};
        // The helper is chosen so that the cross product cannot vanish: with |a.x| under 0.57 its
        // length is at least 0.82, otherwise a.x itself keeps it at 0.57 or more.
        axis = JointNormalise(JointCross(a, helper));
    } else {
        // Turning B about c brings b onto the perpendicular direction, and the length of c is the
        // sine of the angle still missing. With a . b = 0.1 that length is 0.1, of which 0.0686 is
        // left to correct after the dead zone.
        const Vector4 c = JointCross(b, JointNormalise(across));
        const float len = std::sqrt(JointDot(c, c));
        if (len >= mathconst::kEpsilon) {
            axis = Vector4{c.x / len, c.y / len, c.z / len, 0.0f};
            err = len;
        } else {
            // Already perpendicular, so c has no usable direction. The cross product of a and b is
            // then close to unit length and gives the same line, with err staying 0.
            axis = JointCross(a, b);
        }
    }
    JointSetAngularAxis(solver, 4, axis);
    S_PHYS_LCP_ROW* perp = solver->Row(solver->m_rowBase + 4);
    perp->rhsVel = JointDot(axis, JointRelativeSpin(this));
    perp->rhsPos = perp->rhsVel - (err - kJointAlignDeadZone > 0.0f ? err - kJointAlignDeadZone : 0.0f) *
                                      solver->m_rateOverSubStep;
    const float q = JointRowsSquare(jv);
    if (q > solver->m_tenthLengthSquared) {
        for (float& s : m_storedImpulse) s = 0.0f;
    } else if (q > 0.1f * solver->m_tenthLengthSquared) {
        m_storedImpulse[4] = 0.0f;
    }
    InitRows(this, solver, 6, 1.0f, 1.0f);
    Matrix44 rel;
    const Quaternion relQ = JointRowsRelative(f.frameA, f.frameB);
    Matrix44FromQuaternion(&rel, &relQ);
    // Rounding can push a matrix entry slightly past 1, where acos gives NaN, hence the clamp.
    // acos has no sign either; the Y part of B's X axis supplies it.
    const float c1 = rel.m[0][0] < -1.0f ? -1.0f : (rel.m[0][0] > 1.0f ? 1.0f : rel.m[0][0]);
    float angle1 = std::acos(c1);
    if (rel.m[0][1] < 0.0f) angle1 = -angle1;
    // Turning B's Y axis back by angle1 leaves only the turn about X to be read. For angle1 = 90
    // and angle2 = 30 degrees, rel's row 1 is (-0.866, 0, 0.5) and becomes (0, 0.866, 0.5):
    // acos(0.866) is 30 degrees, and the positive z keeps the sign.
    const Quaternion unturn{0.0f, 0.0f, std::sin(-angle1 * 0.5f), std::cos(-angle1 * 0.5f)};
    Vector4 y;
    QuaternionRotateVector(&y, &unturn, &rel.Row(1));
    const float c2 = y.y < -1.0f ? -1.0f : (y.y > 1.0f ? 1.0f : y.y);
    float angle2 = std::acos(c2);
    if (y.z < 0.0f) angle2 = -angle2;
    JointAngularLimitRow(this, solver, 3, f.matB.Row(0), JointLimitError(angle2, m_angle2Limit[0], m_angle2Limit[1]),
                         m_driveVelocity[0], m_friction, m_limitErp, &m_limitActive[0]);
    // Each of the two limits has its own flag, so reaching one does not drop the stored impulse of
    // the other. Friction and erp are shared by both.
    JointAngularLimitRow(this, solver, 5, f.matA.Row(2), JointLimitError(angle1, m_angle1Limit[0], m_angle1Limit[1]),
                         m_driveVelocity[2], m_friction, m_limitErp, &m_limitActive[1]);
    FinishRows(solver, 6);
    return 6;
}

// Holds nothing in place: the six rows are velocity motors, the linear ones along A's axes and the
// angular ones about B's.
int32_t CPhysFreeJoint::BuildRows(CPhysLcp* solver) {
    // The bodies' own rotations, with no frame of an attached node.
    const Quaternion& qA = m_bodyA->GetRotation();
    const Quaternion& qB = m_bodyB->GetRotation();
    Vector4 offsetA, offsetB;
    QuaternionRotateVector(&offsetA, &qA, &m_localAnchorA);
    QuaternionRotateVector(&offsetB, &qB, &m_localAnchorB);
    offsetA.w = offsetB.w = 0.0f;
    Quaternion frameA, frameB;
    QuaternionMultiply(&frameA, &qA, &m_frameA);
    QuaternionMultiply(&frameB, &qB, &m_frameB);
    Matrix44 matA, matB;
    Matrix44FromQuaternion(&matA, &frameA);
    Matrix44FromQuaternion(&matB, &frameB);
    const Vector4 axes[3] = {matA.Row(0), matA.Row(1), matA.Row(2)};
    float jv[3];
    BuildPointRows(solver, axes, offsetA, offsetB, 6, jv, m_bodyA, m_bodyB);
    const Vector4 dw = JointRelativeSpin(this);
    for (int k = 0; k < 3; ++k) {
        S_PHYS_LCP_ROW* lin = solver->Row(solver->m_rowBase + k);
        // Both right-hand sides are equal because there is no position error to work off, only the
        // difference from the drive velocity.
        lin->rhsVel = lin->rhsPos = jv[k] - m_linearDriveVelocity[k];
        JointSetAngularAxis(solver, 3 + k, matB.Row(k));
        S_PHYS_LCP_ROW* ang = solver->Row(solver->m_rowBase + 3 + k);
        ang->rhsVel = ang->rhsPos = JointDot(matB.Row(k), dw) - m_driveVelocity[k];
    }
    for (float& s : m_storedImpulse) s = 0.0f;
    InitRows(this, solver, 6, 1.0f, 1.0f);
    const float h = solver->m_subStepTime;
    for (int k = 0; k < 6; ++k) {
        S_PHYS_LCP_ROW* r = solver->Row(solver->m_rowBase + k);
        // A force or torque limit times the sub step is an impulse: a limit of 50 with h 0.01
        // allows 0.5 either way. With the drive off both bounds are 0, so the rows exist but can
        // apply nothing.
        const float bound = !m_driveEnabled ? 0.0f : (k < 3 ? m_linearDriveLimit : m_driveMaxTorque) * h;
        r->lo = -bound;
        r->hi = bound;
    }
    FinishRows(solver, 6);
    return 6;
}

}  // namespace fzgl
