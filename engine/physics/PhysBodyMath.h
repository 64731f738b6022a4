#pragma once
// Numerical helpers of the bodies: principal axes of an inertia tensor, keeping a
// composite inertia from getting too thin, and small tests on descriptions.
#include <cstdint>

#include "engine/math/MathTypes.h"

namespace fzgl {

// Cyclic Jacobi rotations on the symmetric upper 3x3 of `inertia`, at most
// `sweepLimit` of them. `rotation` turns the principal frame into the tensor's frame
// (its matrix rows are the principal axes); `moments` gets the diagonal, w 1.
void PhysDiagonalizeInertia(Quaternion* rotation, Vector4* moments, const Matrix44& inertia, int32_t sweepLimit,
                            float tolerance);
// Replaces the moments by those of a box of the same mass and volume whose sides are
// no shorter than a quarter of its longest side.
void PhysConditionInertia(Vector4* moments, float mass);
bool PhysIsUnitQuaternion(const Quaternion& q, float tolerance);

}  // namespace fzgl
