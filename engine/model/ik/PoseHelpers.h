#pragma once
// Small angle and rotation helpers shared by the IK code and the physics joints.
#include "engine/math/MathTypes.h"

namespace fzgl {

// Outside [lower, upper] (wrapping through +-pi when lower > upper): true, with the
// signed move to the nearer limit on the circle. Inside: false, with the move to the
// farther-from-angle limit's side as the callers that ignore it expect.
bool AngleLimitCheck(float angle, float lower, float upper, float* error);
// (y, -x, 0) normalised; (1, 0, 0) when x and y are both near zero.
Vector4* PerpendicularVector(const Vector4* direction, Vector4* out);
// out = b' conj(a), b' = -b when shortest is set and -b is nearer to a.
Quaternion* QuaternionShortestDifference(const Quaternion* a, const Quaternion* b, Quaternion* out, bool shortest);
// Rewrites a transform relative to a parent transform.
Transform* TransformRelative(Transform* transform, const Transform* parent);

}  // namespace fzgl
