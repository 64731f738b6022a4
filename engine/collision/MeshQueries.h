#pragma once
// Primitive queries against a triangle mesh placed by an instance record (data: an
// S_MESH_VIEW): overlap, closest points, rays and support. The shape is moved into mesh
// space once; the tree walks of MeshWalk.h visit the triangles; answers go back to world
// space. The instance matrix is rotation times a uniform scale plus translation.

#include "engine/collision/CollisionData.h"
#include "engine/collision/MeshImage.h"

namespace fzgl {

struct S_RAY_QUERY_OPTIONS;

inline const S_MESH_VIEW& MeshOf(const S_SHAPE_INSTANCE& mesh) { return *static_cast<const S_MESH_VIEW*>(mesh.data); }

// True when the shape overlaps a triangle; stops at the first.
bool OverlapShapeMesh(const S_SPHERE& shape, const S_SHAPE_INSTANCE& mesh);
bool OverlapShapeMesh(const S_CAPSULE& shape, const S_SHAPE_INSTANCE& mesh);
bool OverlapShapeMesh(const S_CYLINDER& shape, const S_SHAPE_INSTANCE& mesh);
bool OverlapShapeMesh(const S_ORIENTED_BOX& shape, const S_SHAPE_INSTANCE& mesh);
bool OverlapShapeMesh(const S_AABB& shape, const S_SHAPE_INSTANCE& mesh);
bool OverlapShapeMesh(const S_SEGMENT& shape, const S_SHAPE_INSTANCE& mesh);
bool OverlapShapeMesh(const S_TRIANGLE& shape, const S_SHAPE_INSTANCE& mesh);
bool OverlapMeshShape(const S_SHAPE_INSTANCE& mesh, const S_TRIANGLE& shape);
// A placed convex hull against a placed mesh (the hull first).
bool OverlapConvexMesh(const S_SHAPE_INSTANCE& hull, const S_SHAPE_INSTANCE& mesh);
bool ClosestPointsConvexMesh(Vector4* pointHull, Vector4* pointMesh, const S_SHAPE_INSTANCE& hull,
                             const S_SHAPE_INSTANCE& mesh);

// True when apart, with the closest points (world, w 1); false when the shape touches a
// triangle (outputs untouched). Best first over the tree; of equal distances the first
// triangle scanned keeps its points.
bool ClosestPointsShapeMesh(Vector4* pointShape, Vector4* pointMesh, const S_SPHERE& shape, const S_SHAPE_INSTANCE& mesh);
bool ClosestPointsShapeMesh(Vector4* pointShape, Vector4* pointMesh, const S_CAPSULE& shape,
                            const S_SHAPE_INSTANCE& mesh);
bool ClosestPointsShapeMesh(Vector4* pointShape, Vector4* pointMesh, const S_CYLINDER& shape,
                            const S_SHAPE_INSTANCE& mesh);
bool ClosestPointsShapeMesh(Vector4* pointShape, Vector4* pointMesh, const S_ORIENTED_BOX& shape,
                            const S_SHAPE_INSTANCE& mesh);
bool ClosestPointsShapeMesh(Vector4* pointShape, Vector4* pointMesh, const S_SEGMENT& shape,
                            const S_SHAPE_INSTANCE& mesh);
bool ClosestPointsShapeMesh(Vector4* pointShape, Vector4* pointMesh, const S_TRIANGLE& shape,
                            const S_SHAPE_INSTANCE& mesh);
bool ClosestPointsMeshShape(Vector4* pointMesh, Vector4* pointShape, const S_SHAPE_INSTANCE& mesh,
                            const S_TRIANGLE& shape);

// Closest hit (the first of equal distances met); options may be null (no culling, no
// bound). A positive maximum length gives the answer of the unbounded cast when that hit
// lies within the length of the origin (world units), else none, and spares the search
// every box beyond it.
bool CastRayTriangleMesh(Vector4* point, Vector4* normal, const S_SHAPE_INSTANCE& mesh, const S_RAY& ray,
                         const S_RAY_QUERY_OPTIONS* options);
bool RayHitsTriangleMesh(const S_SHAPE_INSTANCE& mesh, const S_RAY& ray, const S_RAY_QUERY_OPTIONS* options);

// The vertex farthest along the direction (largest dot product; the first met of equal
// ones) in world space with w 0, and the mesh-space triangle that holds it.
void TriangleMeshSupport(const S_SHAPE_INSTANCE& mesh, Vector4* point, S_TRIANGLE* triangle, const Vector4& direction);
void TriangleMeshSupportPoint(const S_SHAPE_INSTANCE& mesh, Vector4* point, const Vector4& direction);

}  // namespace fzgl
