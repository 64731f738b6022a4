/*
 * Produces the single contact between a convex hull and another shape, which may itself be a hull.
 * The penetration solver runs in the hull's own space; its points and normal are then taken to
 * world space, and the vertex ids it ended on become feature words through MakePortalFeature. The
 * shape-first order does the work, and the hull-first overloads run it and exchange the sides.
 */
#include "engine/collision/ConvexContacts.h"

#include "engine/collision/ContactFeatures.h"
#include "engine/collision/HullImage.h"
#include "engine/collision/HullQueries.h"
#include "engine/collision/HullSupport.h"
#include "engine/collision/InstanceTransform.h"
#include "engine/collision/MeshContactRecords.h"
#include "engine/collision/PortalSolver.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/SupportMappingOf.h"
#include "engine/collision/SupportMapping.h"
#include "engine/math/VectorOperators.h"

namespace fzgl {

namespace {

template <typename Shape>
uint64_t ConvexContactShapeFeature(const Shape& world, const S_PORTAL_STATE&, const Vector4& point,
                                   const Vector4& normal) {
    uint64_t f;
    GetContactFeature(&f, world, WithW(point, 0.0f), normal);
    return f;
}
// Chosen over the template when side A is a hull. Slots 3 and 2 are read in the opposite order to
// side B's, which reverses a face's winding: ids 4, 7, 9 in slots 1, 2, 3 give face 4, 9, 7.
// GetPortalFeatureIds uses the same order.
uint64_t ConvexContactShapeFeature(const S_SHAPE_INSTANCE& world, const S_PORTAL_STATE& state, const Vector4&,
                                   const Vector4&) {
    return MakePortalFeature(HullOf(world), state.featureA[1], state.featureA[3], state.featureA[2]);
}

template <typename Shape>
int ContactManifoldShapeConvexOf(S_CONTACT_MANIFOLD* manifold, const Shape& world, const S_SHAPE_INSTANCE& hull) {
    S_HULL_SPACE_PAIR<Shape> pair(world, hull);
    S_PORTAL_STATE& state = pair.state;
    S_CONTACT& c = manifold->contacts[0];
    // On a miss the manifold's count is not written, so callers must go by the returned number.
    // The meshPair and hit fields are not set here in either case.
    if (!ConvexPenetration(&state, &c.normal)) return 0;
    c.pointA = TransformInstancePoint(hull.matrix, state.pointA, 1.0f);
    c.pointB = TransformInstancePoint(hull.matrix, state.pointB, 1.0f);
    // The normal has to be in world space before the next step, because a primitive's feature is
    // found by comparing it with the world shape.
    c.normal = MeshDirectionToWorld(hull, c.normal);
    c.featureA = ReduceVertexFeature(ConvexContactShapeFeature(world, state, c.pointA, c.normal));
    c.featureB = ReduceVertexFeature(
        MakePortalFeature(HullOf(hull), state.featureB[1], state.featureB[2], state.featureB[3]));
    manifold->count = 1;
    return 1;
}

// The solver takes the shape as A, so the sides are swapped afterwards to make the hull A and
// point the normal away from it. On a miss the loop does nothing.
template <typename Shape>
int ContactManifoldConvexShapeOf(S_CONTACT_MANIFOLD* manifold, const S_SHAPE_INSTANCE& hull, const Shape& shape) {
    const int count = ContactManifoldShapeConvexOf(manifold, shape, hull);
    for (int i = 0; i < count; ++i) SwapContactSides(&manifold->contacts[i]);
    return count;
}

float ConvexContactDistance2(const Vector4& a, const Vector4& b) {
    const Vector4 d = WithW(a - b, 0.0f);
    return Dot3V(d, d);
}

}  // namespace

// Repeated or unset ids mean the portal rests on fewer than three vertices: (5, 5, 5) is vertex 5,
// (5, 5, 9) and (5, 9, 9) are edge 5-9, and (5, 9, 12) is tried as a face.
uint64_t MakePortalFeature(const S_HULL_VIEW& hull, uint32_t s0, uint32_t s1, uint32_t s2) {
    if (s1 == s0 || s1 == kPortalIdUnset) {
        if (s2 == s1 || s2 == kPortalIdUnset) return MakeFeature(FEATURE_VERTEX, s0);
        return MakeEdgeFeature(s0, s2);
    }
    if (s2 == s0 || s2 == s1 || s2 == kPortalIdUnset) return MakeEdgeFeature(s0, s1);
    const uint64_t face = MakeHullFaceFeature(uint16_t(s0), uint16_t(s1), uint16_t(s2));
    // Ids are read back from the rotated word, so the checks and the edge choice below do not
    // depend on which of the three vertices the portal listed first.
    const uint32_t id[3] = {uint32_t((face >> 8) & 0xFFFF), uint32_t((face >> 24) & 0xFFFF),
                            uint32_t((face >> 40) & 0xFFFF)};
    // Ids beyond the hull's vertices cannot be read; such a word is kept as found.
    if (id[0] >= hull.vertexCount || id[1] >= hull.vertexCount || id[2] >= hull.vertexCount) return face;
    const Vector4 v[3] = {ReadHullVertex(hull, id[0]), ReadHullVertex(hull, id[1]), ReadHullVertex(hull, id[2])};
    if (IsValidTriangle(v[0], v[1], v[2])) return face;
    // Three vertices on one line are not a face: the longest of their edges stands for
    // them (a later edge only when strictly longer).
    static constexpr int kEdge[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    // Squared lengths are enough for comparing. Vertices at 0, 1 and 3 along a line give 1, 9 and
    // 4, so the edge between the first and third is kept.
    int best = 0;
    float bestLength = ConvexContactDistance2(v[0], v[1]);
    for (int e = 1; e < 3; ++e) {
        const float length = ConvexContactDistance2(v[kEdge[e][0]], v[kEdge[e][1]]);
        if (length > bestLength) {
            bestLength = length;
            best = e;
        }
    }
    return MakeEdgeFeature(id[kEdge[best][0]], id[kEdge[best][1]]);
}

void GetPortalFeatureIds(const S_PORTAL_STATE& s, uint32_t* a1, uint32_t* a2, uint32_t* a3, uint32_t* b1, uint32_t* b2,
                         uint32_t* b3) {
    *a1 = s.featureA[1];
    *a2 = s.featureA[3];
    *a3 = s.featureA[2];
    *b1 = s.featureB[1];
    *b2 = s.featureB[2];
    *b3 = s.featureB[3];
}

#define OVT_CONVEX_CONTACT_MANIFOLD(Record)                                                                       \
    int ContactManifoldShapeConvex(S_CONTACT_MANIFOLD* m, const Record& s, const S_SHAPE_INSTANCE& h) {            \
        return ContactManifoldShapeConvexOf(m, s, h);                                                              \
    }                                                                                                              \
    int ContactManifoldShapeConvexEntry(S_CONTACT_MANIFOLD* m, const Record& s, const S_SHAPE_INSTANCE& h) {       \
        return ContactManifoldShapeConvex(m, s, h);                                                                \
    }
// Each use defines the shape-first function for one record type, and an entry that forwards to it.
OVT_CONVEX_CONTACT_MANIFOLD(S_ORIENTED_BOX)
OVT_CONVEX_CONTACT_MANIFOLD(S_CAPSULE)
OVT_CONVEX_CONTACT_MANIFOLD(S_CYLINDER)
OVT_CONVEX_CONTACT_MANIFOLD(S_SPHERE)
OVT_CONVEX_CONTACT_MANIFOLD(S_TRIANGLE)
OVT_CONVEX_CONTACT_MANIFOLD(S_SHAPE_INSTANCE)
#undef OVT_CONVEX_CONTACT_MANIFOLD

int ContactManifoldConvexShape(S_CONTACT_MANIFOLD* m, const S_SHAPE_INSTANCE& h, const S_ORIENTED_BOX& s) {
    // Hull against hull has no reversed overload: both sides share one type, so
    // ContactManifoldShapeConvex already covers it.
    return ContactManifoldConvexShapeOf(m, h, s);
}
int ContactManifoldConvexShape(S_CONTACT_MANIFOLD* m, const S_SHAPE_INSTANCE& h, const S_CAPSULE& s) {
    return ContactManifoldConvexShapeOf(m, h, s);
}
int ContactManifoldConvexShape(S_CONTACT_MANIFOLD* m, const S_SHAPE_INSTANCE& h, const S_CYLINDER& s) {
    return ContactManifoldConvexShapeOf(m, h, s);
}
int ContactManifoldConvexShape(S_CONTACT_MANIFOLD* m, const S_SHAPE_INSTANCE& h, const S_SPHERE& s) {
    return ContactManifoldConvexShapeOf(m, h, s);
}
int ContactManifoldConvexShape(S_CONTACT_MANIFOLD* m, const S_SHAPE_INSTANCE& h, const S_TRIANGLE& s) {
    return ContactManifoldConvexShapeOf(m, h, s);
}

}  // namespace fzgl
