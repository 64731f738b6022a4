#pragma once
// Value types and constants shared by every math function. Row-vector convention:
// a point p becomes p * M, rows 0-2 are the images of the axes, row 3 the translation.

#include <cstdint>

// A matrix's rows are read and written as vectors over its floats (Matrix44::Row): without
// may_alias an optimised build may move those reads ahead of the float stores and read stale
// rows (box axes came out as garbage and piles fell through their floor).
struct alignas(16) [[gnu::may_alias]] Vector4 {
    float x, y, z, w;
};

// (x, y, z) vector part, w scalar part; identity (0, 0, 0, 1).
struct alignas(16) Quaternion {
    float x, y, z, w;
};

// Row-major: m[r][c]; rows are Vector4 so a row can be handed to the vector functions.
struct alignas(16) Matrix44 {
    float m[4][4];
    Vector4& Row(int r) { return *reinterpret_cast<Vector4*>(m[r]); }
    const Vector4& Row(int r) const { return *reinterpret_cast<const Vector4*>(m[r]); }
};

// Joint transform of poses: scale, then rotate, then translate.
struct alignas(16) Transform {
    Vector4 position;
    Quaternion rotation;
    Vector4 scale;
};

static_assert(sizeof(Vector4) == 16 && sizeof(Quaternion) == 16);
static_assert(sizeof(Matrix44) == 64 && sizeof(Transform) == 48);

namespace mathconst {
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kPi = 3.1415927f;
inline constexpr float kHalfPi = 1.5707964f;
// 100 x float epsilon: "is zero" and "is parallel" tolerance.
inline constexpr float kEpsilon = 1.1920929e-5f;
inline constexpr float kEpsilon100 = 0.0011920929f;
inline constexpr float kOneMinusEpsilon = 0.9999881f;
inline constexpr float kOnePlusEpsilon = 1.0000119f;
inline constexpr float kOneMinusEpsilon100 = 0.9988079f;
}  // namespace mathconst
