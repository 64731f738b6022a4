#pragma once
// Pose operations the IK callers run around a solve: blending two poses and turning
// joints by world-space rotation offsets.
#include <cstdint>

#include "engine/math/MathTypes.h"

namespace fzgl {

class CPose;

// Joints beyond this count are refused by the operations that stage world transforms
// on the stack.
constexpr uint32_t kPoseOpsMaxJoints = 256;

// BlendPosesLocal with root joint 1.
void BlendPoses(CPose* a, CPose* b, float t, CPose* out);
// Local rotations slerped, positions and scales from a, but rootJoint's position mixed.
void BlendPosesLocal(CPose* a, CPose* b, float t, int32_t rootJoint, CPose* out);
// The same, with rootJoint's rotation on the arc the caller chose (b negated by flipRoot).
void BlendPosesLocalArc(CPose* a, CPose* b, float t, int32_t rootJoint, CPose* out, bool flipRoot);
// World rotation of offsetJoints[i] becomes rotation x offsets[i]; false (nothing
// changed) for a pose above kPoseOpsMaxJoints.
bool ApplyWorldRotationOffsets(CPose* pose, const int32_t* offsetJoints, const Quaternion* offsets, int32_t offsetCount);

}  // namespace fzgl
