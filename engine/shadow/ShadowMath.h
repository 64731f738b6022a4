#pragma once
// Small vector steps shared by the shadow fits. The arithmetic is kept in single precision
// and in the order written so that stabilised maps get the same matrices run after run.
#include <cmath>

#include "engine/math/MathMatrix.h"
#include "engine/math/MathTypes.h"
#include "engine/math/MathVector.h"
#include "engine/shadow/ShadowTypes.h"

namespace fzgl::shadowmath {

inline float Dot4(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float Dot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vector4 Cross3(const Vector4& a, const Vector4& b) {
    return Vector4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// Unguarded: the callers never pass a zero vector (they switch hints or refuse first).
inline Vector4 Normalise3(const Vector4& v) {
    const float r = 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return Vector4{v.x * r, v.y * r, v.z * r, 0.0f};
}

inline Vector4 Add4(const Vector4& a, const Vector4& b) { return Vector4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline Vector4 Sub3(const Vector4& a, const Vector4& b) { return Vector4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
inline Vector4 Scale4(const Vector4& a, float s) { return Vector4{a.x * s, a.y * s, a.z * s, a.w * s}; }

inline float MinF(float a, float b) { return b < a ? b : a; }
inline float MaxF(float a, float b) { return b > a ? b : a; }

// p x m with all four components.
inline Vector4 TransformRow(const Vector4& p, const Matrix44& m) {
    Vector4 out;
    Vector4Transform(&out, &m, &p);
    return out;
}

// a x b: a point goes through a, then through b.
inline Matrix44 Product(const Matrix44& a, const Matrix44& b) {
    Matrix44 out;
    Matrix44Product(&out, &a, &b);
    return out;
}

// m x translation(x, y, z).
inline Matrix44 Translated(const Matrix44& m, float x, float y, float z) {
    const Vector4 t{x, y, z, 0.0f};
    Matrix44 out;
    Matrix44Translate(&out, &m, &t);
    return out;
}

inline Matrix44 TranslationMatrix(float x, float y, float z) {
    Matrix44 m;
    Matrix44Identity(&m);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// An oriented box read as the matrix of its rows, and back: box x m carries it.
inline Matrix44 BoxRows(const OrientedBox& b) {
    Matrix44 m;
    m.Row(0) = b.halfAxis0;
    m.Row(1) = b.halfAxis1;
    m.Row(2) = b.halfAxis2;
    m.Row(3) = b.centre;
    return m;
}
inline OrientedBox BoxFromRows(const Matrix44& m) { return OrientedBox{m.Row(0), m.Row(1), m.Row(2), m.Row(3)}; }
inline OrientedBox TransformBox(const OrientedBox& b, const Matrix44& m) { return BoxFromRows(Product(BoxRows(b), m)); }

inline Matrix44 RigidInverse(const Matrix44& m) {
    Matrix44 out;
    Matrix44InverseOrthonormal(&out, &m);
    return out;
}

// A light direction the fits can build a basis from: finite and longer than the epsilon.
// A black or never-set light publishes a zero direction, which would make every fit NaN.
inline bool IsUsableDirection(const Vector4& d) {
    const float lengthSq = d.x * d.x + d.y * d.y + d.z * d.z;
    return std::isfinite(lengthSq) && lengthSq > 1.1920929e-5f * 1.1920929e-5f;
}

}  // namespace fzgl::shadowmath
