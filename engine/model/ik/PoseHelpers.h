#pragma once
// Small angle and rotation helpers shared by the IK code and the physics joints.
#include "engine/math/MathTypes.h"

namespace fzgl {

// Outside [lower, upper] (wrapping through +-pi when lower > upper): true, with the
// signed move to the nearer limit on the circle (a tie takes the upper limit). Inside:
// false, with the move to the nearer limit (a tie takes the lower one); callers use
// the margin as a correction only when the answer is true.
bool AngleRangeCheck(float angle, float lower, float upper, float* margin);
// (y, -x, 0, 0) normalised; (1, 0, 0, 0) when x and y are both near zero.
Vector4* PerpendicularXY(float x, float y, Vector4* out);
// out = b' conj(a), b' = -b when shorter is set and -b is nearer to a.
Quaternion* QuaternionDelta(const Quaternion* a, const Quaternion* b, Quaternion* out, bool shorter);
// Rewrites a world transform as one relative to the world transform parent (the
// inverse of TransformCombine); the position's w becomes 0.
Transform* TransformToLocal(Transform* transform, const Transform* parent);

}  // namespace fzgl
