#pragma once
// Features of the primitives at a contact, and the contacts that carry them.
// A box feature is the set of face planes it lies on, six bits: -X, -Y, -Z, +X, +Y, +Z
// (bits 0-5). A face has one bit, an edge two, a vertex three; the vertex codes are 7,
// 14, 21, 28, 35, 42, 49, 56 and a face's code is the AND of its four vertices'.
// Capsule and cylinder ends are 0 (centre - axis * half length) and 1; a sphere's only
// feature is vertex 0, a triangle's face 0.

#include <cstdint>

#include "engine/collision/ContactRecord.h"

namespace fzgl {

// Directions within this of perpendicular to a box axis leave that axis free.
inline constexpr float BOX_FEATURE_AXIS_TOLERANCE = 0.0175f;

// The four vertex codes of the face of the given bit, in the box's face order.
const uint8_t* GetBoxFaceVertexCodes(int faceBit);
// First face bit set, tried in the order -X, +X, -Y, +Y, -Z, +Z; -1 when none.
int FindBoxFaceBit(uint64_t bits);
// Both vertex codes of the edge of two face bits, negative end first.
void GetBoxEdgeVertexCodes(uint8_t edgeBits, uint8_t* first, uint8_t* second);
Vector4 GetBoxVertexPosition(const S_ORIENTED_BOX& box, uint8_t code);

// Feature word of the point of a contact; direction is the normal for the first shape
// and the negated normal for the second.
void GetBoxContactFeature(uint64_t* out, const S_ORIENTED_BOX& box, const Vector4& point, const Vector4& direction);
void GetCapsuleContactFeature(uint64_t* out, const S_CAPSULE& capsule, const Vector4& point, const Vector4& direction);
void GetCylinderContactFeature(uint64_t* out, const S_CYLINDER& cylinder, const Vector4& point,
                               const Vector4& direction);
void GetSphereContactFeature(uint64_t* out, const S_SPHERE& sphere, const Vector4& point, const Vector4& direction);
void GetTriangleContactFeature(uint64_t* out, const S_TRIANGLE& triangle, const Vector4& point,
                               const Vector4& direction);

// The box feature a direction selects: 4 (face), 2 (edge) or 1 (vertex) codes and
// world positions.
int GetBoxFeatureVertices(Vector4 outPositions[4], uint8_t outCodes[4], const S_ORIENTED_BOX& box,
                          const Vector4& direction);

// Vertices (w 1), vertex ids, normal (boxes' faces only, else zero) and radius of a
// feature word; answers the vertex count.
int GetFeatureGeometry(Vector4 outVertices[4], uint16_t outIds[4], Vector4* outNormal, float* outRadius,
                       const S_ORIENTED_BOX& box, uint64_t feature);
int GetFeatureGeometry(Vector4 outVertices[4], uint16_t outIds[4], Vector4* outNormal, float* outRadius,
                       const S_SPHERE& sphere, uint64_t feature);
int GetFeatureGeometry(Vector4 outVertices[4], uint16_t outIds[4], Vector4* outNormal, float* outRadius,
                       const S_CAPSULE& capsule, uint64_t feature);
int GetFeatureGeometry(Vector4 outVertices[4], uint16_t outIds[4], Vector4* outNormal, float* outRadius,
                       const S_CYLINDER& cylinder, uint64_t feature);
int GetFeatureGeometry(Vector4 outVertices[4], uint16_t outIds[4], Vector4* outNormal, float* outRadius,
                       const S_TRIANGLE& triangle, uint64_t feature);

// Contact with the feature of each side: true when the shapes touch (the record is
// untouched otherwise).
bool ContactWithFeatures(S_CONTACT* out, const S_ORIENTED_BOX& a, const S_SPHERE& b);
bool ContactWithFeatures(S_CONTACT* out, const S_ORIENTED_BOX& a, const S_TRIANGLE& b);
bool ContactWithFeatures(S_CONTACT* out, const S_SPHERE& a, const S_SPHERE& b);
bool ContactWithFeatures(S_CONTACT* out, const S_CAPSULE& a, const S_SPHERE& b);
bool ContactWithFeatures(S_CONTACT* out, const S_CYLINDER& a, const S_SPHERE& b);
bool ContactWithFeatures(S_CONTACT* out, const S_CAPSULE& a, const S_TRIANGLE& b);
bool ContactWithFeatures(S_CONTACT* out, const S_CYLINDER& a, const S_TRIANGLE& b);
bool ContactWithFeatures(S_CONTACT* out, const S_SPHERE& a, const S_TRIANGLE& b);
bool ContactWithFeatures(S_CONTACT* out, const S_TRIANGLE& a, const S_TRIANGLE& b);

// Shared by every contact-with-features cell: w set on the points, both features
// derived from the points and the normal, vertex words reduced.
template <typename A, typename B>
void FinishContactRecord(S_CONTACT* out, const A& a, const B& b, const Vector4& pA, const Vector4& pB,
                         const Vector4& normal) {
    out->pointA = Vector4{pA.x, pA.y, pA.z, 1.0f};
    out->pointB = Vector4{pB.x, pB.y, pB.z, 1.0f};
    out->normal = Vector4{normal.x, normal.y, normal.z, 0.0f};
    const Vector4 reversed{-normal.x, -normal.y, -normal.z, 0.0f};
    GetContactFeature(&out->featureA, a, Vector4{pA.x, pA.y, pA.z, 0.0f}, out->normal);
    GetContactFeature(&out->featureB, b, Vector4{pB.x, pB.y, pB.z, 0.0f}, reversed);
    out->featureA = ReduceVertexFeature(out->featureA);
    out->featureB = ReduceVertexFeature(out->featureB);
}

// A contact-with-features cell over a penetration routine (points, normal A toward B).
template <typename A, typename B, typename Penetrate>
bool ContactFromPenetration(S_CONTACT* out, const A& a, const B& b, Penetrate penetrate) {
    Vector4 pA, pB, n;
    if (!penetrate(&pA, &pB, a, b, &n)) return false;
    FinishContactRecord(out, a, b, pA, pB, n);
    return true;
}

inline void GetContactFeature(uint64_t* o, const S_ORIENTED_BOX& s, const Vector4& p, const Vector4& d) {
    GetBoxContactFeature(o, s, p, d);
}
inline void GetContactFeature(uint64_t* o, const S_CAPSULE& s, const Vector4& p, const Vector4& d) {
    GetCapsuleContactFeature(o, s, p, d);
}
inline void GetContactFeature(uint64_t* o, const S_CYLINDER& s, const Vector4& p, const Vector4& d) {
    GetCylinderContactFeature(o, s, p, d);
}
inline void GetContactFeature(uint64_t* o, const S_SPHERE& s, const Vector4& p, const Vector4& d) {
    GetSphereContactFeature(o, s, p, d);
}
inline void GetContactFeature(uint64_t* o, const S_TRIANGLE& s, const Vector4& p, const Vector4& d) {
    GetTriangleContactFeature(o, s, p, d);
}

}  // namespace fzgl
