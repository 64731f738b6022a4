#pragma once
// Shapes against a placed heightfield: the contact by dropping the shape's lowest
// feature points onto the surface, closest points and overlap over the 18 triangles
// around the shape's lowest point (worked near the origin, so far scenes stay precise),
// and the contact manifold with feature words. Placed meshes and hulls are passed in
// their own wrapper records so every kind has its overload.

#include <cstdint>

#include "engine/collision/CollisionData.h"
#include "engine/collision/ContactRecord.h"
#include "engine/collision/ShapeRecords.h"

namespace fzgl {

class CHeightField;
struct S_HEIGHTFIELD_PLACEMENT;

struct alignas(16) S_TRIANGLE_MESH {
    S_SHAPE_INSTANCE instance;
};
struct alignas(16) S_CONVEX_MESH {
    S_SHAPE_INSTANCE instance;
};

using S_FEATURE_POINTS = S_SUPPORT_FEATURE;

// The shape moved so its reference point is the origin; offset = minus that point.
template <typename Shape>
struct alignas(16) S_HEIGHTFIELD_SHAPE_QUERY {
    Shape shape;
    Vector4 offset;
    const CHeightField* heightField;
};

// The move of each kind: both corners or points (all four lanes) of an interval box or a
// segment, the translation row of a mesh or hull (its w set to 1), the centre of the
// others, every vertex and the plane distance of a triangle.
void TranslateShape(S_AABB* shape, const Vector4& offset);
void TranslateShape(S_ORIENTED_BOX* shape, const Vector4& offset);
void TranslateShape(S_TRIANGLE_MESH* shape, const Vector4& offset);
void TranslateShape(S_CAPSULE* shape, const Vector4& offset);
void TranslateShape(S_CYLINDER* shape, const Vector4& offset);
void TranslateShape(S_CONVEX_MESH* shape, const Vector4& offset);
void TranslateShape(S_SEGMENT* shape, const Vector4& offset);
void TranslateShape(S_SPHERE* shape, const Vector4& offset);
void TranslateShape(S_TRIANGLE* shape, const Vector4& offset);

// The surface under a point: height (world), the triangle's unit normal, the cell index
// and the triangle's selector in the cell (0-3, as GetHeightFieldCellQuad numbers them).
struct alignas(16) S_HEIGHTFIELD_SAMPLE {
    Vector4 normal;
    float height;
    uint32_t cellIndex;
    uint32_t selector;
};
void SampleHeightfield(const CHeightField& heightField, float x, float z, S_HEIGHTFIELD_SAMPLE* out);

// Feature word of a heightfield triangle: type 3, the cell in bits 8-32, the selector in
// bits 33-36.
inline uint64_t MakeHeightfieldTriangleFeature(uint32_t cellIndex, uint32_t selector) {
    return FEATURE_HEIGHTFIELD_TRIANGLE | (uint64_t(cellIndex & 0x1FFFFFFu) << 8) | (uint64_t(selector & 0xFu) << 33);
}

#define OVT_HEIGHTFIELD_SHAPE_QUERIES(Record)                                                                      \
    S_HEIGHTFIELD_SHAPE_QUERY<Record>* MakeHeightfieldQuery(S_HEIGHTFIELD_SHAPE_QUERY<Record>* context,             \
                                                            const CHeightField* heightField, const Record& shape); \
    void GatherHeightfieldNeighbourhood(const S_HEIGHTFIELD_SHAPE_QUERY<Record>& context, S_TRIANGLE out[18],       \
                                        const Record& shape);                                                      \
    int GetHeightfieldSamplePoints(const Record& shape, Vector4 out[4]);                                           \
    bool SampleHeightfieldContact(const S_HEIGHTFIELD_SHAPE_QUERY<Record>& context, Vector4* pointA,                \
                                  Vector4* pointB, const Record& shape, Vector4* normal);                          \
    bool ContactShapeHeightfield(Vector4* pointA, Vector4* pointB, const Record& shape,                            \
                                 const S_HEIGHTFIELD_PLACEMENT& heightField, Vector4* normal);                     \
    bool ContactHeightfieldShape(Vector4* pointA, Vector4* pointB, const S_HEIGHTFIELD_PLACEMENT& heightField,     \
                                 const Record& shape, Vector4* normal);                                            \
    bool ClosestPointsOverNeighbourhood(const S_HEIGHTFIELD_SHAPE_QUERY<Record>& context, Vector4* pointA,          \
                                        Vector4* pointB, const Record& shape);                                     \
    bool OverlapOverNeighbourhood(const S_HEIGHTFIELD_SHAPE_QUERY<Record>& context, const Record& shape);           \
    bool ClosestPointsShapeHeightfield(Vector4* pointA, Vector4* pointB, const Record& shape,                      \
                                       const S_HEIGHTFIELD_PLACEMENT& heightField);                                \
    bool ClosestPointsHeightfieldShape(Vector4* pointA, Vector4* pointB, const S_HEIGHTFIELD_PLACEMENT& heightField, \
                                       const Record& shape);                                                       \
    bool OverlapShapeHeightfield(const Record& shape, const S_HEIGHTFIELD_PLACEMENT& heightField);                 \
    bool OverlapHeightfieldShape(const S_HEIGHTFIELD_PLACEMENT& heightField, const Record& shape);

OVT_HEIGHTFIELD_SHAPE_QUERIES(S_AABB)
OVT_HEIGHTFIELD_SHAPE_QUERIES(S_ORIENTED_BOX)
OVT_HEIGHTFIELD_SHAPE_QUERIES(S_TRIANGLE_MESH)
OVT_HEIGHTFIELD_SHAPE_QUERIES(S_CAPSULE)
OVT_HEIGHTFIELD_SHAPE_QUERIES(S_CYLINDER)
OVT_HEIGHTFIELD_SHAPE_QUERIES(S_CONVEX_MESH)
OVT_HEIGHTFIELD_SHAPE_QUERIES(S_SEGMENT)
OVT_HEIGHTFIELD_SHAPE_QUERIES(S_SPHERE)
OVT_HEIGHTFIELD_SHAPE_QUERIES(S_TRIANGLE)
#undef OVT_HEIGHTFIELD_SHAPE_QUERIES

// No heightfield-against-heightfield pair exists, and a plane has no heightfield side.
inline bool ContactHeightfieldHeightfield(Vector4*, Vector4*, const S_HEIGHTFIELD_PLACEMENT&,
                                          const S_HEIGHTFIELD_PLACEMENT&, Vector4*) {
    return false;
}
inline bool ClosestPointsHeightfieldHeightfield(Vector4*, Vector4*, const S_HEIGHTFIELD_PLACEMENT&,
                                                const S_HEIGHTFIELD_PLACEMENT&) {
    return false;
}
inline bool OverlapHeightfieldHeightfield(const S_HEIGHTFIELD_PLACEMENT&, const S_HEIGHTFIELD_PLACEMENT&) { return false; }
inline bool ClosestPointsHeightfieldPlane(Vector4*, Vector4*, const S_HEIGHTFIELD_PLACEMENT&, const S_PLANE&) {
    return false;
}
inline bool ContactHeightfieldPlane(Vector4*, Vector4*, const S_HEIGHTFIELD_PLACEMENT&, const S_PLANE&, Vector4*) {
    return false;
}
inline bool OverlapHeightfieldPlane(const S_HEIGHTFIELD_PLACEMENT&, const S_PLANE&) { return false; }

// Contact manifold (contacts written from 0; answers the count, 0 or 1 after keeping the
// deepest). The heightfield is the placement's object.
int ContactManifoldShapeHeightfield(S_CONTACT_MANIFOLD* out, const S_ORIENTED_BOX& shape, const CHeightField& field);
int ContactManifoldShapeHeightfield(S_CONTACT_MANIFOLD* out, const S_CYLINDER& shape, const CHeightField& field);
int ContactManifoldShapeHeightfield(S_CONTACT_MANIFOLD* out, const S_TRIANGLE& shape, const CHeightField& field);
int ContactManifoldShapeHeightfield(S_CONTACT_MANIFOLD* out, const S_CAPSULE& shape, const CHeightField& field);
int ContactManifoldShapeHeightfield(S_CONTACT_MANIFOLD* out, const S_SPHERE& shape, const CHeightField& field);
int ContactManifoldShapeHeightfield(S_CONTACT_MANIFOLD* out, const S_CONVEX_MESH& shape,
                                    const CHeightField& field);
int ContactManifoldShapeHeightfield(S_CONTACT_MANIFOLD* out, const S_TRIANGLE_MESH& shape,
                                    const CHeightField& field);
int SphereHeightfieldContact(S_CONTACT* out, const S_SPHERE& sphere, const CHeightField& field, uint32_t endIndex);

// The four corners (A, C, D, B, world, w 1) and the normal of the triangle a heightfield
// feature word names; 0 (nothing written) for a cell beyond the grid or a part above 3.
int GetFeatureGeometry(Vector4 outVertices[4], uint16_t outIds[4], Vector4* outNormal, float* outRadius,
                       const S_HEIGHTFIELD_PLACEMENT& heightField, uint64_t feature);

// The names the collision world's tables use for the surface queries.
float GetHeightfieldHeight(const CHeightField& heightField, S_TRIANGLE* triangle, float x, float z);
void GatherHeightfieldTriangles(const CHeightField& heightField, S_TRIANGLE out[18], float x, float z);
void GetHeightfieldTriangle(const CHeightField& heightField, S_TRIANGLE* triangle, float x, float z);
struct S_HEIGHTFIELD_CELL;
bool GetHeightfieldCellGeometry(const CHeightField& heightField, S_HEIGHTFIELD_CELL* cell);
bool SweepCapsuleHeightfield(const S_HEIGHTFIELD_PLACEMENT& heightField, float* t, Vector4* normal,
                             const S_CAPSULE& capsule, const Vector4& motion);

}  // namespace fzgl
