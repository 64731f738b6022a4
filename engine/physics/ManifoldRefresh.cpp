// Persistent contacts that got no new point this step are recomputed from their two
// features at the bodies' current poses; a contact whose features no longer touch is
// marked invalid and dropped by the reduction.
#include <cmath>

#include "engine/collision/ContactRecord.h"
#include "engine/math/VectorOperators.h"
#include "engine/physics/Manifold.h"
#include "engine/physics/ManifoldMath.h"
#include "engine/physics/PairDispatch.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/SolverLinks.h"

namespace fzgl {

namespace {

// Lengths below this are treated as zero, because dividing by them would give no usable direction.
constexpr float kRefreshEpsilon = 1.1920929e-5f;
// The cosine of about ten degrees, the most an edge pair's recomputed normal may turn from the
// stored one.
constexpr float kRefreshNormalAgreement = 0.98480773f;
// Squaring a length this large overflows a float to infinity, which still compares greater, so
// such a separation is caught as well.
constexpr float kRefreshWakeDistance = 1e20f;

// A contact as a refresh routine answers it: the first shape's point, the second's,
// and the normal along which the first is pushed out of the second.
struct RefreshResult {
    Vector4 first;
    Vector4 second;
    Vector4 normal;
};

// Holds while the vertex is on or below the face and inside its sides, widened by the tolerance.
// The first point is the vertex projected onto the face, the second is the vertex's own surface
// point. On failure the output is not written.
bool RefreshPolygonVertex(const S_FEATURE_GEOMETRY_QUERY& poly, const S_FEATURE_GEOMETRY_QUERY& vertex,
                          float tolerance, RefreshResult* out) {
    const int count = int(poly.result);
    const Vector4 n = WithW(poly.normal, 0.0f);
    if (count < 3 || vertex.result < 1 || ManifoldDot3(n, n) < kRefreshEpsilon) return false;
    // A rounded vertex is tested at its surface point nearest the face, not at its centre.
    const Vector4 v = vertex.radius != 0.0f ? vertex.vertices[0] - n * vertex.radius : vertex.vertices[0];
    const float s = ManifoldDot3(n, v - poly.vertices[0]);
    // Any gap above the face ends the contact; the tolerance applies to the sides only.
    if (s > 0.0f) return false;
    Vector4 centre{};
    for (int j = 0; j < count; ++j) centre = centre + poly.vertices[j] * (1.0f / float(count));
    for (int j = 0; j < count; ++j) {
        const Vector4& v0 = poly.vertices[j];
        const Vector4 edge = poly.vertices[(j + 1) % count] - v0;
        if (ManifoldLength3(edge) < kRefreshEpsilon) continue;
        Vector4 side = ManifoldCross3(edge, n);
        side = side * (1.0f / ManifoldLength3(side));
        // The winding of the corners is not relied on: the side normal is turned away from the
        // centre, so a positive distance means outside.
        if (ManifoldDot3(side, centre - v0) > 0.0f) side = -side;
        if (ManifoldDot3(side, v - v0) > tolerance) return false;
    }
    // Since s is not positive, subtracting it lifts the point back to the plane: s = -0.02 raises
    // it by 0.02 along the normal.
    out->first = WithW(v - n * s, 1.0f);
    out->second = WithW(v, 1.0f);
    out->normal = WithW(n, s);
    return true;
}

// Needs a radius on at least one of the two, because the contact is judged by the distance between
// axis and vertex against the sum of the radii.
bool RefreshEdgeVertex(const S_FEATURE_GEOMETRY_QUERY& edge, const S_FEATURE_GEOMETRY_QUERY& vertex, float tolerance,
                       RefreshResult* out) {
    if (edge.result < 2 || vertex.result < 1 || edge.radius + vertex.radius <= 0.0f) return false;
    const Vector4 e0 = edge.vertices[0];
    const Vector4 d = edge.vertices[1] - e0;
    const float length = ManifoldLength3(d);
    if (length < kRefreshEpsilon) return false;
    const Vector4 v = vertex.vertices[0];
    // Dividing by the length makes this a distance along the edge, so the tolerance can be
    // compared with it directly.
    const float along = ManifoldDot3(d, v - e0) / length;
    if (along < -tolerance || along > length + tolerance) return false;
    // Turns the distance into a fraction held between 0 and 1. On an edge of length 2 with a
    // tolerance of 0.01, a vertex at 2.005 is accepted and its closest point is the end.
    const float s = along < 0.0f ? 0.0f : (along > length ? 1.0f : along / length);
    const Vector4 c = e0 + d * s;
    const Vector4 gap = v - c;
    const float distance = ManifoldLength3(gap);
    // Beyond the radii the surfaces are apart; at almost no distance there is no direction for the
    // normal.
    if (distance > edge.radius + vertex.radius || distance < kRefreshEpsilon) return false;
    const Vector4 u = WithW(gap * (1.0f / distance), 0.0f);
    out->first = WithW(c + u * edge.radius, 1.0f);
    out->second = WithW(v - u * vertex.radius, 1.0f);
    out->normal = WithW(u, distance - edge.radius - vertex.radius);
    return true;
}

// Two spheres around the vertices, in contact while their centres are no farther apart than the
// sum of the radii.
bool RefreshVertexVertex(const S_FEATURE_GEOMETRY_QUERY& a, const S_FEATURE_GEOMETRY_QUERY& b, RefreshResult* out) {
    if (a.result < 1 || b.result < 1 || a.radius + b.radius <= 0.0f) return false;
    const Vector4 gap = b.vertices[0] - a.vertices[0];
    const float distance = ManifoldLength3(gap);
    if (distance > a.radius + b.radius || distance < kRefreshEpsilon) return false;
    const Vector4 u = WithW(gap * (1.0f / distance), 0.0f);
    const Vector4 sa = a.vertices[0] + u * a.radius;
    const Vector4 sb = b.vertices[0] - u * b.radius;
    const Vector4 between = sa - sb;
    const float apart = ManifoldLength3(between);
    // The normal comes from the overlap between the two surface points. Radii of 0.5 at a distance
    // of 0.9 leave an overlap of 0.1; spheres that barely touch leave almost none, and the contact
    // is refused.
    if (apart < kRefreshEpsilon) return false;
    out->first = WithW(sa, 1.0f);
    out->second = WithW(sb, 1.0f);
    out->normal = WithW(between * (1.0f / apart), distance - a.radius - b.radius);
    return true;
}

// Takes the closest points of the two edges' lines and refuses them if either lies too far past
// its edge's end. The normal follows the gap between the points when that is long enough,
// otherwise the cross product of the edges, with its side taken from the previous normal.
bool RefreshEdgeEdge(const S_FEATURE_GEOMETRY_QUERY& a, const S_FEATURE_GEOMETRY_QUERY& b, float tolerance,
                     const Vector4& previous, RefreshResult* out) {
    if (a.result < 2 || b.result < 2) return false;
    const Vector4 da = a.vertices[1] - a.vertices[0];
    const Vector4 db = b.vertices[1] - b.vertices[0];
    Vector4 qa;
    Vector4 qb;
    float s = 0.0f;
    float t = 0.0f;
    if (!LineClosestPoints(a.vertices[0], da, b.vertices[0], db, &qa, &qb, &s, &t)) return false;
    // Past an end only as far as the tolerance.
    const auto beyond = [tolerance](float param, const Vector4& dir) {
        // The parameter is a fraction of the edge, so the excess is scaled by the length before it
        // meets the tolerance: 1.05 on an edge of length 2 is 0.1 past the end.
        const float over = param < 0.0f ? -param : (param > 1.0f ? param - 1.0f : 0.0f);
        return over * ManifoldLength3(dir) > tolerance;
    };
    if (beyond(s, da) || beyond(t, db)) return false;
    const Vector4 gap = qb - qa;
    const float distance = ManifoldLength3(gap);
    // Rounded edges touch within the sum of their radii. Sharp ones have no thickness, so the
    // tolerance stands in for it.
    const float reach = a.radius + b.radius > 0.0f ? a.radius + b.radius : tolerance;
    if (distance > reach) return false;
    Vector4 u;
    // A sharp pair gets this far only with a distance up to the tolerance, so it takes this branch
    // only when the two are equal and otherwise uses the cross product.
    if (distance >= tolerance) {
        u = WithW(gap * (1.0f / distance), 0.0f);
        // Sharp edges carry no side of their own: the normal keeps the pair's side.
        if (a.radius + b.radius <= 0.0f && ManifoldDot3(u, previous) < 0.0f) u = -u;
    } else {
        u = ManifoldCross3(da, db);
        const float l = ManifoldLength3(u);
        if (l < kRefreshEpsilon) return false;
        u = u * (1.0f / l);
        const float agree = ManifoldDot3(u, previous);
        // The cross product's sign depends on the edges' directions, so only its size is tested
        // here and the sign is settled next. A larger turn means the edges no longer meet as they
        // did, and the contact is given up.
        if (std::fabs(agree) < kRefreshNormalAgreement) return false;
        if (agree < 0.0f) u = -u;
    }
    const Vector4 sa = qa + u * a.radius;
    const Vector4 sb = qb - u * b.radius;
    out->first = WithW(sa, 1.0f);
    out->second = WithW(sb, 1.0f);
    out->normal = WithW(u, distance - a.radius - b.radius);
    return true;
}

// Chooses the routine by the two feature kinds; exchanged when it ran with B first.
bool RefreshOne(CPhysContactConstraint* contact, float tolerance, RefreshResult* out, bool* exchanged) {
    const CCollisionShape* shapeA = contact->m_bodyA->GetShape();
    const CCollisionShape* shapeB = contact->m_bodyB->GetShape();
    const uint8_t ka = GetFeatureType(contact->m_featureKey1);
    const uint8_t kb = GetFeatureType(contact->m_featureKey2);
    const bool polyA = ka == FEATURE_FACE || ka == FEATURE_HULL_FACE;
    const bool polyB = kb == FEATURE_FACE || kb == FEATURE_HULL_FACE;
    *exchanged = false;
    // The geometry queries are wrapped so that they run only once a branch has matched the feature
    // kinds.
    const auto ga = [&] { return ManifoldFeatureGeometry(shapeA, contact->m_featureKey1); };
    const auto gb = [&] { return ManifoldFeatureGeometry(shapeB, contact->m_featureKey2); };
    // Kinds without a branch below, such as face against face or face against edge, return false.
    // Such a contact lasts only while the merge keeps giving it points.
    if (polyA && kb == FEATURE_VERTEX) return RefreshPolygonVertex(ga(), gb(), tolerance, out);
    if (ka == FEATURE_VERTEX && polyB) {
        *exchanged = true;
        return RefreshPolygonVertex(gb(), ga(), tolerance, out);
    }
    if (ka == FEATURE_EDGE && kb == FEATURE_VERTEX) return RefreshEdgeVertex(ga(), gb(), tolerance, out);
    if (ka == FEATURE_VERTEX && kb == FEATURE_EDGE) {
        *exchanged = true;
        return RefreshEdgeVertex(gb(), ga(), tolerance, out);
    }
    if (ka == FEATURE_VERTEX && kb == FEATURE_VERTEX) return RefreshVertexVertex(ga(), gb(), out);
    // The stored normal is still last time's here, because RefreshContacts overwrites it only
    // after this returns.
    if (ka == FEATURE_EDGE && kb == FEATURE_EDGE) return RefreshEdgeEdge(ga(), gb(), tolerance, contact->m_normal, out);
    // Height-field cells get a new point from every narrow test instead.
    return false;
}

}  // namespace

// Runs after MergeContacts and before ReduceContacts: it reads the touched flags set by the first
// and leaves the valid flags that say which contacts still hold.
void RefreshContacts(S_PHYS_GRAPH_EDGE* link, float tolerance) {
    ForEachLinkConstraint(link, [tolerance](CPhysConstraint* c) {
        auto* contact = static_cast<CPhysContactConstraint*>(c);
        // This contact already has its point and normal from the merge, and recomputing would
        // replace them.
        if (contact->m_isTouched) return;
        RefreshResult r;
        bool exchanged = false;
        const bool ok = RefreshOne(contact, tolerance, &r, &exchanged);
        contact->m_isValid = ok ? 1 : 0;
        // A failed contact keeps its old points and normal; only its valid flag changes.
        if (!ok) return;
        // When the routine ran with B first, its first point is B's. The points are swapped back
        // and the normal is turned, so it leads from A to B as in the merged contacts.
        contact->m_localAnchorA = WithW(exchanged ? r.second : r.first, 0.0f);
        contact->m_localAnchorB = WithW(exchanged ? r.first : r.second, 0.0f);
        contact->m_normal = exchanged ? -r.normal : r.normal;
        if (ManifoldLength3(contact->m_localAnchorA - contact->m_localAnchorB) > kRefreshWakeDistance) {
            contact->m_bodyA->m_woken = 1;
            contact->m_bodyB->m_woken = 1;
        }
    });
}

}  // namespace fzgl
