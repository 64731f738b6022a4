/*
 * Tests spheres against six planes drawn from a view-projection matrix. BuildFrustumPlanes
 * combines matrix columns into planes and normalises them, so that the distance functions give
 * lengths comparable with a radius. IsStageBoxInView rebuilds the planes on each call from the one
 * shared matrix, so a newly set matrix counts from the next test on.
 */
#include "game/battle/CullFrustum.h"

#include <cmath>
#include <initializer_list>

namespace {

Matrix44 g_battleCullMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// The values index SCullFrustum::planes, so their order is the array's order.
enum CullPlane { kCullLeft, kCullRight, kCullTop, kCullBottom, kCullNear, kCullFar };

Vector4 CullColumn(const Matrix44& m, int c) { return Vector4{m.m[0][c], m.m[1][c], m.m[2][c], m.m[3][c]}; }

Vector4 CullSum(const Vector4& a, const Vector4& b, float sign) {
    return Vector4{a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z, a.w + sign * b.w};
}

}  // namespace

// w is divided as well, or the plane would move: (0, 0, 2, 10) becomes (0, 0, 1, 5), still
// crossing z = -5.
void NormalizePlane(Vector4* plane) {
    const float length = std::sqrt(plane->x * plane->x + plane->y * plane->y + plane->z * plane->z);
    plane->x /= length;
    plane->y /= length;
    plane->z /= length;
    plane->w /= length;
}

float PlaneDistanceXZ(const Vector4& plane, const Vector4& point) {
    return plane.x * point.x + plane.z * point.z + plane.w;
}

float PlaneDistance(const Vector4& plane, const Vector4& point) {
    return plane.x * point.x + plane.y * point.y + plane.z * point.z + plane.w;
}

// Each plane is one clip condition, such as x >= -w for the left. The identity matrix gives (1, 0,
// 0, 1) there, which is x >= -1.
void BuildFrustumPlanes(SCullFrustum* out, const Matrix44& m) {
    const Vector4 c3 = CullColumn(m, 3);
    out->planes[kCullLeft] = CullSum(c3, CullColumn(m, 0), 1.0f);
    out->planes[kCullRight] = CullSum(c3, CullColumn(m, 0), -1.0f);
    out->planes[kCullTop] = CullSum(c3, CullColumn(m, 1), -1.0f);
    out->planes[kCullBottom] = CullSum(c3, CullColumn(m, 1), 1.0f);
    out->planes[kCullNear] = CullSum(c3, CullColumn(m, 2), 1.0f);
    out->planes[kCullFar] = CullSum(c3, CullColumn(m, 2), -1.0f);
    for (Vector4& plane : out->planes) NormalizePlane(&plane);
}

bool IsSphereInFrustumXZ(const SCullFrustum& frustum, const Vector4& centre, float radius) {
    for (const int plane : {kCullLeft, kCullRight, kCullNear, kCullFar}) {
        // With radius 5 a distance of -5 still passes and -6 is out.
        if (PlaneDistanceXZ(frustum.planes[plane], centre) < -radius) return false;
    }
    return true;
}

bool IsSphereInFrustum(const SCullFrustum& frustum, const Vector4& centre, float radius) {
    for (const Vector4& plane : frustum.planes) {
        if (PlaneDistance(plane, centre) < -radius) return false;
    }
    return true;
}

void SetBattleCullMatrix(const Matrix44& viewProjection) { g_battleCullMatrix = viewProjection; }
const Matrix44& GetBattleCullMatrix() { return g_battleCullMatrix; }

bool IsStageBoxInView(const Vector4& centre, float radius) {
    SCullFrustum frustum;
    BuildFrustumPlanes(&frustum, g_battleCullMatrix);
    return IsSphereInFrustum(frustum, centre, radius);
}
