#pragma once
// The first three columns of a 4 x 4 matrix stored as three rows of four floats (48
// bytes): the form of skinning palettes and per-instance world rows. The rows are
// transposed in registers and each stored whole.
#include "engine/math/MathTypes.h"

#include <cstring>

inline void Matrix44StoreColumns3(const Matrix44& m, void* out) {
    using Float4 = float __attribute__((vector_size(16)));
    Float4 a, b, c, d;
    std::memcpy(&a, m.m[0], 16);
    std::memcpy(&b, m.m[1], 16);
    std::memcpy(&c, m.m[2], 16);
    std::memcpy(&d, m.m[3], 16);
    const Float4 ab01 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const Float4 cd01 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const Float4 ab23 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Float4 cd23 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    const Float4 rows[3] = {__builtin_shufflevector(ab01, cd01, 0, 1, 4, 5),
                            __builtin_shufflevector(ab01, cd01, 2, 3, 6, 7),
                            __builtin_shufflevector(ab23, cd23, 0, 1, 4, 5)};
    std::memcpy(out, rows, sizeof rows);
}
