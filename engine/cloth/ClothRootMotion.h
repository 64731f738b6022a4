#pragma once
// The root bone's motion as every cloth kind feels it: velocities and accelerations of
// the step in the axes of the new root matrix, gravity less the root's acceleration,
// and the wind. Lengths in centimetres, times in seconds.
#include "engine/math/MathTypes.h"

namespace fzgl {

struct S_CLOTH_ROOT_MOTION {
    Vector4 linearVelocity;      // held before this step
    Vector4 linearAcceleration;  // of this step, after limiting
    Vector4 angularVelocity;     // rotation vector per second, held before this step
    Vector4 angularAcceleration; // of this step, after limiting
    Vector4 gravity;             // effective: gravity minus the linear acceleration
    Vector4 wind;
};

// Axis times angle of a rotation's 3x3 part; an exact half turn answers (0, pi, 0, 0)
// whatever its axis.
void RotationVectorFromMatrix(Vector4* out, const Matrix44& m);

// One point's acceleration in the moving root frame (g - alpha x p - w x (w x p) -
// 2 w x v) and its velocity out (v + w x p).
Vector4 ComputeRootFrameAcceleration(const S_CLOTH_ROOT_MOTION& motion, const Vector4& point,
                                     const Vector4& velocity, Vector4* velocityOut);

} // namespace fzgl
