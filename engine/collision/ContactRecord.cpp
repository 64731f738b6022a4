/*
 * Builds and normalises the feature words by which contacts are matched, so that one edge, face or
 * vertex gets the same word however it was reached. ClassifyTrianglePoint makes words for mesh
 * triangles, and SwapContactSides turns a whole record round.
 */
#include "engine/collision/ContactRecord.h"

#include <cmath>

#include "engine/math/Math.h"
#include "engine/math/VectorOperators.h"

namespace fzgl {

uint64_t CanonicaliseEdgeFeature(uint64_t feature) {
    if (GetFeatureType(feature) != FEATURE_EDGE) return feature;
    const uint64_t first = GetFeatureId(feature), second = GetFeatureSecondId(feature);
    if (first <= second) return feature;
    // Both id fields are cleared and refilled, other bits kept: edge (9, 4) becomes (4, 9). The
    // smaller id is below a 14-bit value, so it fits the narrower first field.
    const uint64_t payload = (kFeatureIdMask << 8) | (kFeatureSecondMask << 22);
    return (feature & ~payload) | (second << 8) | ((first & kFeatureSecondMask) << 22);
}

uint64_t MakeHullFaceFeature(uint16_t i0, uint16_t i1, uint16_t i2) {
    uint16_t v[3] = {i0, i1, i2};
    int lead = 0;
    for (int i = 1; i < 3; ++i) {
        if (v[i] < v[lead]) lead = i;
    }
    uint64_t word = FEATURE_HULL_FACE;
    // Ids take 16 bits each, at bits 8, 24 and 40, unlike the fields of other words. (9, 4, 7) is
    // stored as 4, 7, 9.
    for (int i = 0; i < 3; ++i) word |= uint64_t(v[(lead + i) % 3]) << (8 + 16 * i);
    return word;
}

void SwapContactSides(S_CONTACT* c) {
    const Vector4 p = c->pointA;
    c->pointA = c->pointB;
    c->pointB = p;
    const uint64_t f = c->featureA;
    c->featureA = c->featureB;
    c->featureB = f;
    c->normal = Vector4{-c->normal.x, -c->normal.y, -c->normal.z, c->normal.w};
}

// Clears the following vertex that ClassifyTrianglePoint adds, which differs between triangles
// sharing the corner.
uint64_t ReduceVertexFeature(uint64_t feature) {
    return GetFeatureType(feature) == FEATURE_VERTEX ? feature & kFeatureLow22 : feature;
}

namespace {

bool SamePoint(const Vector4& a, const Vector4& b, float e) {
    return std::fabs(a.x - b.x) <= e && std::fabs(a.y - b.y) <= e && std::fabs(a.z - b.z) <= e;
}

}  // namespace

uint64_t ClassifyTrianglePoint(const S_TRIANGLE& t, const uint64_t ids[3], uint64_t triangleIndex,
                               const Vector4& p) {
    const float e = COLLISION_EPSILON;
    const Vector4 n = WithW(t.plane.nd, 0.0f);
    const float side = Dot3V(n, p) + t.plane.nd.w;
    // Written as a negated range so that a distance that is not a number also answers none.
    if (!(side >= -e && side <= e)) return MakeTriangleFeature(FEATURE_NONE, triangleIndex);
    // Corners go before edges, since a corner also lies on the lines of two edges.
    for (int i = 0; i < 3; ++i) {
        if (SamePoint(p, t.vertex[i], e)) {
            return MakeFeature(FEATURE_VERTEX, ids[i]) | ((ids[(i + 1) % 3] & kFeatureSecondMask) << 22);
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const Vector4 m = Cross3V(n, t.vertex[j] - t.vertex[i]);
        const Vector4 mu = Vector3NormalizeSafe(&m);
        const float off = Dot3V(mu, p) - Dot3V(mu, t.vertex[i]);
        if (off >= -e && off <= e) return CanonicaliseEdgeFeature(MakeEdgeFeature(ids[i], ids[j]));
    }
    return MakeTriangleFeature(FEATURE_FACE, triangleIndex);
}

}  // namespace fzgl
