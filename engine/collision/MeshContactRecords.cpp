/*
 * Fills the fixed buffers that gather penetrated triangles, and works out the size of a query
 * shape and the world form of a mesh direction. Contact and penetration records take their slot
 * from one shared helper, so both buffers overflow alike. Records are appended to what the buffer
 * already holds, so its count must be reset before a new query.
 */
#include "engine/collision/MeshContactRecords.h"

#include <algorithm>
#include <cmath>

#include "engine/collision/HullQueries.h"
#include "engine/math/VectorOperators.h"

namespace fzgl {

namespace {

template <typename Buffer>
auto& NextMeshContactSlot(Buffer* buffer) {
    // A full buffer hands out its last slot again: at count 64 the count stays 64 and entry 63
    // comes back with its old values, so the caller must assign every field.
    if (buffer->count < kMeshContactCapacity) ++buffer->count;
    return buffer->entries[buffer->count - 1];
}

}  // namespace

void AddMeshContactEntry(S_MESH_CONTACT_BUFFER* buffer, const S_TRIANGLE& triangle, const Vector4& p,
                         const Vector4& q, const uint16_t vertexIds[3], uint64_t triangleIndex, uint64_t shapeFeature) {
    S_MESH_CONTACT_ENTRY& e = NextMeshContactSlot(buffer);
    e.triangle = triangle;
    e.p = WithW(p, 0.0f);
    e.q = WithW(q, 0.0f);
    for (int i = 0; i < 3; ++i) e.vertexIds[i] = vertexIds[i];
    e.triangleIndex = triangleIndex;
    e.shapeFeature = shapeFeature;
}

void AddMeshPenetrationEntry(S_MESH_PENETRATION_BUFFER* buffer, const S_TRIANGLE& triangle, const Vector4& p,
                             const Vector4& q) {
    S_MESH_PENETRATION_ENTRY& e = NextMeshContactSlot(buffer);
    e.triangle = triangle;
    e.p = WithW(p, 0.0f);
    e.q = WithW(q, 0.0f);
}

float GetQueryShapeExtent(const S_ORIENTED_BOX& s) {
    return std::max(s.halfExtents.x, std::max(s.halfExtents.y, s.halfExtents.z));
}
float GetQueryShapeExtent(const S_CAPSULE& s) { return std::max(s.radius, s.halfLength); }
float GetQueryShapeExtent(const S_CYLINDER& s) { return std::max(s.radius, s.halfHeight); }
float GetQueryShapeExtent(const S_SHAPE_INSTANCE& hull) {
    Vector4 h;
    ConvexMeshHalfExtents(hull, &h);
    return std::max(h.x, std::max(h.y, h.z));
}
float GetQueryShapeExtent(const S_SEGMENT& s) {
    const Vector4 d = WithW(s.p1 - s.p0, 0.0f);
    // Half the length, but at least 1: a segment 6 long gives 3, one 0.5 long gives 1 instead of
    // 0.25.
    return std::max(1.0f, 0.5f * std::sqrt(Dot3V(d, d)));
}
float GetQueryShapeExtent(const S_SPHERE& s) { return s.radius; }
float GetQueryShapeExtent(const S_TRIANGLE&) { return 1.0f; }

Vector4 MeshDirectionToWorld(const S_SHAPE_INSTANCE& mesh, const Vector4& d) {
    const float(*r)[4] = mesh.matrix.m;
    // Row-vector product with the first three rows; the translation row is left out because a
    // direction has no position.
    Vector4 w{d.x * r[0][0] + d.y * r[1][0] + d.z * r[2][0], d.x * r[0][1] + d.y * r[1][1] + d.z * r[2][1],
              d.x * r[0][2] + d.y * r[1][2] + d.z * r[2][2], 0.0f};
    const float len = std::sqrt(Dot3V(w, w));
    // Normalising takes out the placement's scale; a zero vector is returned as it is, which
    // avoids dividing by zero.
    return len > 0.0f ? w * (1.0f / len) : w;
}

}  // namespace fzgl
