/*
 * Turns a packed contact feature into world-space vertices, their ids and, for a face, a normal;
 * the return value is the number of vertices, 0 if the feature cannot be resolved. The mesh and
 * hull entry points each wrap their view in a small table of counts and read functions, and one
 * shared switch decodes the feature through it. Ids are checked against the counts before any
 * vertex is read.
 */
#include "engine/collision/InstanceFeatureGeometry.h"

#include "engine/collision/ContactRecord.h"
#include "engine/collision/HullImage.h"
#include "engine/collision/HullQueries.h"
#include "engine/collision/InstanceTransform.h"
#include "engine/collision/MeshContactRecords.h"
#include "engine/collision/MeshImage.h"
#include "engine/collision/MeshQueries.h"
#include "engine/collision/ShapeOps.h"
#include "engine/math/VectorOperators.h"

namespace fzgl {

namespace {

// What the two data kinds answer: their triangle count, a triangle's ids, a vertex and
// its count.
struct FeatureData {
    // Exclusive upper limits for the triangle and vertex ids a feature may name.
    uint32_t triangles, vertices;
    void (*triangleIds)(const void* view, uint32_t t, uint16_t out[3]);
    Vector4 (*vertex)(const void* view, uint32_t i);
    const void* view;
};

// All ids are checked before anything is written, so one bad id returns 0 and leaves v and ids
// untouched instead of half filled.
int WriteFeatureVertices(Vector4 v[4], uint16_t ids[4], const S_SHAPE_INSTANCE& record, const FeatureData& data,
                         const uint16_t* from, int count) {
    for (int i = 0; i < count; ++i) {
        if (from[i] >= data.vertices) return 0;
    }
    for (int i = 0; i < count; ++i) {
        ids[i] = from[i];
        v[i] = TransformInstancePoint(record.matrix, data.vertex(data.view, from[i]), 1.0f);
    }
    return count;
}

// Works from local vertices and then turns the normal to world space. The order of a, b and c
// decides which side it points to.
Vector4 FeatureFaceNormal(const S_SHAPE_INSTANCE& record, const Vector4& a, const Vector4& b, const Vector4& c) {
    const S_PLANE plane = MakePlaneFromPoints(a, b, c);
    // Three vertices on a line span no face: no normal.
    if (HasVector4NaN(&plane.nd)) return Vector4{0, 0, 0, 0};
    return MeshDirectionToWorld(record, WithW(plane.nd, 0.0f));
}

int InstanceFeatureGeometry(Vector4 v[4], uint16_t ids[4], Vector4* normal, float* radius,
                            const S_SHAPE_INSTANCE& record, const FeatureData& data, uint64_t feature, bool mirrored) {
    *normal = Vector4{0, 0, 0, 0};
    *radius = 0.0f;
    uint16_t from[3];
    switch (GetFeatureType(feature)) {
        case FEATURE_FACE: {
            const uint32_t t = GetFeatureTriangle(feature);
            if (t >= data.triangles) return 0;
            data.triangleIds(data.view, t, from);
            if (WriteFeatureVertices(v, ids, record, data, from, 3) == 0) return 0;
            const Vector4 a = data.vertex(data.view, from[0]), b = data.vertex(data.view, from[1]),
                          c = data.vertex(data.view, from[2]);
            *normal = mirrored ? FeatureFaceNormal(record, a, c, b) : FeatureFaceNormal(record, a, b, c);
            // A face with its vertices on a line still returns 3, with a zero normal.
            return 3;
        }
        case FEATURE_HULL_FACE: {
            if (data.triangleIds == nullptr) return 0;
            // The three vertex ids sit in 16-bit fields at bits 8, 24 and 40, so ids 1, 2, 3 are
            // stored as 1 << 8, 2 << 24 and 3 << 40.
            for (int k = 0; k < 3; ++k) from[k] = uint16_t((feature >> (8 + 16 * k)) & 0xFFFF);
            if (WriteFeatureVertices(v, ids, record, data, from, 3) == 0) return 0;
            *normal = FeatureFaceNormal(record, data.vertex(data.view, from[0]), data.vertex(data.view, from[1]),
                                        data.vertex(data.view, from[2]));
            return 3;
        }
        // Edges and vertices have no face, so the normal stays at the zero set above.
        case FEATURE_EDGE:
            from[0] = uint16_t(GetFeatureId(feature));
            from[1] = uint16_t(GetFeatureSecondId(feature));
            return WriteFeatureVertices(v, ids, record, data, from, 2);
        case FEATURE_VERTEX:
            from[0] = uint16_t(GetFeatureId(feature));
            return WriteFeatureVertices(v, ids, record, data, from, 1);
        default: return 0;
    }
}

}  // namespace

int GetMeshFeatureGeometry(Vector4 v[4], uint16_t ids[4], Vector4* normal, float* radius, const S_SHAPE_INSTANCE& mesh,
                           uint64_t feature) {
    const S_MESH_VIEW& view = MeshOf(mesh);
    // The initialisers follow the field order of FeatureData. The lambdas capture nothing, which
    // lets them convert to plain function pointers; the view reaches them as their first argument.
    const FeatureData data{
        view.triangleCount, view.vertexCount,
        [](const void* p, uint32_t t, uint16_t out[3]) { ReadMeshTriangleIndices(*static_cast<const S_MESH_VIEW*>(p), t, out); },
        [](const void* p, uint32_t i) { return ReadMeshVertex(*static_cast<const S_MESH_VIEW*>(p), i); }, &view};
    // A mesh names no face by vertex ids.
    if (GetFeatureType(feature) == FEATURE_HULL_FACE) return 0;
    return InstanceFeatureGeometry(v, ids, normal, radius, mesh, data, feature, mesh.mirrored != 0);
}

int GetConvexFeatureGeometry(Vector4 v[4], uint16_t ids[4], Vector4* normal, float* radius,
                             const S_SHAPE_INSTANCE& hull, uint64_t feature) {
    const S_HULL_VIEW& view = HullOf(hull);
    const FeatureData data{
        view.faceCount, view.vertexCount,
        [](const void* p, uint32_t t, uint16_t out[3]) { ReadHullFace(*static_cast<const S_HULL_VIEW*>(p), t, out); },
        [](const void* p, uint32_t i) { return ReadHullVertex(*static_cast<const S_HULL_VIEW*>(p), i); }, &view};
    // Hull faces are used in their stored vertex order, so no mirroring is passed on.
    return InstanceFeatureGeometry(v, ids, normal, radius, hull, data, feature, false);
}

}  // namespace fzgl
