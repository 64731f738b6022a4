#pragma once
// The contact the library hands to the collision world: a point on each shape, the
// normal from A toward B (pointA - pointB = depth * normal) and a feature word for each
// side, by which the physics matches contacts across steps. Feature word: the type in
// bits 0-7, the payload above (a face, vertex or end id in bits 8-21, an edge's second
// vertex id in bits 22-36, a mesh triangle index in bits 8-36).

#include <cstdint>

#include "engine/collision/ShapeRecords.h"

namespace fzgl {

enum FeatureType : uint8_t {
    FEATURE_FACE = 0,
    FEATURE_EDGE = 1,
    FEATURE_VERTEX = 2,
    FEATURE_HEIGHTFIELD_TRIANGLE = 3,
    FEATURE_CAP = 4,
    FEATURE_HULL_FACE = 5,
    FEATURE_NONE = 6,
};

struct alignas(16) S_CONTACT {
    Vector4 pointA;  // w 1
    Vector4 pointB;  // w 1
    Vector4 normal;  // unit, A toward B, w 0
    uint64_t featureA;
    uint64_t featureB;
};

struct alignas(16) S_CONTACT_MANIFOLD {
    S_CONTACT contacts[4];
    int32_t count;     // 0..4
    uint8_t meshPair;  // a mesh or heightfield side
    uint8_t hit;       // count > 0
};

static_assert(sizeof(S_CONTACT) == 64);

constexpr uint64_t kFeatureIdMask = 0x3FFFu;         // 14 bits at bit 8
constexpr uint64_t kFeatureSecondMask = 0x7FFFu;     // 15 bits at bit 22
constexpr uint64_t kFeatureTriangleMask = 0x1FFFFFFFu;  // 29 bits at bit 8
constexpr uint64_t kFeatureLow22 = 0x3FFFFFu;

inline uint8_t GetFeatureType(uint64_t feature) { return static_cast<uint8_t>(feature & 0xFFu); }
inline uint32_t GetFeatureId(uint64_t feature) { return static_cast<uint32_t>((feature >> 8) & kFeatureIdMask); }
inline uint32_t GetFeatureSecondId(uint64_t feature) {
    return static_cast<uint32_t>((feature >> 22) & kFeatureSecondMask);
}
inline uint32_t GetFeatureTriangle(uint64_t feature) {
    return static_cast<uint32_t>((feature >> 8) & kFeatureTriangleMask);
}
inline uint64_t MakeFeature(uint8_t type, uint64_t id) { return type | ((id & kFeatureIdMask) << 8); }
inline uint64_t MakeEdgeFeature(uint64_t first, uint64_t second) {
    return FEATURE_EDGE | ((first & kFeatureIdMask) << 8) | ((second & kFeatureSecondMask) << 22);
}
inline uint64_t MakeTriangleFeature(uint8_t type, uint64_t triangle) {
    return type | ((triangle & kFeatureTriangleMask) << 8);
}

// The same edge seen from either of its triangles gets one word: smaller id first.
uint64_t CanonicaliseEdgeFeature(uint64_t feature);
// Three vertex indices of a hull face rotated so the smallest leads, winding kept.
uint64_t MakeHullFaceFeature(uint16_t i0, uint16_t i1, uint16_t i2);
// For a test that ran with its shapes in the other order: points and features
// exchanged, normal x, y, z negated (w kept).
void SwapContactSides(S_CONTACT* contact);
// Vertex words carry only their id to the physics: bits above 21 are cleared.
uint64_t ReduceVertexFeature(uint64_t feature);

// Vertex, edge or face of a triangle a point lies on (tolerance COLLISION_EPSILON);
// none with the triangle index when the point is off the plane. A vertex word names the
// following vertex in its second field; an edge word is canonical.
uint64_t ClassifyTrianglePoint(const S_TRIANGLE& triangle, const uint64_t vertexIds[3], uint64_t triangleIndex,
                               const Vector4& point);

}  // namespace fzgl
