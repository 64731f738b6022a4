/*
 * Rebuilds a basis from rows 2 and 1 with row 3 copied back afterwards, and wraps the matrix
 * inverse, discarding the determinant it also produces.
 */
#include "engine/cloth/ClothMath.h"

#include "engine/math/MathBasis.h"
#include "engine/math/MathMatrix.h"

namespace fzgl {

Matrix44 ClothOrthonormalFromZY(const Matrix44& m) {
    Matrix44 r;
    MakeBasisFromDirections(&r, ClothRow(m, 2), ClothRow(m, 1));
    for (int c = 0; c < 4; ++c) r.m[3][c] = m.m[3][c];
    return r;
}

Matrix44 ClothGeneralInverse(const Matrix44& m) {
    Matrix44 r;
    Vector4 determinant;
    Matrix44Inverse(&r, &determinant, &m);
    return r;
}

} // namespace fzgl
