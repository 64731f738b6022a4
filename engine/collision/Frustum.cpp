/*
 * Builds six outward planes from a view-projection matrix and tests points, boxes and other shapes
 * against them. Building sets the planes first and then the sign bytes, which the axis-aligned box
 * test reads to choose a corner. Other shapes go through one template that asks a support function
 * for the point deepest behind each plane. Corners are found by intersecting three planes at a
 * time, and both the bounding box and the plane-cut test work from them. The shape tests reject
 * only what lies wholly beyond a single plane, so a shape outside near an edge or corner can still
 * pass.
 */
#include "engine/collision/Frustum.h"

#include <cmath>

#include "engine/collision/Geometry.h"
#include "engine/collision/HullQueries.h"
#include "engine/collision/MeshQueries.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/Support.h"
#include "engine/math/Math.h"

namespace fzgl {

namespace {

// Test order: the side planes first, then the far/near slot 4, then top/bottom, then 5.
constexpr int kPlaneOrder[6] = {0, 1, 4, 2, 3, 5};

Vector4 Column(const Matrix44& m, int j) { return Vector4{m.m[0][j], m.m[1][j], m.m[2][j], m.m[3][j]}; }

template <typename Shape>
using SupportFn = Vector4* (*)(const Shape&, Vector4*, const Vector4&);

// Takes the support point against each outward normal, the shape's furthest point inward. If even
// that point is outside, the whole shape is, and the remaining planes need no test.
template <typename Shape>
bool ShapeInFrustum(const Shape& shape, const S_FRUSTUM& f, SupportFn<Shape> support) {
    for (int i : kPlaneOrder) {
        const S_PLANE& plane = f.planes[i];
        const Vector4 back{-plane.nd.x, -plane.nd.y, -plane.nd.z, 0.0f};
        Vector4 p;
        support(shape, &p, back);
        // The strict comparison keeps a shape that only touches the plane, at distance 0.
        if (GetPlaneDistance(plane, p) > 0.0f) return false;
    }
    return true;
}

}  // namespace

float PlaneDot4(const S_PLANE& plane, const Vector4& v) {
    // With v.w = 1 this is the signed distance for a unit plane; with v.w = 0 the offset drops out
    // and only the direction counts.
    return plane.nd.x * v.x + plane.nd.y * v.y + plane.nd.z * v.z + plane.nd.w * v.w;
}

bool IsPlaneDot4Positive(const S_PLANE& plane, const Vector4& v) { return PlaneDot4(plane, v) > 0.0f; }

S_PLANE* NormalizePlane(const S_PLANE& plane, S_PLANE* out) {
    // The offset is scaled with the normal, so the plane stays where it is: (0, 0, 2, 6) becomes
    // (0, 0, 1, 3). The normal must not be zero.
    out->nd = plane.nd * (1.0f / Length3(plane.nd));
    return out;
}

void SetFrustumPlanes(S_FRUSTUM* f, const Matrix44& m, bool farFirst, uint8_t options) {
    // Points are row vectors here, so clip x, y, z and w are the dot products of the point with
    // columns 0 to 3.
    const Vector4 c0 = Column(m, 0), c1 = Column(m, 1), c2 = Column(m, 2), c3 = Column(m, 3);
    // Each clip condition is rewritten as a value that is at most 0 inside. For example x >= -w
    // becomes -(c3 + c0) · p <= 0, and z <= w becomes (c2 - c3) · p <= 0.
    const Vector4 nearPlane = (options & FRUSTUM_NEAR_Z_ZERO) ? -c2 : -(c3 + c2);
    const Vector4 farPlane = c2 - c3;
    const Vector4 raw[6] = {-(c3 + c0), c0 - c3, -(c3 + c1), c1 - c3, farFirst ? farPlane : nearPlane,
                            farFirst ? nearPlane : farPlane};
    for (int i = 0; i < 6; ++i) NormalizePlane(S_PLANE{raw[i]}, &f->planes[i]);
}

// Must run again whenever the planes change, or box tests will pick corners for the old normals.
// The result is the z sign of the last plane.
uint8_t UpdateFrustumSigns(S_FRUSTUM* f) {
    uint8_t last = 0;
    for (int i = 0; i < 6; ++i) {
        f->signs[i][0] = f->planes[i].nd.x < 0.0f ? 1 : 0;
        f->signs[i][1] = f->planes[i].nd.y < 0.0f ? 1 : 0;
        f->signs[i][2] = last = f->planes[i].nd.z < 0.0f ? 1 : 0;
        f->signs[i][3] = 0;
    }
    return last;
}

uint8_t BuildFrustum(S_FRUSTUM* f, const Matrix44& m, bool farFirst, uint8_t options) {
    SetFrustumPlanes(f, m, farFirst, options);
    return UpdateFrustumSigns(f);
}

uint8_t BuildFrustumFromMatrix(S_FRUSTUM* f, const Matrix44& m, uint8_t options) {
    // Handedness of the basis: the sign of one component of (c0 x c1) * c2.
    Vector4 a{m.m[0][0], m.m[1][0], m.m[2][0], 0.0f}, b{m.m[0][1], m.m[1][1], m.m[2][1], 0.0f};
    a = a * (1.0f / Length3(a));
    b = b * (1.0f / Length3(b));
    const Vector4 k = Cross3V(a, b);
    // Compares the x of the cross product with the x of the third column, and falls back to y when
    // x is too small for a reliable sign. A product of 0 or more puts the far plane in slot 4.
    const bool farFirst = std::fabs(k.x) > 0.001f ? k.x * m.m[0][2] >= 0.0f : k.y * m.m[1][2] >= 0.0f;
    return BuildFrustum(f, m, farFirst, options);
}

void GetFrustumCorners(const S_FRUSTUM& f, Vector4 out[8]) {
    // Each row names a slot 4 or 5 plane, a side plane, and top (3) or bottom (2). The first four
    // corners go round the top and the last four follow the same path along the bottom.
    static const int kCorner[8][3] = {{4, 0, 3}, {4, 1, 3}, {5, 1, 3}, {5, 0, 3},
                                      {4, 0, 2}, {4, 1, 2}, {5, 1, 2}, {5, 0, 2}};
    for (int i = 0; i < 8; ++i) {
        const Vector4& a = f.planes[kCorner[i][0]].nd;
        const Vector4& b = f.planes[kCorner[i][1]].nd;
        const Vector4& c = f.planes[kCorner[i][2]].nd;
        // The normals are the columns, so the row vector p times this matrix gives the three dot
        // products. Setting them to the negated offsets puts p on all three planes, and the
        // inverse solves for p.
        const Matrix44 n{{{a.x, b.x, c.x, 0.0f}, {a.y, b.y, c.y, 0.0f}, {a.z, b.z, c.z, 0.0f}, {0, 0, 0, 1}}};
        Matrix44 inv;
        Vector4 det;
        Matrix44Inverse(&inv, &det, &n);
        const Vector4 rhs{-a.w, -b.w, -c.w, 1.0f};
        Vector4Transform(&out[i], &inv, &rhs);
    }
}

void GetFrustumAabb(const S_FRUSTUM& f, S_AABB* out, Vector4* corners) {
    Vector4 c[8];
    GetFrustumCorners(f, c);
    // Both bounds start at corner 0, so a later value can pass only one of them and the else-if
    // below misses nothing.
    Vector4 mx = WithW(c[0], 0.0f), mn = mx;
    for (int i = 1; i < 8; ++i) {
        const float* p = &c[i].x;
        float* hi = &mx.x;
        float* lo = &mn.x;
        for (int k = 0; k < 3; ++k) {
            if (p[k] < lo[k]) {
                lo[k] = p[k];
            } else if (p[k] > hi[k]) {
                hi[k] = p[k];
            }
        }
    }
    out->maximum = mx;
    out->minimum = mn;
    // A flat axis would give equal bounds, so its minimum is lowered slightly.
    SeparateEqualIntervalBounds(out);
    if (corners != nullptr) {
        for (int i = 0; i < 8; ++i) corners[i] = c[i];
    }
}

bool IsPointInFrustum(const S_FRUSTUM& f, const Vector4& p) {
    for (const S_PLANE& plane : f.planes) {
        // Written as a negated <= so that a NaN distance counts as outside. A point on a plane is
        // inside.
        if (!(GetPlaneDistance(plane, p) <= 0.0f)) return false;
    }
    return true;
}

bool IsAabbInFrustum(const S_AABB& box, const S_FRUSTUM& f) {
    for (int i : kPlaneOrder) {
        const uint8_t* s = f.signs[i];
        // A negative normal component takes the maximum, otherwise the minimum, which gives the
        // corner furthest inward. For normal (-1, 0, 0) that is the corner with maximum x.
        const Vector4 nearest{s[0] ? box.maximum.x : box.minimum.x, s[1] ? box.maximum.y : box.minimum.y,
                              s[2] ? box.maximum.z : box.minimum.z, 0.0f};
        if (GetPlaneDistance(f.planes[i], nearest) >= 0.0f) return false;
    }
    return true;
}

bool IsAabbInFrustum(const S_FRUSTUM& f, const S_AABB& box) { return IsAabbInFrustum(box, f); }

bool IsOrientedBoxInFrustum(const S_ORIENTED_BOX& b, const S_FRUSTUM& f) {
    return ShapeInFrustum<S_ORIENTED_BOX>(b, f, GetOrientedBoxSupport);
}
bool IsCapsuleInFrustum(const S_CAPSULE& c, const S_FRUSTUM& f) {
    return ShapeInFrustum<S_CAPSULE>(c, f, GetCapsuleSupport);
}
bool IsCylinderInFrustum(const S_CYLINDER& c, const S_FRUSTUM& f) {
    return ShapeInFrustum<S_CYLINDER>(c, f, GetCylinderSupport);
}
bool IsSegmentInFrustum(const S_SEGMENT& s, const S_FRUSTUM& f) {
    return ShapeInFrustum<S_SEGMENT>(s, f, GetSegmentSupport);
}
bool IsSphereInFrustum(const S_SPHERE& s, const S_FRUSTUM& f) {
    return ShapeInFrustum<S_SPHERE>(s, f, GetSphereSupport);
}
bool IsTriangleInFrustum(const S_TRIANGLE& t, const S_FRUSTUM& f) {
    return ShapeInFrustum<S_TRIANGLE>(t, f, GetTriangleSupport);
}
bool IsTriangleInFrustum(const S_FRUSTUM& f, const S_TRIANGLE& t) { return IsTriangleInFrustum(t, f); }

namespace {
Vector4* FrustumHullSupport(const S_SHAPE_INSTANCE& hull, Vector4* out, const Vector4& d) {
    // The null argument declines the optional last output; only the support point matters here.
    return ConvexMeshSupport(hull, out, d, nullptr);
}
Vector4* FrustumMeshSupport(const S_SHAPE_INSTANCE& mesh, Vector4* out, const Vector4& d) {
    // Adapts the mesh query to the signature the template expects by returning the output pointer.
    TriangleMeshSupportPoint(mesh, out, d);
    return out;
}
}  // namespace

bool IsConvexMeshInFrustum(const S_SHAPE_INSTANCE& hull, const S_FRUSTUM& f) {
    return ShapeInFrustum<S_SHAPE_INSTANCE>(hull, f, FrustumHullSupport);
}
bool IsMeshInFrustum(const S_SHAPE_INSTANCE& mesh, const S_FRUSTUM& f) {
    return ShapeInFrustum<S_SHAPE_INSTANCE>(mesh, f, FrustumMeshSupport);
}

bool DoesPlaneCutFrustum(const S_PLANE& plane, const S_FRUSTUM& f) {
    Vector4 c[8];
    GetFrustumCorners(f, c);
    int nonNegative = 0;
    bool anyPositive = false;
    for (const Vector4& p : c) {
        const float d = PlaneDot4(plane, p);
        if (d >= 0.0f) ++nonNegative;
        if (d > 0.0f) anyPositive = true;
    }
    // Needs one corner strictly in front and one strictly behind. A plane that merely touches a
    // corner or face has no corner on one of the sides and does not cut.
    return nonNegative < 8 && anyPositive;
}

}  // namespace fzgl
