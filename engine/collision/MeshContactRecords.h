#pragma once
// The records that carry a contact query against a triangle mesh: the shape moved into
// mesh space once, a fixed buffer of the penetrated triangles (64 entries; a further one
// overwrites the last), and the extent by which the deepest-contact query thickens a
// triangle. Everything lives on the caller's stack for one query.

#include <cstdint>

#include "engine/collision/CollisionData.h"
#include "engine/collision/InstanceTransform.h"

namespace fzgl {

inline constexpr uint32_t kMeshContactCapacity = 64;

struct alignas(16) S_MESH_CONTACT_ENTRY {
    S_TRIANGLE triangle;  // mesh space, in the instance's winding
    Vector4 p;            // on the query shape, w 0
    Vector4 q;            // on the triangle, w 0
    uint64_t vertexIds[3];  // stored (unmirrored) order
    uint64_t triangleIndex;
    uint64_t shapeFeature;  // 0 unless the per-triangle step found one
};

struct alignas(16) S_MESH_CONTACT_BUFFER {
    S_MESH_CONTACT_ENTRY entries[kMeshContactCapacity];
    uint64_t count = 0;
};

struct alignas(16) S_MESH_PENETRATION_ENTRY {
    S_TRIANGLE triangle;
    Vector4 p, q;  // w 0
};

struct alignas(16) S_MESH_PENETRATION_BUFFER {
    S_MESH_PENETRATION_ENTRY entries[kMeshContactCapacity];
    uint64_t count = 0;
};

// The 65th and later entries replace entry 63: the first 63 are kept as found.
void AddMeshContactEntry(S_MESH_CONTACT_BUFFER* buffer, const S_TRIANGLE& triangle, const Vector4& p,
                         const Vector4& q, const uint16_t vertexIds[3], uint64_t triangleIndex, uint64_t shapeFeature);
void AddMeshPenetrationEntry(S_MESH_PENETRATION_BUFFER* buffer, const S_TRIANGLE& triangle, const Vector4& p,
                             const Vector4& q);

// How far a triangle is thickened behind its face for a shape: twice this.
float GetQueryShapeExtent(const S_ORIENTED_BOX& shape);
float GetQueryShapeExtent(const S_CAPSULE& shape);
float GetQueryShapeExtent(const S_CYLINDER& shape);
float GetQueryShapeExtent(const S_SHAPE_INSTANCE& hull);
float GetQueryShapeExtent(const S_SEGMENT& shape);
float GetQueryShapeExtent(const S_SPHERE& shape);
float GetQueryShapeExtent(const S_TRIANGLE& shape);

// A shape in mesh space (an interval box as the box it spans), then the mesh.
template <typename Shape>
struct S_MESH_CONTACT_QUERY {
    Shape shape;
    S_MESH_CONTACT_BUFFER buffer;
    const S_SHAPE_INSTANCE* mesh;
};

template <typename Shape>
struct S_MESH_PENETRATION_QUERY {
    Vector4 pointA;  // on the query shape, mesh space
    Vector4 pointB;  // on the mesh
    Shape shape;
    S_MESH_PENETRATION_BUFFER buffer;
    const S_SHAPE_INSTANCE* mesh;
};

template <typename Shape>
void InitMeshContactQuery(S_MESH_CONTACT_QUERY<Shape>* query, const Shape& shape, const S_SHAPE_INSTANCE& mesh) {
    query->shape = MoveShapeBy(shape, GetInstanceInverse(mesh));
    query->buffer.count = 0;
    query->mesh = &mesh;
}

template <typename Shape>
void InitMeshPenetrationQuery(S_MESH_PENETRATION_QUERY<Shape>* query, const Shape& shape,
                              const S_SHAPE_INSTANCE& mesh) {
    query->shape = MoveShapeBy(shape, GetInstanceInverse(mesh));
    query->buffer.count = 0;
    query->mesh = &mesh;
}

// A mesh-space direction carried into the world by the mesh's rotation, unit length.
Vector4 MeshDirectionToWorld(const S_SHAPE_INSTANCE& mesh, const Vector4& direction);

}  // namespace fzgl
