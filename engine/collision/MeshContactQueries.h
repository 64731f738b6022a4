#pragma once
// Contact queries of a primitive against a placed triangle mesh. The deepest contact
// records every penetrated triangle (a penetration along a face normal measured again
// against the triangle thickened behind its face), keeps those whose shape point lies
// behind the face, and answers the deepest with features (of equal depths the later).
// The combined penetration sums the face normals (weighted by depth) and the
// penetration vectors into one push-out direction. Points are world (w 1); normals
// point from the shape into the mesh.

#include <cstdint>

#include "engine/collision/CollisionData.h"
#include "engine/collision/ContactRecord.h"

namespace fzgl {

struct S_MESH_CONTACT_ENTRY;

// Count of contacts written (0 or 1).
int ContactManifoldShapeMesh(S_CONTACT_MANIFOLD* manifold, const S_ORIENTED_BOX& shape, const S_SHAPE_INSTANCE& mesh);
int ContactManifoldShapeMesh(S_CONTACT_MANIFOLD* manifold, const S_CAPSULE& shape, const S_SHAPE_INSTANCE& mesh);
int ContactManifoldShapeMesh(S_CONTACT_MANIFOLD* manifold, const S_CYLINDER& shape, const S_SHAPE_INSTANCE& mesh);
int ContactManifoldShapeMesh(S_CONTACT_MANIFOLD* manifold, const S_SPHERE& shape, const S_SHAPE_INSTANCE& mesh);
int ContactManifoldShapeMesh(S_CONTACT_MANIFOLD* manifold, const S_TRIANGLE& shape, const S_SHAPE_INSTANCE& mesh);
int ContactManifoldConvexMesh(S_CONTACT_MANIFOLD* manifold, const S_SHAPE_INSTANCE& hull, const S_SHAPE_INSTANCE& mesh);

// True when the shape penetrates the mesh, with a point on each and the push-out normal
// (may be null); outputs untouched otherwise.
#define OVT_MESH_PENETRATION(Record)                                                                           \
    bool ContactShapeMesh(Vector4* pointShape, Vector4* pointMesh, const Record& shape, const S_SHAPE_INSTANCE& mesh, \
                          Vector4* normal);                                                                    \
    bool ContactMeshShape(Vector4* pointMesh, Vector4* pointShape, const S_SHAPE_INSTANCE& mesh, const Record& shape, \
                          Vector4* normal);
OVT_MESH_PENETRATION(S_AABB)
OVT_MESH_PENETRATION(S_ORIENTED_BOX)
OVT_MESH_PENETRATION(S_CAPSULE)
OVT_MESH_PENETRATION(S_CYLINDER)
OVT_MESH_PENETRATION(S_SEGMENT)
OVT_MESH_PENETRATION(S_SPHERE)
OVT_MESH_PENETRATION(S_TRIANGLE)
#undef OVT_MESH_PENETRATION
bool ContactConvexMesh(Vector4* pointHull, Vector4* pointMesh, const S_SHAPE_INSTANCE& hull,
                       const S_SHAPE_INSTANCE& mesh, Vector4* normal);
bool ContactMeshConvex(Vector4* pointMesh, Vector4* pointHull, const S_SHAPE_INSTANCE& mesh,
                       const S_SHAPE_INSTANCE& hull, Vector4* normal);

// The entries the collision world's pair tables bind; they only forward.
#define OVT_MESH_ENTRIES(Kind, Record)                                                                          \
    bool ClosestPoints##Kind##MeshEntry(Vector4* pointShape, Vector4* pointMesh, const Record& shape,           \
                                        const S_SHAPE_INSTANCE& mesh);                                          \
    int ContactManifold##Kind##MeshEntry(S_CONTACT_MANIFOLD* manifold, const Record& shape,                     \
                                         const S_SHAPE_INSTANCE& mesh);                                         \
    bool Contact##Kind##MeshEntry(Vector4* pointShape, Vector4* pointMesh, const Record& shape,                 \
                                  const S_SHAPE_INSTANCE& mesh, Vector4* normal);                               \
    bool Overlap##Kind##MeshEntry(const Record& shape, const S_SHAPE_INSTANCE& mesh);
OVT_MESH_ENTRIES(OrientedBox, S_ORIENTED_BOX)
OVT_MESH_ENTRIES(Capsule, S_CAPSULE)
OVT_MESH_ENTRIES(Cylinder, S_CYLINDER)
OVT_MESH_ENTRIES(Sphere, S_SPHERE)
OVT_MESH_ENTRIES(Triangle, S_TRIANGLE)
OVT_MESH_ENTRIES(Convex, S_SHAPE_INSTANCE)
#undef OVT_MESH_ENTRIES

// Feature words of one candidate: the shape's and the triangle's made to agree (an edge
// against a vertex names the edge on both sides, two vertices the triangle's face ...),
// then vertex words cut to their id.
void MergeContactFeatures(uint64_t* shapeFeature, uint64_t* triangleFeature, const S_MESH_CONTACT_ENTRY& entry);
void TrimVertexFeatures(uint64_t* shapeFeature, uint64_t* triangleFeature);
// A hull's feature after the thick-triangle retry, from the hull ids of portal slots
// 1, 2, 3 (negative: unset): a hull face, an edge, or the feature kept.
uint64_t ApplyRetryHullFeature(uint64_t feature, int32_t a, int32_t b, int32_t c);

}  // namespace fzgl
