/*
 * Adapts shapes to the support mapping interface and runs closest-point, contact and overlap
 * queries between a shape and a convex hull. Each query funnels into one template, which builds
 * the pair in the hull's space, calls the portal solver and carries points and normal back to
 * world space. Axis-aligned boxes are first turned into oriented ones, and the hull-first
 * functions call the shape-first ones with the outputs exchanged. Box, sphere and placed-hull
 * mappings hold references, so the shape they were built from must outlive them.
 */
#include "engine/collision/HullSupport.h"

#include <cmath>

#include "engine/collision/ClosestPoint.h"
#include "engine/collision/HullQueries.h"
#include "engine/collision/InstanceTransform.h"
#include "engine/collision/PortalSolver.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/SupportMappingOf.h"
#include "engine/collision/Support.h"
#include "engine/math/VectorOperators.h"

namespace fzgl {

void CBoxSupport::Center(Vector4* out) const { *out = shape_.centre; }
// The feature id parameter is ignored and never written, here and in the sphere mapping, so a
// caller cannot read a feature from it.
void CBoxSupport::Support(Vector4* out, const Vector4& d, uint32_t*) const { GetOrientedBoxSupport(shape_, out, d); }
void CBoxSupport::ClosestPoint(Vector4* out, const Vector4& p) const { GetClosestPointOnOrientedBox(shape_, out, p); }

void CSphereSupport::Center(Vector4* out) const { *out = shape_.centre; }
void CSphereSupport::Support(Vector4* out, const Vector4& d, uint32_t*) const { GetSphereSupport(shape_, out, d); }
void CSphereSupport::ClosestPoint(Vector4* out, const Vector4& p) const { GetClosestPointOnSphere(shape_, out, p); }

// Row 3 is the translation, so the centre is the hull's own origin in world space, not an average
// of its vertices.
void CConvexSupport::Center(Vector4* out) const { *out = WithW(hull_.matrix.Row(3), 0.0f); }
void CConvexSupport::Support(Vector4* out, const Vector4& d, uint32_t* featureId) const {
    uint32_t vertex;
    ConvexMeshSupport(hull_, out, d, &vertex);
    if (featureId != nullptr) *featureId = vertex;
}
void CConvexSupport::ClosestPoint(Vector4* out, const Vector4& p) const { ConvexMeshClosestPoint(hull_, out, p, nullptr); }

// Keeps only the pointer to the hull view, which must stay alive as long as the mapping. The
// identity record lets the ordinary hull queries run on it unchanged.
CLocalConvexSupport::CLocalConvexSupport(const void* hullView) {
    Matrix44Identity(&record_.matrix);
    record_.scale = 1.0f;
    record_.data = hullView;
}
void CLocalConvexSupport::Center(Vector4* out) const { *out = WithW(record_.matrix.Row(3), 0.0f); }
// Calls the local search directly, since with an identity placement the direction needs no
// conversion.
void CLocalConvexSupport::Support(Vector4* out, const Vector4& d, uint32_t* featureId) const {
    uint32_t vertex;
    ConvexMeshSupportLocal(record_, out, d, &vertex);
    *out = WithW(*out, 0.0f);
    if (featureId != nullptr) *featureId = vertex;
}
// Takes the general path, where the identity matrix leaves the point in hull space.
void CLocalConvexSupport::ClosestPoint(Vector4* out, const Vector4& p) const {
    ConvexMeshClosestPoint(record_, out, p, nullptr);
}

namespace {

S_ORIENTED_BOX HullQueryBox(const S_AABB& box) {
    S_ORIENTED_BOX b;
    AabbToOrientedBox(&b, box);
    return b;
}

// Selects the solver call. Success means opposite things: Closest succeeds when the shapes are
// apart, Contact and Overlap when they meet.
enum class HullQueryFamily { Closest, Contact, Overlap };

// The solver sees both shapes in the space of the second argument, the hull, so its points need
// the hull matrix before they are returned. pointShape and pointHull are written only when Closest
// or Contact succeeds.
template <typename Shape>
bool RunHullQuery(HullQueryFamily family, const Shape& world, const S_SHAPE_INSTANCE& hull, Vector4* pointShape,
                  Vector4* pointHull, Vector4* normal) {
    S_HULL_SPACE_PAIR<Shape> pair(world, hull);
    S_PORTAL_STATE& state = pair.state;
    bool ok;
    switch (family) {
        case HullQueryFamily::Closest: ok = ConvexClosestPoints(&state); break;
        case HullQueryFamily::Contact: ok = ConvexPenetration(&state, normal); break;
        // Overlap has no points to carry back, so it leaves before the conversion.
        default: return ConvexIntersect(&state);
    }
    if (!ok) return false;
    *pointShape = TransformInstancePoint(hull.matrix, state.pointA, 1.0f);
    *pointHull = TransformInstancePoint(hull.matrix, state.pointB, 1.0f);
    if (family == HullQueryFamily::Contact && normal != nullptr) {
        // Applies only the upper rows of the matrix, since translation must not affect a
        // direction. Scale would stretch the result, so it is normalised again: a matrix that
        // doubles lengths turns (0, 0, 1) into (0, 0, 2), which is divided by 2. A zero vector is
        // left as it is.
        const float(*r)[4] = hull.matrix.m;
        const Vector4 n = *normal;
        Vector4 w{n.x * r[0][0] + n.y * r[1][0] + n.z * r[2][0], n.x * r[0][1] + n.y * r[1][1] + n.z * r[2][1],
                  n.x * r[0][2] + n.y * r[1][2] + n.z * r[2][2], n.w};
        const float len = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
        if (len > 0.0f) w = Vector4{w.x / len, w.y / len, w.z / len, w.w};
        *normal = w;
    }
    return true;
}

// Reverses the normal for callers that name the hull first. Without a hit, or when no normal was
// asked for, there is nothing to turn; w is kept.
bool HullFirst(bool hit, Vector4* normal) {
    if (hit && normal != nullptr) *normal = Vector4{-normal->x, -normal->y, -normal->z, normal->w};
    return hit;
}

}  // namespace

// Defines the three shape-first queries for one record type. In the hull against hull case the
// second argument supplies the working space. The points a and b in the overlap version only fill
// the parameters and are never read.
#define OVT_HULL_PAIR_QUERIES(Record)                                                                                 \
    bool ClosestPointsShapeConvex(Vector4* a, Vector4* b, const Record& s, const S_SHAPE_INSTANCE& h) {               \
        return RunHullQuery(HullQueryFamily::Closest, s, h, a, b, nullptr);                                         \
    }                                                                                                                \
    bool ContactShapeConvex(Vector4* a, Vector4* b, const Record& s, const S_SHAPE_INSTANCE& h, Vector4* n) {         \
        return RunHullQuery(HullQueryFamily::Contact, s, h, a, b, n);                                               \
    }                                                                                                                \
    bool OverlapShapeConvex(const Record& s, const S_SHAPE_INSTANCE& h) {                                            \
        Vector4 a, b;                                                                                                \
        return RunHullQuery(HullQueryFamily::Overlap, s, h, &a, &b, nullptr);                                       \
    }
OVT_HULL_PAIR_QUERIES(S_ORIENTED_BOX)
OVT_HULL_PAIR_QUERIES(S_CAPSULE)
OVT_HULL_PAIR_QUERIES(S_CYLINDER)
OVT_HULL_PAIR_QUERIES(S_SEGMENT)
OVT_HULL_PAIR_QUERIES(S_TRIANGLE)
OVT_HULL_PAIR_QUERIES(S_SHAPE_INSTANCE)
#undef OVT_HULL_PAIR_QUERIES

bool ClosestPointsShapeConvex(Vector4* a, Vector4* b, const S_AABB& s, const S_SHAPE_INSTANCE& h) {
    // The converted box selects the S_ORIENTED_BOX overload, so this does not call itself. The
    // temporary lives until the call returns, which is long enough for passing it by reference.
    return ClosestPointsShapeConvex(a, b, HullQueryBox(s), h);
}
bool ContactShapeConvex(Vector4* a, Vector4* b, const S_AABB& s, const S_SHAPE_INSTANCE& h, Vector4* n) {
    return ContactShapeConvex(a, b, HullQueryBox(s), h, n);
}
bool OverlapShapeConvex(const S_AABB& s, const S_SHAPE_INSTANCE& h) { return OverlapShapeConvex(HullQueryBox(s), h); }

// The point pointers swap along with the shapes: ps takes the shape's slot and ph the hull's, so
// each still receives the point on its own body.
bool ClosestPointsConvexShape(Vector4* ph, Vector4* ps, const S_SHAPE_INSTANCE& h, const S_AABB& s) {
    return ClosestPointsShapeConvex(ps, ph, s, h);
}
bool ClosestPointsConvexShape(Vector4* ph, Vector4* ps, const S_SHAPE_INSTANCE& h, const S_TRIANGLE& s) {
    return ClosestPointsShapeConvex(ps, ph, s, h);
}
// The contact query is an argument of HullFirst, so it has finished and filled the normal before
// HullFirst negates it. The overloads below depend on the same order.
bool ContactConvexShape(Vector4* ph, Vector4* ps, const S_SHAPE_INSTANCE& h, const S_ORIENTED_BOX& s, Vector4* n) {
    return HullFirst(ContactShapeConvex(ps, ph, s, h, n), n);
}
bool ContactConvexShape(Vector4* ph, Vector4* ps, const S_SHAPE_INSTANCE& h, const S_AABB& s, Vector4* n) {
    return HullFirst(ContactShapeConvex(ps, ph, s, h, n), n);
}
bool ContactConvexShape(Vector4* ph, Vector4* ps, const S_SHAPE_INSTANCE& h, const S_CAPSULE& s, Vector4* n) {
    return HullFirst(ContactShapeConvex(ps, ph, s, h, n), n);
}
bool ContactConvexShape(Vector4* ph, Vector4* ps, const S_SHAPE_INSTANCE& h, const S_CYLINDER& s, Vector4* n) {
    return HullFirst(ContactShapeConvex(ps, ph, s, h, n), n);
}
bool ContactConvexShape(Vector4* ph, Vector4* ps, const S_SHAPE_INSTANCE& h, const S_SEGMENT& s, Vector4* n) {
    return HullFirst(ContactShapeConvex(ps, ph, s, h, n), n);
}
bool ContactConvexShape(Vector4* ph, Vector4* ps, const S_SHAPE_INSTANCE& h, const S_TRIANGLE& s, Vector4* n) {
    return HullFirst(ContactShapeConvex(ps, ph, s, h, n), n);
}
// Overlap is symmetric and has no outputs, so exchanging the arguments is enough.
bool OverlapConvexShape(const S_SHAPE_INSTANCE& h, const S_AABB& s) { return OverlapShapeConvex(s, h); }
bool OverlapConvexShape(const S_SHAPE_INSTANCE& h, const S_TRIANGLE& s) { return OverlapShapeConvex(s, h); }

}  // namespace fzgl
