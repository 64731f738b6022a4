#pragma once
// Four-lane value operators for geometry code that reads better as formulas. They
// touch every lane, w included; code that must keep w writes it explicitly.

#include "engine/math/MathTypes.h"

inline Vector4 operator+(const Vector4& a, const Vector4& b) {
    return Vector4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline Vector4 operator-(const Vector4& a, const Vector4& b) {
    return Vector4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline Vector4 operator-(const Vector4& a) { return Vector4{-a.x, -a.y, -a.z, -a.w}; }
inline Vector4 operator*(const Vector4& a, float s) {
    return Vector4{a.x * s, a.y * s, a.z * s, a.w * s};
}
inline Vector4 operator*(float s, const Vector4& a) { return a * s; }
// All four lanes compared as floats, without tolerance: -0 equals 0, a NaN equals nothing.
inline bool operator==(const Vector4& a, const Vector4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
inline bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }

// Three-lane helpers returning values.
inline float Dot3V(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector4 Cross3V(const Vector4& a, const Vector4& b) {
    return Vector4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
inline Vector4 WithW(Vector4 v, float w) {
    v.w = w;
    return v;
}
