#pragma once
// One shape against one triangle of a mesh, as the penetration queries see it: the
// pair's penetration (P on the shape, Q on the triangle), measured again against the
// triangle's unbounded plane when it runs along the face normal (the bare triangle gives
// such a shape no depth). Included by the mesh query files only.

#include <cmath>

#include "engine/collision/BoxTriangle.h"
#include "engine/collision/CollisionData.h"
#include "engine/collision/ConvexContacts.h"
#include "engine/collision/ConvexPairQueries.h"
#include "engine/collision/HullQueries.h"
#include "engine/collision/HullSupport.h"
#include "engine/collision/PairQueries.h"
#include "engine/collision/PlaneQueries.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/SphereQueries.h"
#include "engine/collision/TrianglePairs.h"
#include "engine/math/VectorOperators.h"

namespace fzgl {

// Each kind against one triangle (P on the shape, Q on the triangle), and against a
// triangle's unbounded plane (the full depth along its normal).
#define OVT_MESH_CELL_FORWARD(Name, Record, Other, Cell)                              \
    inline bool Name(const Record& s, const Other& o, Vector4* p, Vector4* q) { \
        return Cell(p, q, s, o, nullptr);                                         \
    }
OVT_MESH_CELL_FORWARD(MeshPenetrateTriangle, S_CAPSULE, S_TRIANGLE, ContactCapsuleTriangle)
OVT_MESH_CELL_FORWARD(MeshPenetrateTriangle, S_CYLINDER, S_TRIANGLE, ContactCylinderTriangle)
OVT_MESH_CELL_FORWARD(MeshPenetrateTriangle, S_SEGMENT, S_TRIANGLE, ContactSegmentTriangle)
OVT_MESH_CELL_FORWARD(MeshPenetratePlane, S_ORIENTED_BOX, S_PLANE, ContactOrientedBoxPlane)
OVT_MESH_CELL_FORWARD(MeshPenetratePlane, S_CAPSULE, S_PLANE, ContactCapsulePlane)
OVT_MESH_CELL_FORWARD(MeshPenetratePlane, S_CYLINDER, S_PLANE, ContactCylinderPlane)
OVT_MESH_CELL_FORWARD(MeshPenetratePlane, S_SEGMENT, S_PLANE, ContactSegmentPlane)
OVT_MESH_CELL_FORWARD(MeshPenetratePlane, S_SPHERE, S_PLANE, ContactSpherePlane)
OVT_MESH_CELL_FORWARD(MeshPenetratePlane, S_TRIANGLE, S_PLANE, ContactTrianglePlane)
OVT_MESH_CELL_FORWARD(MeshPenetratePlane, S_SHAPE_INSTANCE, S_PLANE, ContactConvexPlane)
#undef OVT_MESH_CELL_FORWARD

// The named cells of the leaf routines: the penetration of a triangle for the kinds the
// pair family lacks (the normal may be null), and each kind's face refinement: its
// deepest point against the face's plane and that point's foot, false when the shape
// lies wholly in front of it. An interval box is the oriented box it spans.
#define OVT_MESH_PENETRATION_CELL(Kind, Record)                                                             \
    inline bool Penetration##Kind##Triangle(Vector4* pS, Vector4* pT, const Record& s, const S_TRIANGLE& t, \
                                            Vector4* normal) {                                             \
        return MeshPenetrateTriangleWithNormal(s, t, pS, pT, normal);                                      \
    }
#define OVT_MESH_REFINE_CELL(Kind, Record)                                                                         \
    inline bool Refine##Kind##FaceContact(Vector4* pS, Vector4* pT, const Record& s, const S_PLANE& face) {   \
        return MeshPenetratePlane(s, face, pS, pT);                                                          \
    }
#define OVT_MESH_CELL_WITH_NORMAL(Record, Cell)                                                                   \
    inline bool MeshPenetrateTriangleWithNormal(const Record& s, const S_TRIANGLE& t, Vector4* p, Vector4* q, \
                                                Vector4* normal) {                                          \
        return Cell(p, q, s, t, normal);                                                                    \
    }
OVT_MESH_CELL_WITH_NORMAL(S_ORIENTED_BOX, ContactBoxTriangle)
OVT_MESH_CELL_WITH_NORMAL(S_SPHERE, ContactSphereTriangle)
OVT_MESH_CELL_WITH_NORMAL(S_TRIANGLE, ContactTriangleTriangle)
OVT_MESH_CELL_WITH_NORMAL(S_SHAPE_INSTANCE, ContactConvexShape)
#undef OVT_MESH_CELL_WITH_NORMAL
inline S_ORIENTED_BOX MeshBoxOfInterval(const S_AABB& b) {
    S_ORIENTED_BOX box;
    AabbToOrientedBox(&box, b);
    return box;
}
inline bool MeshPenetrateTriangleWithNormal(const S_AABB& s, const S_TRIANGLE& t, Vector4* p, Vector4* q,
                                            Vector4* normal) {
    return ContactBoxTriangle(p, q, MeshBoxOfInterval(s), t, normal);
}
inline bool MeshPenetratePlane(const S_AABB& s, const S_PLANE& n, Vector4* p, Vector4* q) {
    return MeshPenetratePlane(MeshBoxOfInterval(s), n, p, q);
}
template <typename Shape>
bool MeshPenetrateTriangle(const Shape& s, const S_TRIANGLE& t, Vector4* p, Vector4* q) {
    return MeshPenetrateTriangleWithNormal(s, t, p, q, nullptr);
}
OVT_MESH_PENETRATION_CELL(Aabb, S_AABB)
OVT_MESH_PENETRATION_CELL(OrientedBox, S_ORIENTED_BOX)
OVT_MESH_PENETRATION_CELL(ConvexMesh, S_SHAPE_INSTANCE)
OVT_MESH_PENETRATION_CELL(Sphere, S_SPHERE)
OVT_MESH_PENETRATION_CELL(Triangle, S_TRIANGLE)
OVT_MESH_REFINE_CELL(Aabb, S_AABB)
OVT_MESH_REFINE_CELL(OrientedBox, S_ORIENTED_BOX)
OVT_MESH_REFINE_CELL(Capsule, S_CAPSULE)
OVT_MESH_REFINE_CELL(Cylinder, S_CYLINDER)
OVT_MESH_REFINE_CELL(ConvexMesh, S_SHAPE_INSTANCE)
OVT_MESH_REFINE_CELL(Segment, S_SEGMENT)
OVT_MESH_REFINE_CELL(Sphere, S_SPHERE)
OVT_MESH_REFINE_CELL(Triangle, S_TRIANGLE)
#undef OVT_MESH_PENETRATION_CELL
#undef OVT_MESH_REFINE_CELL

// Within e on x, y and z.
inline bool MeshPointsCoincide(const Vector4& a, const Vector4& b, float e) {
    return std::fabs(a.x - b.x) <= e && std::fabs(a.y - b.y) <= e && std::fabs(a.z - b.z) <= e;
}

// Strictly inside (-eps, eps) on x, y and z.
inline bool MeshVectorNearZero(const Vector4& v) {
    const float e = COLLISION_EPSILON;
    return -e < v.x && v.x < e && -e < v.y && v.y < e && -e < v.z && v.z < e;
}

inline Vector4 MeshUnit(const Vector4& v) {
    const float len = std::sqrt(Dot3V(v, v));
    return Vector4{v.x / len, v.y / len, v.z / len, 0.0f};
}

// A penetration along the face normal (P - Q within eps of n) has no depth against the
// bare triangle; P = Q leaves the direction undefined and skips the test.
inline bool MeshRunsAlongFace(const Vector4& p, const Vector4& q, const S_TRIANGLE& t) {
    if (MeshPointsCoincide(p, q, COLLISION_FINE_EPSILON)) return false;
    return MeshPointsCoincide(MeshUnit(WithW(p - q, 0.0f)), t.plane.nd, COLLISION_EPSILON);
}

// The per-triangle penetration of the mesh queries; false when apart.
template <typename Shape>
bool PenetrateMeshTriangle(const Shape& shape, const S_TRIANGLE& t, Vector4* p, Vector4* q) {
    if (!MeshPenetrateTriangle(shape, t, p, q)) return false;
    if (MeshRunsAlongFace(*p, *q, t)) {
        Vector4 pp, qq;
        if (MeshPenetratePlane(shape, t.plane, &pp, &qq)) {
            *p = pp;
            *q = qq;
        }
    }
    return true;
}

}  // namespace fzgl
