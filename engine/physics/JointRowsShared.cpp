/*
 * Places a joint's two frames in the world and writes the rotational rows that the constrained
 * joints put on top of their point rows. A builder calls JointFrames first, measures an angle from
 * the resulting frames, turns it into an error with JointLimitError and hands that to
 * JointAngularLimitRow. Rows are addressed from the solver's m_rowBase, which must already stand
 * at the joint's first row. Between steps only the joint's stored impulses and the caller's limit
 * flag carry over; the vector helpers keep no state.
 */
#include "engine/physics/JointRowsShared.h"

#include <cmath>

#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/model/ik/PoseHelpers.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/Solver.h"
#include "engine/physics/SolverRows.h"

namespace fzgl {

// Runs both bodies through one loop by way of paired pointers, index 0 for A and 1 for B. A body
// at (5, 0, 0) turned 90 degrees about Z with a local anchor (1, 0, 0) gets offset (0, 1, 0) and
// anchor (5, 1, 0).
void JointFrames(const CPhysJointConstraint* joint, S_JOINT_FRAMES* out) {
    const CPhysEntity* bodies[2] = {joint->m_bodyA, joint->m_bodyB};
    const Vector4* locals[2] = {&joint->m_localAnchorA, &joint->m_localAnchorB};
    const Quaternion* relFrames[2] = {&joint->m_frameA, &joint->m_frameB};
    Vector4* anchors[2] = {&out->anchorA, &out->anchorB};
    Vector4* offsets[2] = {&out->offsetA, &out->offsetB};
    Quaternion* frames[2] = {&out->frameA, &out->frameB};
    Matrix44* mats[2] = {&out->matA, &out->matB};
    for (int i = 0; i < 2; ++i) {
        const Vector4& pos = bodies[i]->GetPosition();
        const Quaternion& rot = bodies[i]->GetRotation();
        Vector4 turned;
        QuaternionRotateVector(&turned, &rot, locals[i]);
        *offsets[i] = Vector4{turned.x, turned.y, turned.z, 0.0f};
        *anchors[i] = Vector4{pos.x + turned.x, pos.y + turned.y, pos.z + turned.z, 1.0f};
        // The joint's frame is given in body space, so the body's rotation has to be the left
        // factor.
        QuaternionMultiply(frames[i], &rot, relFrames[i]);
        Matrix44FromQuaternion(mats[i], frames[i]);
    }
}

Vector4 JointCross(const Vector4& a, const Vector4& b) {
    return Vector4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// Ignores w, so points with w 1 and directions with w 0 can be mixed.
float JointDot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A zero vector comes back as zero instead of NaN, so callers cannot assume unit length for
// degenerate input.
Vector4 JointNormalise(const Vector4& v) {
    const float len = std::sqrt(JointDot(v, v));
    if (len <= 0.0f) return Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    return Vector4{v.x / len, v.y / len, v.z / len, 0.0f};
}

Vector4 JointRelativeSpin(const CPhysJointConstraint* joint) {
    const Vector4& a = joint->m_bodyA->m_angularVelocity;
    const Vector4& b = joint->m_bodyB->m_angularVelocity;
    return Vector4{b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
}

// Clearing the linear part leaves a pure torque. The opposite signs on A and B turn the bodies
// against each other without changing their total angular momentum.
void JointSetAngularAxis(CPhysLcp* solver, int32_t row, const Vector4& axis) {
    S_PHYS_LCP_ROW* r = solver->Row(solver->m_rowBase + row);
    for (int c = 0; c < 3; ++c) r->jLinA[c] = r->jLinB[c] = 0.0f;
    r->jAngA[0] = -axis.x;
    r->jAngA[1] = -axis.y;
    r->jAngA[2] = -axis.z;
    r->jAngB[0] = axis.x;
    r->jAngB[1] = axis.y;
    r->jAngB[2] = axis.z;
}

float JointLimitError(float angle, float lower, float upper) {
    float err = 0.0f;
    return AngleRangeCheck(angle, lower, upper, &err) ? err : 0.0f;
}

void JointAngularLimitRow(CPhysActuatorJoint* joint, CPhysLcp* solver, int32_t row, const Vector4& axis, float err,
                          float driveTarget, float frictionTorque, float erp, uint8_t* flag) {
    const float h = solver->m_subStepTime;
    const Vector4 spin = JointRelativeSpin(joint);
    S_PHYS_LCP_ROW* r = solver->Row(solver->m_rowBase + row);
    uint8_t active = 0;
    // The exact comparison works because JointLimitError returns a literal 0 inside the range. An
    // enabled drive takes this branch even when the limit is exceeded.
    if (err == 0.0f || joint->m_driveEnabled) {
        JointSetAngularAxis(solver, row, axis);
        const float jv = JointDot(axis, spin);
        const float bound = joint->m_driveEnabled ? joint->m_driveMaxTorque * h
                                                  : frictionTorque * joint->m_frictionScale * h;
        // Neither drive nor friction corrects a position, so both sides are equal. Friction aims
        // at zero spin within its bound: torque 2, scale 1 and h 0.01 allow 0.02 either way.
        r->rhsVel = r->rhsPos = joint->m_driveEnabled ? jv - driveTarget : jv;
        r->lo = -bound;
        r->hi = bound;
    } else {
        // The row pushes one way only: back into the range, past the margin.
        float excess;
        Vector4 along = axis;
        if (err > 0.0f) {
            excess = err - kJointLimitMargin > 0.0f ? err - kJointLimitMargin : 0.0f;
        } else {
            // The axis is flipped so that a positive impulse leads back into the range in both
            // cases. An err of -0.2 leaves an excess of 0.137; inside the margin the excess is 0,
            // and the row resists moving further out without pulling back.
            excess = err + kJointLimitMargin < 0.0f ? -(err + kJointLimitMargin) : 0.0f;
            along = Vector4{-axis.x, -axis.y, -axis.z, 0.0f};
        }
        JointSetAngularAxis(solver, row, along);
        const float jv = JointDot(along, spin);
        const float s = solver->m_lengthScale;
        r->rhsVel = jv;
        r->rhsPos = jv - excess * erp / h;
        r->lo = 0.0f;
        r->hi = kJointLimitImpulseScale * s * s * h;
        active = 1;
    }
    // An impulse gathered under two-sided bounds does not suit a one-sided row, nor the reverse,
    // so a change of mode starts this row from zero.
    if (active != *flag) joint->m_storedImpulse[row] = 0.0f;
    *flag = active;
}

}  // namespace fzgl
