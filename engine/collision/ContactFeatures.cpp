/*
 * Names the part of a shape that a contact touches as a feature word, and turns such words back
 * into vertices. The ContactWithFeatures overloads run a pair's penetration routine; when it
 * succeeds, the points and normal go to the feature functions, once per side with the normal
 * reversed for B. Boxes are classified by the axes a direction leans along, giving six-bit codes
 * that GetFeatureGeometry can expand into world positions.
 */
#include "engine/collision/ContactFeatures.h"

#include <cmath>

#include "engine/collision/BoxTriangle.h"
#include "engine/collision/ConvexPairQueries.h"
#include "engine/collision/PairQueries.h"
#include "engine/collision/SphereQueries.h"
#include "engine/collision/Support.h"
#include "engine/collision/TrianglePairs.h"
#include "engine/math/Math.h"
#include "engine/math/VectorOperators.h"

namespace fzgl {

namespace {

// Indexed by face bit; the order in which each face's corners are produced.
constexpr uint8_t kFaceVertices[6][4] = {
    {7, 35, 49, 21},   // -X
    {7, 14, 42, 35},   // -Y
    {14, 7, 21, 28},   // -Z
    {42, 14, 28, 56},  // +X
    {49, 56, 28, 21},  // +Y
    {35, 42, 56, 49},  // +Z
};
constexpr int kFaceLookupOrder[6] = {0, 3, 1, 4, 2, 5};

// Sets a bit per axis the direction leans along; answers the number of free axes.
int ClassifyBoxDirection(const S_ORIENTED_BOX& box, const Vector4& d, uint8_t* bits) {
    int free = 0;
    *bits = 0;
    for (int k = 0; k < 3; ++k) {
        // The tolerance applies to the raw dot product, so directions should be of unit length.
        // For an unrotated box, (0.8, 0.6, 0) sets bits 3 and 4 (value 24) and leaves one axis
        // free. A product that is not a number fails both comparisons and counts as free.
        const float a = Dot3V(box.axis[k], d);
        if (a > BOX_FEATURE_AXIS_TOLERANCE) {
            *bits |= uint8_t(1u << (k + 3));
        } else if (a < -BOX_FEATURE_AXIS_TOLERANCE) {
            *bits |= uint8_t(1u << k);
        } else {
            ++free;
        }
    }
    return free;
}

// Called only when two axes are free, so exactly one bit is set; -1 would not be a valid index
// into kFaceVertices.
int SingleBit(uint8_t bits) {
    for (int b = 0; b < 6; ++b) {
        if (bits & (1u << b)) return b;
    }
    return -1;
}

float AxisHalfExtent(const S_ORIENTED_BOX& box, int k) {
    return k == 0 ? box.halfExtents.x : (k == 1 ? box.halfExtents.y : box.halfExtents.z);
}

// An edge word stores its two end vertices, not the two face bits: 24 (+X, +Y) becomes 28 and 56.
uint64_t EdgeWord(uint8_t edgeBits) {
    uint8_t first, second;
    GetBoxEdgeVertexCodes(edgeBits, &first, &second);
    return MakeEdgeFeature(first, second);
}

}  // namespace

const uint8_t* GetBoxFaceVertexCodes(int faceBit) { return kFaceVertices[faceBit]; }

// The order decides when several bits are set: 10 (-Y and +X) answers 3, because +X is tried
// before -Y.
int FindBoxFaceBit(uint64_t bits) {
    for (int b : kFaceLookupOrder) {
        if (bits & (uint64_t(1) << b)) return b;
    }
    return -1;
}

// The loop finds the axis with neither bit set, ending at Z when X and Y are both taken; the edge
// runs along it. The two bits must belong to different axes, or the results are not vertex codes.
void GetBoxEdgeVertexCodes(uint8_t edgeBits, uint8_t* first, uint8_t* second) {
    int k = 0;
    while (k < 2 && (edgeBits & ((1u << k) | (1u << (k + 3))))) ++k;
    *first = uint8_t(edgeBits | (1u << k));
    *second = uint8_t(edgeBits | (1u << (k + 3)));
}

Vector4 GetBoxVertexPosition(const S_ORIENTED_BOX& box, uint8_t code) {
    Vector4 p = box.centre;
    for (int k = 0; k < 3; ++k) {
        const float h = AxisHalfExtent(box, k);
        // An axis with no bit in the code stays at the centre, so an edge code gives the edge's
        // midpoint and a face code the middle of the face.
        float c = 0.0f;
        // A flat axis still has two distinct sides.
        if (code & (1u << k)) c = h > 0.0f ? -h : -h - COLLISION_EPSILON;
        if (code & (1u << (k + 3))) c = h;
        p = p + box.axis[k] * c;
    }
    return Vector4{p.x, p.y, p.z, 1.0f};
}

void GetBoxContactFeature(uint64_t* out, const S_ORIENTED_BOX& box, const Vector4& point, const Vector4& d) {
    uint8_t bits;
    const int free = ClassifyBoxDirection(box, d, &bits);
    // Only here does the point matter: the direction picks a face, and the point may narrow it to
    // an edge or corner. With half extents of 1, direction +X and local point (1, 1, 0), bit 4
    // joins bit 3, counted reaches 2 and the word is edge 28-56.
    if (free == 2) {
        const int face = SingleBit(bits);
        int counted = 1;
        const Vector4 local = point - box.centre;
        for (int k = 0; k < 3; ++k) {
            if (k == face % 3) continue;
            const float h = AxisHalfExtent(box, k), x = Dot3V(box.axis[k], local);
            if (std::fabs(x + h) <= COLLISION_EPSILON) {
                bits |= uint8_t(1u << k);
                ++counted;
            } else if (std::fabs(x - h) <= COLLISION_EPSILON) {
                bits |= uint8_t(1u << (k + 3));
                ++counted;
            }
        }
        *out = counted == 3 ? MakeFeature(FEATURE_VERTEX, bits)
                            : (counted == 2 ? EdgeWord(bits) : MakeFeature(FEATURE_FACE, bits));
    } else if (free == 1) {
        *out = EdgeWord(bits);
    } else if (free == 0) {
        *out = MakeFeature(FEATURE_VERTEX, bits);
    } else {
        // No direction (zero or not a number): no feature can be named.
        *out = MakeFeature(FEATURE_NONE, 0);
    }
}

namespace {

// One support point names an end, two name the line between ends 0 and 1. The end is told by the
// side of the centre the point falls on, so its id stays tied to the axis direction.
template <typename Shape, typename SupportFeature>
void AxisShapeFeature(uint64_t* out, const Shape& s, const Vector4& d, uint8_t endType, SupportFeature support) {
    S_SUPPORT_FEATURE f;
    support(s, &f, d);
    if (f.count == 1) {
        *out = MakeFeature(endType, Dot3V(f.points[0] - s.centre, s.axis) > 0.0f ? 1 : 0);
    } else if (f.count == 2) {
        *out = MakeEdgeFeature(0, 1);
    }
}

}  // namespace

void GetCapsuleContactFeature(uint64_t* out, const S_CAPSULE& c, const Vector4&, const Vector4& d) {
    AxisShapeFeature(out, c, d, FEATURE_VERTEX,
                     [](const S_CAPSULE& s, S_SUPPORT_FEATURE* f, const Vector4& v) { GetCapsuleSupportFeature(s, f, v); });
}

// An end is typed as a cap, not a vertex, so ReduceVertexFeature passes the word through
// unchanged.
void GetCylinderContactFeature(uint64_t* out, const S_CYLINDER& c, const Vector4&, const Vector4& d) {
    AxisShapeFeature(out, c, d, FEATURE_CAP,
                     [](const S_CYLINDER& s, S_SUPPORT_FEATURE* f, const Vector4& v) { GetCylinderSupportFeature(s, f, v); });
}

void GetSphereContactFeature(uint64_t* out, const S_SPHERE&, const Vector4&, const Vector4&) {
    *out = MakeFeature(FEATURE_VERTEX, 0);
}

void GetTriangleContactFeature(uint64_t* out, const S_TRIANGLE&, const Vector4&, const Vector4&) {
    *out = MakeFeature(FEATURE_FACE, 0);
}

// Works from the direction alone, so unlike in GetBoxContactFeature a face is never narrowed to an
// edge or corner. If the direction leans along no axis, the answer is 0 and neither array is
// written.
int GetBoxFeatureVertices(Vector4 outPositions[4], uint8_t outCodes[4], const S_ORIENTED_BOX& box, const Vector4& d) {
    uint8_t bits;
    const int free = ClassifyBoxDirection(box, d, &bits);
    int count = 1;
    if (free == 2) {
        const uint8_t* face = kFaceVertices[SingleBit(bits)];
        for (int i = 0; i < 4; ++i) outCodes[i] = face[i];
        count = 4;
    } else if (free == 1) {
        GetBoxEdgeVertexCodes(bits, &outCodes[0], &outCodes[1]);
        count = 2;
    } else if (free == 0) {
        outCodes[0] = bits;
    } else {
        return 0;
    }
    for (int i = 0; i < count; ++i) outPositions[i] = GetBoxVertexPosition(box, outCodes[i]);
    return count;
}

// The type sets how many codes the word holds, and each code doubles as the vertex id. A type
// other than face, edge or vertex, or a face word without a face bit, answers 0 with the arrays
// unwritten but normal and radius zeroed.
int GetFeatureGeometry(Vector4 v[4], uint16_t ids[4], Vector4* normal, float* radius, const S_ORIENTED_BOX& box,
                       uint64_t feature) {
    *normal = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    *radius = 0.0f;
    uint8_t codes[4];
    int count = 0;
    switch (GetFeatureType(feature)) {
        case FEATURE_FACE: {
            const int face = FindBoxFaceBit(GetFeatureId(feature));
            if (face < 0) return 0;
            for (int i = 0; i < 4; ++i) codes[i] = kFaceVertices[face][i];
            // Gives the outward direction: face 4 is axis 1 with sign +1, face 1 the same axis
            // with sign -1.
            const Vector4 axis = box.axis[face % 3] * (face < 3 ? -1.0f : 1.0f);
            *normal = WithW(Vector3NormalizeSafe(&axis), 0.0f);
            count = 4;
            break;
        }
        case FEATURE_EDGE:
            codes[0] = uint8_t(GetFeatureId(feature));
            codes[1] = uint8_t(GetFeatureSecondId(feature));
            count = 2;
            break;
        case FEATURE_VERTEX:
            codes[0] = uint8_t(GetFeatureId(feature));
            count = 1;
            break;
        default:
            return 0;
    }
    for (int i = 0; i < count; ++i) {
        v[i] = GetBoxVertexPosition(box, codes[i]);
        ids[i] = codes[i];
    }
    return count;
}

int GetFeatureGeometry(Vector4 v[4], uint16_t ids[4], Vector4* normal, float* radius, const S_SPHERE& s, uint64_t) {
    *normal = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    *radius = s.radius;
    v[0] = WithW(s.centre, 1.0f);
    ids[0] = 0;
    return 1;
}

namespace {

template <typename Shape>
int AxisShapeGeometry(Vector4 v[4], uint16_t ids[4], Vector4* normal, float* radius, const Shape& s, float half,
                      uint64_t feature) {
    *normal = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    *radius = s.radius;
    const Vector4 ends[2] = {WithW(s.centre - s.axis * half, 1.0f), WithW(s.centre + s.axis * half, 1.0f)};
    if (GetFeatureType(feature) == FEATURE_EDGE) {
        v[0] = ends[0];
        v[1] = ends[1];
        ids[0] = 0;
        ids[1] = 1;
        return 2;
    }
    const uint32_t id = GetFeatureId(feature);
    // Capsule vertex words and cylinder cap words both arrive here; any id other than 0 selects
    // the end at centre + axis * half.
    v[0] = ends[id == 0 ? 0 : 1];
    ids[0] = uint16_t(id);
    return 1;
}

}  // namespace

int GetFeatureGeometry(Vector4 v[4], uint16_t ids[4], Vector4* normal, float* radius, const S_CAPSULE& c,
                       uint64_t feature) {
    return AxisShapeGeometry(v, ids, normal, radius, c, c.halfLength, feature);
}

int GetFeatureGeometry(Vector4 v[4], uint16_t ids[4], Vector4* normal, float* radius, const S_CYLINDER& c,
                       uint64_t feature) {
    return AxisShapeGeometry(v, ids, normal, radius, c, c.halfHeight, feature);
}

int GetFeatureGeometry(Vector4 v[4], uint16_t ids[4], Vector4* normal, float* radius, const S_TRIANGLE& t, uint64_t) {
    *normal = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    *radius = 0.0f;
    // The centroid stands for the whole triangle, whose only feature is face 0.
    v[0] = WithW((t.vertex[0] + t.vertex[1] + t.vertex[2]) * 0.33333334f, 1.0f);
    ids[0] = 0;
    return 1;
}

bool ContactWithFeatures(S_CONTACT* out, const S_ORIENTED_BOX& a, const S_SPHERE& b) {
    // The routine receives the shapes in the overload's order, and its normal must run from a to
    // b, because FinishContactRecord reverses it to find b's feature.
    return ContactFromPenetration(out, a, b, ContactOrientedBoxSphere);
}
bool ContactWithFeatures(S_CONTACT* out, const S_ORIENTED_BOX& a, const S_TRIANGLE& b) {
    return ContactFromPenetration(out, a, b, ContactBoxTriangle);
}
bool ContactWithFeatures(S_CONTACT* out, const S_SPHERE& a, const S_SPHERE& b) {
    return ContactFromPenetration(out, a, b, ContactSphereSphere);
}
bool ContactWithFeatures(S_CONTACT* out, const S_CAPSULE& a, const S_SPHERE& b) {
    return ContactFromPenetration(out, a, b, ContactCapsuleSphere);
}
bool ContactWithFeatures(S_CONTACT* out, const S_CYLINDER& a, const S_SPHERE& b) {
    return ContactFromPenetration(out, a, b, ContactCylinderSphere);
}
bool ContactWithFeatures(S_CONTACT* out, const S_CAPSULE& a, const S_TRIANGLE& b) {
    return ContactFromPenetration(out, a, b, PenetrationCapsuleTriangle);
}
bool ContactWithFeatures(S_CONTACT* out, const S_CYLINDER& a, const S_TRIANGLE& b) {
    return ContactFromPenetration(out, a, b, PenetrationCylinderTriangle);
}
bool ContactWithFeatures(S_CONTACT* out, const S_SPHERE& a, const S_TRIANGLE& b) {
    return ContactFromPenetration(out, a, b, ContactSphereTriangle);
}
bool ContactWithFeatures(S_CONTACT* out, const S_TRIANGLE& a, const S_TRIANGLE& b) {
    // Both feature words come out as 0 (face type, id 0), whichever corner or edge was hit.
    return ContactFromPenetration(out, a, b, ContactTriangleTriangle);
}

}  // namespace fzgl
