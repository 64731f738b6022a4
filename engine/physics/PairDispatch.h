#pragma once
// Queries on two shapes reach the routine written for their pair of kinds through four
// pair tables (one entry per unordered pair) found by a scan of the pair keys; the
// caller's order of the shapes is restored in every answer. Per-kind tables serve a
// shape against a plane and the geometry of a contact feature.

#include <cstdint>

#include "engine/collision/ContactRecord.h"
#include "engine/physics/ShapeKinds.h"

namespace fzgl {

class CCollisionShape;

inline constexpr uint32_t kShapePairKeyCount = 34;
// (higher kind << 16) | lower kind, in table order; mesh-mesh and heightfield-heightfield
// have none.
extern const uint32_t kShapePairKeys[kShapePairKeyCount];

// Index 0..33, or -1 for a pair without a key; swapped is 1 when A's kind is the higher.
int32_t FindShapePairIndex(uint8_t* swapped, const CCollisionShape* a, const CCollisionShape* b);

// A pair without a key answers no contact: Contact and Overlap false, no manifold
// contact, ClosestPoints true with the two shapes' centres.
bool ContactObjects(Vector4* pointA, Vector4* pointB, const CCollisionShape* a, const CCollisionShape* b,
                    Vector4* normal);
int ContactManifoldObjects(S_CONTACT_MANIFOLD* manifold, const CCollisionShape* a, const CCollisionShape* b);
bool ClosestPointsObjects(Vector4* pointA, Vector4* pointB, const CCollisionShape* a, const CCollisionShape* b);
bool OverlapObjects(const CCollisionShape* a, const CCollisionShape* b);

// The plane is {nx, ny, nz, d}; normals point from the plane toward the shape.
bool ClosestPointsObjectPlane(Vector4* pointShape, Vector4* pointPlane, const CCollisionShape* shape,
                              const S_PLANE& plane);
bool OverlapObjectPlane(const CCollisionShape* shape, const S_PLANE& plane);
bool ContactObjectPlane(Vector4* pointShape, Vector4* pointPlane, const CCollisionShape* shape, const S_PLANE& plane,
                        Vector4* normal);

struct alignas(16) S_FEATURE_GEOMETRY_QUERY {
    Vector4 vertices[4];
    Vector4 normal;
    uint16_t vertexIds[4];
    uint64_t result;  // vertices written
    float radius;     // cleared first; spheres, cylinders and capsules set it
    uint64_t feature;
    const CCollisionShape* shape;
};
// Answers the vertex count, also stored in the query.
uint64_t GetObjectFeatureGeometry(S_FEATURE_GEOMETRY_QUERY* query);

// Points and features of the first count contacts exchanged, normals negated.
void FlipContactManifold(S_CONTACT_MANIFOLD* manifold);

}  // namespace fzgl
