#pragma once
// What the joint row builders share: the joint's two frames in the world, and the
// rotational row that either limits, damps or drives the relative rotation about an axis.
#include <cstdint>

#include "engine/math/MathTypes.h"

namespace fzgl {

class CPhysActuatorJoint;
class CPhysJointConstraint;
class CPhysLcp;

// 2 pi / 100: a limit row lets this much overshoot go before it corrects.
inline constexpr float kJointLimitMargin = 0.06283186f;
// pi / 100: alignment errors below this are left alone.
inline constexpr float kJointAlignDeadZone = 0.03141593f;
inline constexpr float kJointLimitImpulseScale = 400.0f;

struct S_JOINT_FRAMES {
    Vector4 anchorA, anchorB;  // world, w 1
    Vector4 offsetA, offsetB;  // anchor minus the centre each body turns about
    Quaternion frameA, frameB;
    Matrix44 matA, matB;
};

void JointFrames(const CPhysJointConstraint* joint, S_JOINT_FRAMES* out);

Vector4 JointCross(const Vector4& a, const Vector4& b);
float JointDot(const Vector4& a, const Vector4& b);
Vector4 JointNormalise(const Vector4& v);
// The relative angular velocity wB - wA of the joint's bodies.
Vector4 JointRelativeSpin(const CPhysJointConstraint* joint);
// A purely rotational row: jAngA = -axis, jAngB = +axis.
void JointSetAngularAxis(CPhysLcp* solver, int32_t row, const Vector4& axis);

// Row `row` (relative to the joint's first) after InitRows: a one-sided limit row when
// err is not 0 and the drive is off, otherwise a drive row or a friction row. A change of
// *flag clears the row's warm start.
void JointAngularLimitRow(CPhysActuatorJoint* joint, CPhysLcp* solver, int32_t row, const Vector4& axis, float err,
                          float driveTarget, float frictionTorque, float erp, uint8_t* flag);

// 0 inside [lower, upper], else the signed move back to the nearer limit.
float JointLimitError(float angle, float lower, float upper);

}  // namespace fzgl
