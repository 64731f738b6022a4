#pragma once
// The four-float arithmetic every cloth kind uses: positions carry w = 1, directions
// w = 0, and most operations act on all four components so w rides along unchanged.
#include "engine/math/MathTypes.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace fzgl {

inline Vector4 ClothAdd(const Vector4& a, const Vector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline Vector4 ClothSub(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline Vector4 ClothScale(const Vector4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline float ClothDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float ClothLengthSq3(const Vector4& a) { return ClothDot3(a, a); }
// xyz cross product; w 0.
inline Vector4 ClothCross3(const Vector4& a, const Vector4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
// Row vector times the full matrix (w takes part).
inline Vector4 ClothTransform4(const Vector4& v, const Matrix44& m) {
    Vector4 r;
    float* o = &r.x;
    for (int c = 0; c < 4; ++c) o[c] = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + v.w * m.m[3][c];
    return r;
}
// Row vector's xyz times the 3x3 part; w 0.
inline Vector4 ClothRotate3(const Vector4& v, const Matrix44& m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2], 0.0f};
}
inline Vector4 ClothRow(const Matrix44& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]}; }
inline void ClothSetRow(Matrix44* m, int r, const Vector4& v) {
    m->m[r][0] = v.x;
    m->m[r][1] = v.y;
    m->m[r][2] = v.z;
    m->m[r][3] = v.w;
}
// a x b in row-vector order: transform by a, then by b.
inline Matrix44 ClothProduct(const Matrix44& a, const Matrix44& b) {
    Matrix44 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}
inline Matrix44 ClothIdentity() { return Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }
// A bone matrix as the root: w of rows 0-2 cleared, row 3's set to 1.
inline Matrix44 ClothRootFromBone(const Matrix44& bone) {
    Matrix44 r = bone;
    r.m[0][3] = r.m[1][3] = r.m[2][3] = 0.0f;
    r.m[3][3] = 1.0f;
    return r;
}
// Orthonormal from the z and y rows, translation kept (collision shapes of type 3 and
// the sub-step rotation root).
Matrix44 ClothOrthonormalFromZY(const Matrix44& m);
// The general 4x4 inverse (every element read).
Matrix44 ClothGeneralInverse(const Matrix44& m);

// Whether every value is finite (the section checks of the cloth kinds).
inline bool ClothFinite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}
// A neighbour index of a grid of N particles: below N, or none.
inline bool ClothNeighbourOk(std::uint32_t i, std::uint32_t N) { return i == 0xFFFFFFFFu || i < N; }

} // namespace fzgl
