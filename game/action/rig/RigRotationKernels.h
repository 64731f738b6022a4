#pragma once
// The rig's rotation and matrix kernels. Axis-angle rotations keep the axis in x, y, z
// (any length) and the angle in radians in w; Euler angles are degrees.
#include "game/action/rig/RigTypes.h"

void RtRigQuaternionMultiply(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b);
void RtRigQuaternionConjugate(std::int32_t n, RtRigOperand out, RtRigOperand a);
void RtRigQuaternionFromMatrix(std::int32_t n, RtRigOperand out, RtRigOperand matrices);
void RtRigQuaternionToAxisAngle(std::int32_t n, RtRigOperand out, RtRigOperand a);
void RtRigAxisAngleToQuaternion(std::int32_t n, RtRigOperand out, RtRigOperand a);
// One rotation: identity for an axis too short to carry a direction.
Quaternion* RtRigAxisAngleQuaternionSafe(Quaternion* out, const Vector4* axis, float angle);
void RtRigEulerToQuaternion(std::int32_t n, RtRigOperand out, RtRigOperand e);
void RtRigEulerToAxisAngle(std::int32_t n, RtRigOperand out, RtRigOperand e);
void RtRigAxisAngleToEuler(std::int32_t n, RtRigOperand out, RtRigOperand r);
void RtRigComposeAxisAngles(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b);
// a first, then b with its angle scaled by the weight.
void RtRigComposeAxisAnglesWeighted(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, float weight);
void RtRigAxisAngleDifference(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b);
void RtRigRotateVectorsAxisAngle(std::int32_t n, RtRigOperand out, RtRigOperand r, RtRigOperand v,
                                 std::int32_t rStride, std::int32_t vStride);
void RtRigSlerp(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, float t, bool clamp,
                std::int32_t aStride, std::int32_t bStride);
void RtRigSlerpArray(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, RtRigArrayView t, bool clamp,
                     std::int32_t aStride, std::int32_t bStride, std::int32_t tStride);
// The aim direction becomes the local Y axis; the up vector fixes Z.
void RtRigAimAxisAngle(std::int32_t n, RtRigOperand out, RtRigOperand aim, RtRigOperand up, std::int32_t aimStride,
                       std::int32_t upStride);

// out = b x a, as Matrix44Multiply.
void RtRigMultiplyMatrices(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b);
void RtRigMultiplyMatrices3x3(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b);
void RtRigInvertMatrices(std::int32_t n, RtRigOperand out, RtRigOperand a);
// A singular element leaves its output as it was.
void RtRigInvertMatrices3x3(std::int32_t n, RtRigOperand out, RtRigOperand a);
void RtRigScaleFromMatrices(std::int32_t n, RtRigOperand out, RtRigOperand a);
void RtRigMatrixFromScaleQuaternionTranslation(std::int32_t n, RtRigOperand out, RtRigOperand s, RtRigOperand q,
                                               RtRigOperand t);
void RtRigMatrixFromScaleAxisAngleTranslation(std::int32_t n, RtRigOperand out, RtRigOperand s, RtRigOperand r,
                                              RtRigOperand t, std::int32_t sStride, std::int32_t rStride,
                                              std::int32_t tStride);
// Each output is written only when its base is not null.
void RtRigDecomposeEuler(std::int32_t n, RtRigOperand scale, RtRigOperand rotation, RtRigOperand translation,
                         RtRigOperand matrices);
void RtRigDecomposeQuaternion(std::int32_t n, RtRigOperand scale, RtRigOperand rotation, RtRigOperand translation,
                              RtRigOperand matrices);
void RtRigDecomposeAxisAngle(std::int32_t n, RtRigOperand scale, RtRigOperand rotation, RtRigOperand translation,
                             RtRigOperand matrices);

// The shared steps of the rotation kernels, for the joint and compound operations.
namespace rtrig {
// Identity for an axis whose squared length lies within epsilon.
Quaternion AxisAngleToQuaternion(const Vector4& r);
// The quaternion of a matrix whose first three rows are normalised first, normalised.
Quaternion QuaternionOfMatrixRows(const Matrix44& m);
// Rows 0-2 divided by their x, y, z lengths, w of each row carried.
Matrix44 NormalizedRows(const Matrix44& m);
} // namespace rtrig
