/*
 * Reduces each shape-plane query to one support point and its signed distance. Deepest asks the
 * shape's support function for the point farthest against the plane normal, and the sign of that
 * distance settles the closest-point, contact and overlap answers alike. Foot then projects the
 * point onto the plane when a query also reports a plane point. One macro stamps the four queries
 * per shape, so the shapes differ only in record type and support function.
 */
#include "engine/collision/PlaneQueries.h"

#include "engine/collision/Geometry.h"
#include "engine/collision/HullQueries.h"
#include "engine/collision/MeshQueries.h"
#include "engine/collision/Support.h"

namespace fzgl {

namespace {

// Deepest point behind the plane and its signed distance.
template <typename Record>
Vector4 Deepest(const Record& shape, const S_PLANE& plane, Vector4* (*support)(const Record&, Vector4*, const Vector4&),
                float* s) {
    // The fourth component of nd is not part of the normal, so the search direction gets w = 0
    // instead of a negated copy of it.
    const Vector4 back{-plane.nd.x, -plane.nd.y, -plane.nd.z, 0.0f};
    Vector4 p;
    // The result is read from p; the returned pointer is ignored. When a face or edge lies
    // parallel to the plane, several points tie: s is the same for each, but which one is reported
    // depends on the support function.
    support(shape, &p, back);
    *s = GetPlaneDistance(plane, p);
    return p;
}

// Relies on a unit normal, since s is used as a length along it. With normal (0, 1, 0), p = (3,
// -2, 0) and s = -0.5, the foot is (3, -1.5, 0): a negative s moves the point forward.
Vector4 Foot(const Vector4& p, const S_PLANE& plane, float s) {
    return Vector4{p.x - s * plane.nd.x, p.y - s * plane.nd.y, p.z - s * plane.nd.z, 1.0f};
}

// Adapts the hull support call to the three-argument pointer Deepest takes. Hulls and meshes share
// one record type, so the function passed to the macro is what tells them apart.
Vector4* GetPlacedHullSupport(const S_SHAPE_INSTANCE& hull, Vector4* out, const Vector4& d) {
    return ConvexMeshSupport(hull, out, d, nullptr);
}
Vector4* GetPlacedMeshSupport(const S_SHAPE_INSTANCE& mesh, Vector4* out, const Vector4& d) {
    TriangleMeshSupportPoint(mesh, out, d);
    return out;
}

}  // namespace

// Touching (s = 0) counts as contact and overlap, while ClosestPoints returns false for it.
// ClosestPoints writes both points whatever it returns; the contact forms write nothing on a miss
// and accept a null normal. ContactPlane reuses the shape-first form with the point arguments
// swapped, then negates the normal so that it points from the shape toward the plane.
#define OVT_PLANE_DEFINE(Kind, Record, Support)                                                                   \
    bool ClosestPoints##Kind##Plane(Vector4* pShape, Vector4* pPlane, const Record& shape, const S_PLANE& plane) { \
        float s;                                                                                                  \
        const Vector4 p = Deepest<Record>(shape, plane, Support, &s);                                             \
        *pShape = WithW(p, 1.0f);                                                                                 \
        *pPlane = Foot(p, plane, s);                                                                              \
        return s > 0.0f;                                                                                          \
    }                                                                                                             \
    bool Contact##Kind##Plane(Vector4* pShape, Vector4* pPlane, const Record& shape, const S_PLANE& plane,          \
                              Vector4* normal) {                                                                  \
        float s;                                                                                                  \
        const Vector4 p = Deepest<Record>(shape, plane, Support, &s);                                             \
        if (s > 0.0f) return false;                                                                               \
        *pShape = WithW(p, 1.0f);                                                                                 \
        *pPlane = Foot(p, plane, s);                                                                              \
        if (normal != nullptr) *normal = WithW(plane.nd, 0.0f);                                                   \
        return true;                                                                                              \
    }                                                                                                             \
    bool ContactPlane##Kind(Vector4* pPlane, Vector4* pShape, const S_PLANE& plane, const Record& shape,            \
                            Vector4* normal) {                                                                    \
        if (!Contact##Kind##Plane(pShape, pPlane, shape, plane, normal)) return false;                            \
        if (normal != nullptr) *normal = WithW(-*normal, 0.0f);                                                   \
        return true;                                                                                              \
    }                                                                                                             \
    bool Overlap##Kind##Plane(const Record& shape, const S_PLANE& plane) {                                        \
        float s;                                                                                                  \
        Deepest<Record>(shape, plane, Support, &s);                                                               \
        return !(s > 0.0f);                                                                                       \
    }

// Each Kind and Record here must match its line in the header's list, or a declared query is left
// without a definition.
OVT_PLANE_DEFINE(Aabb, S_AABB, GetAabbSupport)
OVT_PLANE_DEFINE(OrientedBox, S_ORIENTED_BOX, GetOrientedBoxSupport)
OVT_PLANE_DEFINE(Capsule, S_CAPSULE, GetCapsuleSupport)
OVT_PLANE_DEFINE(Cylinder, S_CYLINDER, GetCylinderSupport)
OVT_PLANE_DEFINE(Segment, S_SEGMENT, GetSegmentSupport)
OVT_PLANE_DEFINE(Sphere, S_SPHERE, GetSphereSupport)
OVT_PLANE_DEFINE(Triangle, S_TRIANGLE, GetTriangleSupport)
OVT_PLANE_DEFINE(Convex, S_SHAPE_INSTANCE, GetPlacedHullSupport)
OVT_PLANE_DEFINE(Mesh, S_SHAPE_INSTANCE, GetPlacedMeshSupport)
#undef OVT_PLANE_DEFINE

Vector4* ClampPointToPlaneFront(Vector4* out, const S_PLANE& plane, const Vector4& point) {
    // Points in front, or behind by no more than the tolerance, keep their position. At s = -0.25
    // the point moves 0.25 along the normal, onto the plane; at s = 3 it stays put.
    const float s = GetPlaneDistance(plane, point);
    *out = s >= -COLLISION_FINE_EPSILON ? WithW(point, 0.0f) : WithW(point - plane.nd * s, 0.0f);
    return out;
}

}  // namespace fzgl
