/*
 * Builds camera inputs and boxes for the fits and checks the matrices that come out. Points are
 * row vectors, so translation sits in row 3 of a matrix.
 */
#pragma once
// Set-ups and boxes shared by the fit tests: a camera at the origin looking down -z unless
// a case says otherwise, and axis-aligned boxes written as oriented ones.
#include <cmath>

#include "engine/shadow/ShadowBounds.h"
#include "engine/shadow/ShadowTypes.h"

namespace shadowtest {

// By default the view is 90 degrees high and square, so it spans y from -1 to 1 at the near
// distance and -10 to 10 at the far one. Position and target must differ, because the direction is
// divided by its length.
inline fzgl::ShadowSetup MakeCameraSetup(Vector4 position = {0, 0, 0, 1}, Vector4 target = {0, 0, -1, 1},
                                         float near = 1.0f, float far = 10.0f, float fovY = 1.5707964f,
                                         float aspect = 1.0f) {
    fzgl::ShadowSetup s{};
    s.cameraPosition = position;
    s.cameraTarget = target;
    s.cameraUp = Vector4{0, 1, 0, 0};
    s.cameraNear = near;
    s.cameraFar = far;
    s.cameraFovY = fovY;
    s.cameraAspect = aspect;
    const Vector4 d{target.x - position.x, target.y - position.y, target.z - position.z, 0};
    const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    fzgl::MakeLookToViewMatrix(&s.cameraView, Vector4{d.x / l, d.y / l, d.z / l, 0}, s.cameraUp, position);
    return s;
}

inline fzgl::OrientedBox AxisBox(Vector4 centre, float hx, float hy, float hz) {
    // The three axes carry the half sizes as their lengths, with w 0; the centre's w is set to 1
    // whatever the caller passed.
    return fzgl::OrientedBox{{hx, 0, 0, 0}, {0, hy, 0, 0}, {0, 0, hz, 0}, {centre.x, centre.y, centre.z, 1}};
}

// Includes the perspective divide, so the transformed w must not be zero.
inline Vector4 Project(const Matrix44& m, const Vector4& p) {
    const Vector4 q{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + p.w * m.m[3][0],
                    p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + p.w * m.m[3][1],
                    p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + p.w * m.m[3][2],
                    p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + p.w * m.m[3][3]};
    return Vector4{q.x / q.w, q.y / q.w, q.z / q.w, 1.0f};
}

inline bool AllFinite(const Matrix44& m) {
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace shadowtest
