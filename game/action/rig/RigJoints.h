#pragma once
// Joint-hierarchy conversions of the rig. Scale travels down a chain as its own vector:
// a parent's scale scales its children's translations and multiplies into their scales
// but never enters the rotation matrices.
#include "game/action/rig/RigTypes.h"

// World matrices of joints first .. first + n - 1 into out; a joint whose mask byte is 0
// leaves its output as it was. Each joint's world transform is worked out once a call.
void RtRigJointWorldMatrices(std::int32_t n, RtRigOperand out, RtRigJoint* joints, std::int32_t first,
                             const std::uint8_t* mask);
// The inverse: rewrites the local scale, rotation and translation of joints first ..
// first + n - 1 so that they give the world matrices; parents are converted before their
// children when the range is ordered so.
void RtRigJointsFromWorldMatrices(std::int32_t n, RtRigJoint* joints, std::int32_t first, RtRigOperand world,
                                  const std::uint8_t* mask);
// Joints first .. end - 1: a non-zero parent index divides the translation by the factor,
// index 0 multiplies the scale; the swap flag exchanges multiplier and divisor.
void RtRigRescaleJoints(RtRigJoint* joints, std::int32_t first, std::int32_t end, const Vector4* factor, bool swap);
