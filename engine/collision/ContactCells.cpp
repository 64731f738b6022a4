#include "engine/collision/ContactCells.h"

#include <cfloat>
#include <algorithm>
#include <cmath>

#include "engine/collision/BoxBox.h"
#include "engine/collision/ContactFeatures.h"
#include "engine/collision/ConvexPairQueries.h"
#include "engine/collision/PairQueries.h"
#include "engine/math/VectorOperators.h"

namespace fzgl {

bool ContactOrientedBoxCapsule(S_CONTACT* out, const S_ORIENTED_BOX& a, const S_CAPSULE& b) {
    return ContactFromPenetration(out, a, b, PenetrationOrientedBoxCapsule);
}
bool ContactOrientedBoxCylinder(S_CONTACT* out, const S_ORIENTED_BOX& a, const S_CYLINDER& b) {
    return ContactFromPenetration(out, a, b, PenetrationOrientedBoxCylinder);
}
bool ContactCapsuleCapsule(S_CONTACT* out, const S_CAPSULE& a, const S_CAPSULE& b) {
    return ContactFromPenetration(out, a, b, PenetrationCapsuleCapsule);
}
bool ContactCylinderCylinder(S_CONTACT* out, const S_CYLINDER& a, const S_CYLINDER& b) {
    return ContactFromPenetration(out, a, b, PenetrationCylinderCylinder);
}
bool ContactCylinderCapsule(S_CONTACT* out, const S_CYLINDER& a, const S_CAPSULE& b) {
    return ContactFromPenetration(out, a, b, PenetrationCylinderCapsule);
}

bool ContactOrientedBoxCapsuleEntry(S_CONTACT* out, const S_ORIENTED_BOX& a, const S_CAPSULE& b) {
    return ContactOrientedBoxCapsule(out, a, b);
}
bool ContactOrientedBoxCylinderEntry(S_CONTACT* out, const S_ORIENTED_BOX& a, const S_CYLINDER& b) {
    return ContactOrientedBoxCylinder(out, a, b);
}
bool ContactCapsuleCapsuleEntry(S_CONTACT* out, const S_CAPSULE& a, const S_CAPSULE& b) {
    return ContactCapsuleCapsule(out, a, b);
}
bool ContactCylinderCylinderEntry(S_CONTACT* out, const S_CYLINDER& a, const S_CYLINDER& b) {
    return ContactCylinderCylinder(out, a, b);
}
bool ContactCylinderCapsuleEntry(S_CONTACT* out, const S_CYLINDER& a, const S_CAPSULE& b) {
    return ContactCylinderCapsule(out, a, b);
}

namespace {

// The face of a box on the side of the given axis that faces the direction.
uint64_t FaceFacing(const S_ORIENTED_BOX& box, int axis, const Vector4& towards) {
    const int bit = Dot3V(box.axis[axis], towards) >= 0.0f ? axis + 3 : axis;
    return MakeFeature(FEATURE_FACE, uint64_t(1) << bit);
}

// The feature a direction alone selects (no refinement by the contact point).
uint64_t FeatureAlong(const S_ORIENTED_BOX& box, const Vector4& direction) {
    Vector4 positions[4];
    uint8_t codes[4];
    switch (GetBoxFeatureVertices(positions, codes, box, direction)) {
        case 4: return MakeFeature(FEATURE_FACE, codes[0] & codes[1] & codes[2] & codes[3]);
        case 2: return MakeEdgeFeature(codes[0], codes[1]);
        case 1: return MakeFeature(FEATURE_VERTEX, codes[0]);
        default: return MakeFeature(FEATURE_NONE, 0);
    }
}

bool KeepsTypes(uint8_t a, uint8_t b) {
    return (a == FEATURE_FACE && b == FEATURE_VERTEX) || (a == FEATURE_VERTEX && b == FEATURE_FACE) ||
           (a == FEATURE_EDGE && b == FEATURE_EDGE);
}

Vector4 Direction(const Vector4& v) { return WithW(v, 0.0f); }

// The face of a box whose outward normal is nearest the direction: its axis and
// the signed unit normal.
int NearestFaceAxis(const S_ORIENTED_BOX& box, const Vector4& direction, Vector4* normal) {
    int best = 0;
    for (int k = 1; k < 3; ++k) {
        if (std::fabs(Dot3V(box.axis[k], direction)) > std::fabs(Dot3V(box.axis[best], direction))) best = k;
    }
    const float sign = Dot3V(box.axis[best], direction) >= 0.0f ? 1.0f : -1.0f;
    *normal = Direction(box.axis[best] * sign);
    return best;
}

float HalfExtent(const S_ORIENTED_BOX& box, int axis) {
    return axis == 0 ? box.halfExtents.x : (axis == 1 ? box.halfExtents.y : box.halfExtents.z);
}

bool InsideBox(const S_ORIENTED_BOX& box, const Vector4& p) {
    const Vector4 offset = Direction(p - box.centre);
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(Dot3V(offset, box.axis[k])) > HalfExtent(box, k)) return false;
    }
    return true;
}

// Index of the largest of four values: the first of the first two on a tie, the later
// of the last two against the best so far.
int LargestOfFour(const float v[4]) {
    int best = v[1] > v[0] ? 1 : 0;
    if (v[2] >= v[best]) best = 2;
    if (v[3] >= v[best]) best = 3;
    return best;
}

uint8_t BoxBitCode(int axis, float side) { return uint8_t(1u << (side >= 0.0f ? axis + 3 : axis)); }

// An incident edge against a reference face (outward normal towards the incident box).
// The deepest end of the edge inside the reference box competes with the places where
// the edge passes straight below a rim edge of the face; the deeper one wins. Writes the
// point on each box and the features: (face, that end's vertex) when the end wins, else
// (the rim edge, the incident edge).
void EdgeAgainstFace(const S_ORIENTED_BOX& ref, int axis, const Vector4& normal, const S_SEGMENT& edge,
                     const uint8_t edgeCodes[2], Vector4* onRef, Vector4* onIncident, uint64_t* refFeature,
                     uint64_t* incidentFeature) {
    const float e = HalfExtent(ref, axis);
    const Vector4 facePoint = Direction(ref.centre + normal * e);
    const Vector4 ends[2] = {Direction(edge.p0), Direction(edge.p1)};
    float deepest = FLT_MAX;
    int deepestEnd = -1;
    for (int i = 0; i < 2; ++i) {
        if (!InsideBox(ref, ends[i])) continue;
        float w = Dot3V(ends[i] - facePoint, normal);
        if (w > 0.0f) w = -w;
        if (w < deepest) {
            deepest = w;
            deepestEnd = i;
        }
    }

    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const Vector4 du = Direction(ref.axis[u] * HalfExtent(ref, u));
    const Vector4 dv = Direction(ref.axis[v] * HalfExtent(ref, v));
    const S_SEGMENT rim[4] = {{facePoint - dv - du, facePoint - dv + du},
                              {facePoint + dv - du, facePoint + dv + du},
                              {facePoint - du - dv, facePoint - du + dv},
                              {facePoint + du - dv, facePoint + du + dv}};
    // The rim edges' vertex codes: the face's own bit with one bit of each other axis.
    const uint8_t face = BoxBitCode(axis, Dot3V(normal, ref.axis[axis]));
    const uint8_t uLo = BoxBitCode(u, -1.0f), uHi = BoxBitCode(u, 1.0f);
    const uint8_t vLo = BoxBitCode(v, -1.0f), vHi = BoxBitCode(v, 1.0f);
    const uint8_t rimCodes[4][2] = {{uint8_t(face | vLo | uLo), uint8_t(face | vLo | uHi)},
                                    {uint8_t(face | vHi | uLo), uint8_t(face | vHi | uHi)},
                                    {uint8_t(face | uLo | vLo), uint8_t(face | uLo | vHi)},
                                    {uint8_t(face | uHi | vLo), uint8_t(face | uHi | vHi)}};
    float cosines[4];
    float bestSeparation = -FLT_MAX;
    int bestRim = -1;
    Vector4 bestRef{}, bestIncident{};
    for (int r = 0; r < 4; ++r) {
        Vector4 pRef, pInc;
        cosines[r] = 1.0f;
        if (!ClosestPointsSegmentSegment(&pRef, &pInc, rim[r], edge)) continue;
        const Vector4 gap = Direction(pInc - pRef);
        const float separation = Dot3V(gap, gap);
        const float c = std::fabs(Dot3V(gap, normal)) / std::sqrt(separation);
        cosines[r] = c;
        if (c < 0.99995f || c > 1.00005f || separation <= bestSeparation) continue;
        bestSeparation = separation;
        bestRim = r;
        bestRef = pRef;
        bestIncident = pInc;
    }

    if (deepestEnd >= 0 && bestSeparation < deepest * deepest) {
        *onIncident = ends[deepestEnd];
        *onRef = ends[deepestEnd] - normal * deepest;
        *refFeature = MakeFeature(FEATURE_FACE, face);
        *incidentFeature = MakeFeature(FEATURE_VERTEX, edgeCodes[deepestEnd]);
        return;
    }
    if (bestRim < 0) {
        bestRim = LargestOfFour(cosines);
        ClosestPointsSegmentSegment(&bestRef, &bestIncident, rim[bestRim], edge);
    }
    *onRef = bestRef;
    *onIncident = bestIncident;
    *refFeature = MakeEdgeFeature(std::min(rimCodes[bestRim][0], rimCodes[bestRim][1]),
                                  std::max(rimCodes[bestRim][0], rimCodes[bestRim][1]));
    *incidentFeature = MakeEdgeFeature(std::min(edgeCodes[0], edgeCodes[1]), std::max(edgeCodes[0], edgeCodes[1]));
}

// A vertex against a reference face: the vertex and its foot on the face's plane.
void VertexAgainstFace(const S_ORIENTED_BOX& ref, int axis, const Vector4& normal, const Vector4& vertex,
                       Vector4* onRef, Vector4* onIncident) {
    const Vector4 facePoint = Direction(ref.centre + normal * HalfExtent(ref, axis));
    const Vector4 p = Direction(vertex);
    *onIncident = p;
    *onRef = p - normal * Dot3V(p - facePoint, normal);
}

// When one box offers a face and the other an edge or a vertex, the points (and for an
// edge the features) come from that feature against the face; every other pair keeps
// the single contact's points.
void RefineFacePoints(const S_BOX_SAT_STATE& pair, const Vector4& n, Vector4* pA, Vector4* pB, uint64_t* fA,
                      uint64_t* fB) {
    const Vector4 reversed = Direction(n * -1.0f);
    Vector4 posA[4], posB[4];
    uint8_t codesA[4], codesB[4];
    const int countA = GetBoxFeatureVertices(posA, codesA, *pair.a, n);
    const int countB = GetBoxFeatureVertices(posB, codesB, *pair.b, reversed);
    // A face axis is itself the reference face; along an edge axis the class decides.
    const bool edgeAxis = pair.axis >= 6;
    const bool faceA = pair.axis < 3 || (edgeAxis && countA == 4);
    const bool faceB = (pair.axis >= 3 && pair.axis < 6) || (edgeAxis && countB == 4);
    Vector4 normal;
    if (faceA && countB == 2) {
        const int axis = NearestFaceAxis(*pair.a, n, &normal);
        EdgeAgainstFace(*pair.a, axis, normal, S_SEGMENT{posB[0], posB[1]}, codesB, pA, pB, fA, fB);
    } else if (faceB && countA == 2) {
        const int axis = NearestFaceAxis(*pair.b, reversed, &normal);
        EdgeAgainstFace(*pair.b, axis, normal, S_SEGMENT{posA[0], posA[1]}, codesA, pB, pA, fB, fA);
    } else if (faceA && countB == 1) {
        const int axis = NearestFaceAxis(*pair.a, n, &normal);
        VertexAgainstFace(*pair.a, axis, normal, posB[0], pA, pB);
    } else if (faceB && countA == 1) {
        const int axis = NearestFaceAxis(*pair.b, reversed, &normal);
        VertexAgainstFace(*pair.b, axis, normal, posA[0], pB, pA);
    }
}

}  // namespace

void ContactBoxBoxFeatures(S_BOX_SAT_STATE* pair, S_CONTACT* out, const Vector4& d) {
    // Every class pair starts from the single contact's points, so no record is left
    // with the previous call's content.
    Vector4 pA, pB, n;
    ContactBoxBox(pair, &pA, &pB, d, &n);
    const S_ORIENTED_BOX& a = *pair->a;
    const S_ORIENTED_BOX& b = *pair->b;
    const Vector4 reversed{-n.x, -n.y, -n.z, 0.0f};
    uint64_t fA = pair->axis < 3 ? FaceFacing(a, int(pair->axis), d) : FeatureAlong(a, n);
    uint64_t fB = pair->axis >= 3 && pair->axis < 6 ? FaceFacing(b, int(pair->axis - 3), reversed)
                                                    : FeatureAlong(b, reversed);
    RefineFacePoints(*pair, n, &pA, &pB, &fA, &fB);
    const uint64_t typeMask = KeepsTypes(GetFeatureType(fA), GetFeatureType(fB)) ? ~uint64_t(0) : ~uint64_t(0xFF);
    // The normal agrees with pA - pB; where the points coincide, with A toward B.
    const Vector4 gap = pA - pB;
    const bool coincide = std::fabs(gap.x) <= COLLISION_EPSILON && std::fabs(gap.y) <= COLLISION_EPSILON &&
                          std::fabs(gap.z) <= COLLISION_EPSILON;
    if (Dot3V(n, coincide ? d : gap) < 0.0f) n = reversed;
    out->pointA = WithW(pA, 1.0f);
    out->pointB = WithW(pB, 1.0f);
    out->normal = WithW(n, 0.0f);
    out->featureA = fA & typeMask;
    out->featureB = fB & typeMask;
}

bool BoxBoxContact(S_CONTACT* out, const S_ORIENTED_BOX& a, const S_ORIENTED_BOX& b) {
    if (!BoxesInOrder(a, b)) {
        if (!BoxBoxContact(out, b, a)) return false;
        SwapContactSides(out);
        return true;
    }
    S_BOX_SAT_STATE pair;
    InitBoxPair(&pair, a, b);
    const Vector4 d = WithW(b.centre - a.centre, 0.0f);
    if (!OverlapBoxBox(&pair, d)) return false;
    SelectLeastPenetrationAxis(&pair);
    ContactBoxBoxFeatures(&pair, out, d);
    return true;
}

}  // namespace fzgl
