#include "engine/collision/ContactCells.h"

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

}  // namespace

void ContactBoxBoxFeatures(S_BOX_PAIR* pair, S_CONTACT* out, const Vector4& d) {
    // Every class pair gets the single contact's points, so no record is left with
    // the previous call's content.
    Vector4 pA, pB, n;
    ContactBoxBox(pair, &pA, &pB, d, &n);
    const S_ORIENTED_BOX& a = *pair->a;
    const S_ORIENTED_BOX& b = *pair->b;
    const Vector4 reversed{-n.x, -n.y, -n.z, 0.0f};
    const uint64_t fA = pair->axis < 3 ? FaceFacing(a, int(pair->axis), d) : FeatureAlong(a, n);
    const uint64_t fB = pair->axis >= 3 && pair->axis < 6 ? FaceFacing(b, int(pair->axis - 3), reversed)
                                                          : FeatureAlong(b, reversed);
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
    S_BOX_PAIR pair;
    InitBoxPair(&pair, a, b);
    const Vector4 d = WithW(b.centre - a.centre, 0.0f);
    if (!OverlapBoxBox(&pair, d)) return false;
    SelectLeastPenetrationAxis(&pair);
    ContactBoxBoxFeatures(&pair, out, d);
    return true;
}

}  // namespace fzgl
