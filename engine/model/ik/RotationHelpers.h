#pragma once
// The IK code's own rotation and interpolation helpers, beside the program-wide ones of
// engine/math. Its axis-angle conversion answers an angle in [0, 2 pi] with the axis
// (1, 0, 0) for no rotation, which the log and squad interpolation rely on.
#include "engine/math/MathTypes.h"

namespace fzgl {

void QuaternionToAxisAngle(const Quaternion* q, Vector4* axis, float* angle);
Quaternion* QuaternionLog(const Quaternion* q, Quaternion* out);
Quaternion* QuaternionExp(const Quaternion* v, Quaternion* out);
// Takes the arc the caller chose (no sign flip); q1 = +-q0 answers q0.
Quaternion* QuaternionSlerpArc(const Quaternion* q0, const Quaternion* q1, float t, Quaternion* out);
// Between q1 and q2, q0 and q3 their neighbours.
Quaternion* QuaternionSquad(const Quaternion* q0, const Quaternion* q1, const Quaternion* q2, const Quaternion* q3,
                            float t, Quaternion* out);
Quaternion* QuaternionSquadFromControls(const Quaternion* a, const Quaternion* sa, const Quaternion* sb,
                                        const Quaternion* b, float t, Quaternion* out);
Quaternion* QuaternionConjugate(Quaternion* out, const Quaternion* q);
float QuaternionLength(const Quaternion* q);
// False (transform unchanged) for a near-zero quaternion.
bool SetRotationNormalized(Transform* transform, const Quaternion* q);

Vector4* CatmullRom(const Vector4* p0, const Vector4* p1, const Vector4* p2, const Vector4* p3, float t, Vector4* out);
// record[2..5] = value at low, value at high, low, high.
float RampValue(const float* record, float x);
float AngularDistance(float a, float b);
bool IsUnitLength(const Vector4* v, float tolerance);
void ClampLength2(float* x, float* y, float max);
void ClampLength3(float* x, float* y, float* z, float max);
void ClampAbs(float* x, float max);

// Inverse of an affine matrix whose first three rows are mutually orthogonal.
Matrix44* AffineInverse(Matrix44* out, const Matrix44* m);
Vector4* TransformDirection(const Matrix44* m, Vector4* out, const Vector4* v);

}  // namespace fzgl
