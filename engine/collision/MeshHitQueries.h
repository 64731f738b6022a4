#pragma once
// A convex shape against a placed triangle mesh, answered as the list of penetrated
// triangles (world space, in walk order, at most the caller's capacity and 64), and the
// mesh's own placement answers: point containment, world bounds, centre, orientation,
// and the collision world's capsule sweep.

#include <cstdint>

#include "engine/collision/CollisionData.h"
#include "engine/collision/MeshCapsuleQueries.h"
#include "engine/collision/MeshImage.h"
#include "engine/math/Math.h"

namespace fzgl {

// Hit count written to out (room for capacity entries): triangles, both points and the
// plane in world space, the plane recomputed from the moved vertices.
int CollideMeshAabb(const S_SHAPE_INSTANCE& mesh, S_MESH_HIT* out, const S_AABB& shape, uint64_t capacity);
// The kinds whose record is moved into mesh space as it is.
#define OVT_MESH_HIT_KINDS(X)                                                                                 \
    X(OrientedBox, S_ORIENTED_BOX) X(Capsule, S_CAPSULE) X(Cylinder, S_CYLINDER) X(ConvexMesh, S_SHAPE_INSTANCE) \
    X(Segment, S_SEGMENT) X(Sphere, S_SPHERE) X(Triangle, S_TRIANGLE)
#define OVT_MESH_HIT_QUERY(Kind, Record) \
    int CollideMesh##Kind(const S_SHAPE_INSTANCE& mesh, S_MESH_HIT* out, const Record& shape, uint64_t capacity);
OVT_MESH_HIT_KINDS(OVT_MESH_HIT_QUERY)
#undef OVT_MESH_HIT_QUERY

// The first min(count, capacity) hits of a mesh-space list carried into the world.
int CopyMeshHitsToWorld(const S_SHAPE_INSTANCE& mesh, const S_MESH_HIT_LIST& hits, S_MESH_HIT* out,
                        uint64_t capacity);

// Inside when some leaf the point reaches has it behind or on every one of its planes.
bool IsPointInsideTriangleMesh(const S_SHAPE_INSTANCE& mesh, const Vector4& point);
// True when the point lies in front of one of the leaf's planes (strictly).
bool IsPointInFrontOfMeshLeaf(const S_SHAPE_INSTANCE& mesh, const S_MESH_NODE& leaf, const Vector4& localPoint);

void GetTriangleMeshAabb(const S_SHAPE_INSTANCE& mesh, S_AABB* out);
void GetTriangleMeshCenter(const S_SHAPE_INSTANCE& mesh, Vector4* out);
void GetMeshOrientation(const S_SHAPE_INSTANCE& mesh, Quaternion* out);

// The collision world's sweep of a capsule against a mesh: the time (0 to 1) and the
// unit world normal of the first contact facing the motion.
bool SweepCapsuleAgainstTriangleMesh(const S_SHAPE_INSTANCE& mesh, float* time, Vector4* normal,
                                     const S_CAPSULE& capsule, const Vector4& motion);

}  // namespace fzgl
