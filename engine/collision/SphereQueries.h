#pragma once
// Shape against sphere: closest points, contact (a point on each and a normal) and
// overlap, each reduced to the shape's nearest point to the sphere's centre. Contact
// normals point from the shape toward the sphere: shape point - sphere point =
// depth * normal. Sphere-first entries exchange the points and negate the normal.

#include "engine/collision/CollisionData.h"

namespace fzgl {

#define OVT_SPHERE_PAIR_QUERIES(Kind, Record)                                                                     \
    bool ClosestPoints##Kind##Sphere(Vector4* pShape, Vector4* pSphere, const Record& shape, const S_SPHERE& sphere); \
    bool Contact##Kind##Sphere(Vector4* pShape, Vector4* pSphere, const Record& shape, const S_SPHERE& sphere,       \
                               Vector4* normal);                                                                 \
    bool Overlap##Kind##Sphere(const Record& shape, const S_SPHERE& sphere);                                      \
    bool ClosestPointsSphere##Kind(Vector4* pSphere, Vector4* pShape, const S_SPHERE& sphere, const Record& shape); \
    bool ContactSphere##Kind(Vector4* pSphere, Vector4* pShape, const S_SPHERE& sphere, const Record& shape,       \
                             Vector4* normal);                                                                   \
    bool OverlapSphere##Kind(const S_SPHERE& sphere, const Record& shape);

OVT_SPHERE_PAIR_QUERIES(Aabb, S_AABB)
OVT_SPHERE_PAIR_QUERIES(OrientedBox, S_ORIENTED_BOX)
OVT_SPHERE_PAIR_QUERIES(Capsule, S_CAPSULE)
OVT_SPHERE_PAIR_QUERIES(Cylinder, S_CYLINDER)
OVT_SPHERE_PAIR_QUERIES(Segment, S_SEGMENT)
OVT_SPHERE_PAIR_QUERIES(Triangle, S_TRIANGLE)
// A placed hull; its middle is the placement's translation.
OVT_SPHERE_PAIR_QUERIES(Convex, S_SHAPE_INSTANCE)
#undef OVT_SPHERE_PAIR_QUERIES

bool ClosestPointsSphereSphere(Vector4* pA, Vector4* pB, const S_SPHERE& a, const S_SPHERE& b);
bool ContactSphereSphere(Vector4* pA, Vector4* pB, const S_SPHERE& a, const S_SPHERE& b, Vector4* normal);
bool OverlapSphereSphere(const S_SPHERE& a, const S_SPHERE& b);

// A test that always answers no, for table cells with nothing to test.
bool OverlapNever();

}  // namespace fzgl
