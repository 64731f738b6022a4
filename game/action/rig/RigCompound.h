#pragma once
// Compound rig operations over matrix operands. X x Y applies X first, then Y.
#include "game/action/rig/RigTypes.h"

// out = D x Euler(weighted angles of B relative to C x A) x (C x A).
void RtRigWeightedEulerRotation(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, RtRigOperand c,
                                RtRigOperand d, RtRigOperand weights);
// The same with a translation led by the unweighted angles in degrees: x by gain x, the
// y offset by the z angle and gain y, the z offset by the y angle and gain z.
void RtRigWeightedEulerRotationWithOffset(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b,
                                          RtRigOperand c, RtRigOperand d, RtRigOperand weights, RtRigOperand gains);
// A rotation about an axis in the YZ plane that turns with the target point; never more
// than half a turn.
Matrix44* RtRigCorrectiveRotation(Matrix44* out, const Matrix44* m, const Matrix44* r, const Matrix44* p,
                                  const Vector4* target, float minimumFactor);
// The first element mirrored against the others, as the pair of limbs it serves.
void RtRigLimitedAim(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, RtRigOperand c, RtRigOperand d,
                     RtRigOperand k, float g1, float g2, float g3, float g4, float g5, float g6);

struct RtRigCorrectiveGroups {
    RtRigOperand out, x1, f, x2, m, r1, r2, y, z, p0, p1, p2;
    RtRigOperand points2, points3, points1;
    RtRigArrayView weights;
};
// Three groups of n1, n2 and n3 outputs; the total count is carried but not read.
void RtRigCorrectiveRotationGroups(std::int32_t total, std::int32_t n2, std::int32_t n3, std::int32_t n1,
                                   const RtRigCorrectiveGroups& operands);
