/*
 * Decides how a sphere meets another shape by comparing the squared distance from its centre to
 * the shape's nearest point with the squared radius. A ShapeView supplies the steps that differ
 * between shapes, Closest, Contact and Overlap are written once over it, and a macro builds most
 * public entries from them. When the centre is outside, exact touching counts neither as separated
 * nor as contact or overlap. Triangle contact has its own routine, and sphere pairs are put in a
 * fixed order first.
 */
#include "engine/collision/SphereQueries.h"

#include <cmath>

#include "engine/collision/ClosestPoint.h"
#include "engine/collision/Geometry.h"
#include "engine/collision/HullQueries.h"

namespace fzgl {

namespace {

// What the sphere tests need of a shape: the inside test, the nearest point to a
// point, and the middle used when the nearest point is the centre itself.
struct ShapeView {
    bool (*inside)(const void* shape, const Vector4& c);
    Vector4 (*nearest)(const void* shape, const Vector4& c);
    Vector4 (*middle)(const void* shape);
};

// The cast is unchecked: a view must be paired with the record type its lambdas name.
template <typename Record>
const Record& As(const void* p) {
    return *static_cast<const Record*>(p);
}

const ShapeView kAabbView{
    [](const void* s, const Vector4& c) { return IsPointInAabb(As<S_AABB>(s), c); },
    [](const void* s, const Vector4& c) { Vector4 q; return *GetClosestPointOnAabb(As<S_AABB>(s), &q, c); },
    [](const void* s) { return (As<S_AABB>(s).maximum + As<S_AABB>(s).minimum) * 0.5f; }};
const ShapeView kBoxView{
    [](const void* s, const Vector4& c) { return IsPointInOrientedBox(As<S_ORIENTED_BOX>(s), c); },
    [](const void* s, const Vector4& c) { Vector4 q; return *GetClosestPointOnOrientedBox(As<S_ORIENTED_BOX>(s), &q, c); },
    [](const void* s) { return As<S_ORIENTED_BOX>(s).centre; }};
const ShapeView kCapsuleView{
    [](const void* s, const Vector4& c) { return IsPointInCapsule(As<S_CAPSULE>(s), c); },
    [](const void* s, const Vector4& c) { Vector4 q; return *GetClosestPointOnCapsule(As<S_CAPSULE>(s), &q, c); },
    [](const void* s) { return As<S_CAPSULE>(s).centre; }};
const ShapeView kCylinderView{
    [](const void* s, const Vector4& c) { return IsPointInCylinder(As<S_CYLINDER>(s), c); },
    [](const void* s, const Vector4& c) { Vector4 q; return *GetClosestPointOnCylinder(As<S_CYLINDER>(s), &q, c); },
    [](const void* s) { return As<S_CYLINDER>(s).centre; }};
const ShapeView kSegmentView{
    [](const void*, const Vector4&) { return false; },
    [](const void* s, const Vector4& c) { Vector4 q; return *GetClosestPointOnSegment(As<S_SEGMENT>(s), &q, c); },
    [](const void* s) { return (As<S_SEGMENT>(s).p0 + As<S_SEGMENT>(s).p1) * 0.5f; }};
const ShapeView kSphereView{
    [](const void* s, const Vector4& c) {
        const S_SPHERE& a = As<S_SPHERE>(s);
        return Dot3V(c - a.centre, c - a.centre) <= a.radius * a.radius;
    },
    [](const void* s, const Vector4& c) { Vector4 q; return *GetClosestPointOnSphere(As<S_SPHERE>(s), &q, c); },
    [](const void* s) { return As<S_SPHERE>(s).centre; }};
const ShapeView kTriangleView{
    [](const void* s, const Vector4& c) { return IsPointOnTriangle(As<S_TRIANGLE>(s), c); },
    [](const void* s, const Vector4& c) { Vector4 q; return *GetClosestPointOnTriangle(As<S_TRIANGLE>(s), &q, c); },
    [](const void* s) {
        const S_TRIANGLE& t = As<S_TRIANGLE>(s);
        return (t.vertex[0] + t.vertex[1] + t.vertex[2]) * 0.33333334f;
    }};

const ShapeView kConvexView{
    [](const void* s, const Vector4& c) { return ConvexMeshContainsPoint(As<S_SHAPE_INSTANCE>(s), c); },
    [](const void* s, const Vector4& c) {
        Vector4 q;
        return *ConvexMeshClosestPoint(As<S_SHAPE_INSTANCE>(s), &q, c, nullptr);
    },
    [](const void* s) { return WithW(As<S_SHAPE_INSTANCE>(s).matrix.Row(3), 0.0f); }};

bool IsNearZero(const Vector4& v) {
    return std::fabs(v.x) <= COLLISION_EPSILON && std::fabs(v.y) <= COLLISION_EPSILON && std::fabs(v.z) <= COLLISION_EPSILON;
}

// Unit x, y, z of v; a zero v (a centre at a segment's middle) takes +Y.
Vector4 Unit(const Vector4& v) {
    const float len = Length3(v);
    return len > 0.0f ? Vector4{v.x / len, v.y / len, v.z / len, 0.0f} : Vector4{0, 1, 0, 0};
}

// Returns true when the two are apart. A centre inside the shape returns false with neither point
// written; a sphere that merely reaches the shape returns false with both written.
bool Closest(const ShapeView& view, const void* shape, bool mayContain, Vector4* pShape, Vector4* pSphere,
             const S_SPHERE& sphere) {
    const Vector4& c = sphere.centre;
    if (mayContain && view.inside(shape, c)) return false;
    const Vector4 q = view.nearest(shape, c);
    const Vector4 v = q - c;
    *pShape = WithW(q, 1.0f);
    // A centre on the shape gives no usable direction, so the sphere's point is taken toward the
    // shape's middle.
    const Vector4 u = IsNearZero(v) ? view.middle(shape) - c : v;
    *pSphere = WithW(c + Unit(u) * sphere.radius, 1.0f);
    return Dot3V(v, v) > sphere.radius * sphere.radius;
}

// Writes nothing on a miss. On a hit v is made to point into the shape, the sphere's deepest point
// lies one radius along it, and the normal is its opposite. Box face at x = 1, centre at x = 1.5,
// radius 2: n is -x, the sphere point is at x = -0.5, the normal is +x and the depth 1.5.
bool Contact(const ShapeView& view, const void* shape, Vector4* pShape, Vector4* pSphere, const S_SPHERE& sphere,
             Vector4* normal) {
    const Vector4& c = sphere.centre;
    const Vector4 q = view.nearest(shape, c);
    Vector4 v = q - c;
    const bool inside = view.inside(shape, c);
    if (!inside && Dot3V(v, v) >= sphere.radius * sphere.radius) return false;
    // From inside, a nearest point on the surface lies outward, so the direction is reversed. Face
    // at x = 1, centre at 0.75, radius 0.5: n becomes -x, the sphere point is at 0.25 and the
    // depth is 0.75, radius plus distance to the face.
    if (inside) v = -v;
    // Must follow the reversal: the middle already lies inward, and negating it would turn the
    // normal into the shape. If the centre is the middle too, Unit gives +Y and the normal is -Y.
    if (IsNearZero(v)) v = view.middle(shape) - c;
    const Vector4 n = Unit(v);
    *pShape = WithW(q, 1.0f);
    *pSphere = WithW(c + n * sphere.radius, 1.0f);
    if (normal != nullptr) *normal = WithW(-n, 0.0f);
    return true;
}

// The inside test comes first because a centre deep in the shape can be more than a radius from
// its surface. A zero radius overlaps only through that test, since 0 exceeds no squared distance.
bool Overlap(const ShapeView& view, const void* shape, const S_SPHERE& sphere) {
    const Vector4& c = sphere.centre;
    if (view.inside(shape, c)) return true;
    const Vector4 q = view.nearest(shape, c);
    return sphere.radius * sphere.radius > Dot3V(q - c, q - c);
}

// Only a hit has written the normal, so a miss leaves the caller's value alone.
bool Turned(bool hit, Vector4* normal) {
    if (hit && normal != nullptr) *normal = WithW(-*normal, 0.0f);
    return hit;
}

}  // namespace

// Contact##Kind##Sphere is not generated: ContactSphere##Kind calls it through the header's
// declaration, so each Kind listed needs one written by hand below.
#define OVT_SPHERE_PAIR_DEFINE(Kind, Record, View, MayContain)                                                      \
    bool ClosestPoints##Kind##Sphere(Vector4* pShape, Vector4* pSphere, const Record& shape, const S_SPHERE& sphere) { \
        return Closest(View, &shape, MayContain, pShape, pSphere, sphere);                                          \
    }                                                                                                               \
    bool Overlap##Kind##Sphere(const Record& shape, const S_SPHERE& sphere) { return Overlap(View, &shape, sphere); } \
    bool ClosestPointsSphere##Kind(Vector4* pSphere, Vector4* pShape, const S_SPHERE& sphere, const Record& shape) { \
        return ClosestPoints##Kind##Sphere(pShape, pSphere, shape, sphere);                                         \
    }                                                                                                               \
    bool ContactSphere##Kind(Vector4* pSphere, Vector4* pShape, const S_SPHERE& sphere, const Record& shape,        \
                             Vector4* normal) {                                                                     \
        return Turned(Contact##Kind##Sphere(pShape, pSphere, shape, sphere, normal), normal);                       \
    }                                                                                                               \
    bool OverlapSphere##Kind(const S_SPHERE& sphere, const Record& shape) { return Overlap##Kind##Sphere(shape, sphere); }

// MayContain is false just for the segment, which has no inside.
OVT_SPHERE_PAIR_DEFINE(Aabb, S_AABB, kAabbView, true)
OVT_SPHERE_PAIR_DEFINE(OrientedBox, S_ORIENTED_BOX, kBoxView, true)
OVT_SPHERE_PAIR_DEFINE(Capsule, S_CAPSULE, kCapsuleView, true)
OVT_SPHERE_PAIR_DEFINE(Cylinder, S_CYLINDER, kCylinderView, true)
OVT_SPHERE_PAIR_DEFINE(Segment, S_SEGMENT, kSegmentView, false)
OVT_SPHERE_PAIR_DEFINE(Triangle, S_TRIANGLE, kTriangleView, true)
OVT_SPHERE_PAIR_DEFINE(Convex, S_SHAPE_INSTANCE, kConvexView, true)
#undef OVT_SPHERE_PAIR_DEFINE

bool ContactAabbSphere(Vector4* pShape, Vector4* pSphere, const S_AABB& s, const S_SPHERE& sp, Vector4* n) {
    return Contact(kAabbView, &s, pShape, pSphere, sp, n);
}
bool ContactOrientedBoxSphere(Vector4* pShape, Vector4* pSphere, const S_ORIENTED_BOX& s, const S_SPHERE& sp,
                              Vector4* n) {
    return Contact(kBoxView, &s, pShape, pSphere, sp, n);
}
bool ContactCapsuleSphere(Vector4* pShape, Vector4* pSphere, const S_CAPSULE& s, const S_SPHERE& sp, Vector4* n) {
    return Contact(kCapsuleView, &s, pShape, pSphere, sp, n);
}
bool ContactCylinderSphere(Vector4* pShape, Vector4* pSphere, const S_CYLINDER& s, const S_SPHERE& sp, Vector4* n) {
    return Contact(kCylinderView, &s, pShape, pSphere, sp, n);
}
// A centre lying on the segment takes its direction from the midpoint, so the normal then runs
// along the segment; at the midpoint itself it is -Y.
bool ContactSegmentSphere(Vector4* pShape, Vector4* pSphere, const S_SEGMENT& s, const S_SPHERE& sp, Vector4* n) {
    return Contact(kSegmentView, &s, pShape, pSphere, sp, n);
}
bool ContactConvexSphere(Vector4* pShape, Vector4* pSphere, const S_SHAPE_INSTANCE& s, const S_SPHERE& sp, Vector4* n) {
    return Contact(kConvexView, &s, pShape, pSphere, sp, n);
}

// The triangle has no inside: a sphere meets it only through its plane.
bool ContactTriangleSphere(Vector4* pShape, Vector4* pSphere, const S_TRIANGLE& t, const S_SPHERE& sphere,
                           Vector4* normal) {
    const Vector4& c = sphere.centre;
    const float r2 = sphere.radius * sphere.radius;
    const float s = GetPlaneDistance(t.plane, c);
    // No point of the triangle is nearer than its plane, so distance 3 against radius 2 (9 > 4)
    // ends here. Equality goes on to the nearest point test, which rejects it.
    if (s * s > r2) return false;
    Vector4 q;
    GetClosestPointOnTriangle(t, &q, c);
    const Vector4 v = q - c;
    if (Dot3V(v, v) >= r2) return false;
    // The normal faces whichever side the centre is on. A centre on the triangle has no side and
    // counts as in front, giving the plane normal; nd's w is the plane offset and is dropped.
    const Vector4 dir = IsNearZero(v) ? WithW(-t.plane.nd, 0.0f) : Unit(v);
    *pShape = WithW(q, 1.0f);
    *pSphere = WithW(c + dir * sphere.radius, 1.0f);
    if (normal != nullptr) *normal = WithW(-dir, 0.0f);
    return true;
}

// Two spheres meet the same way in either order: the larger (or, between equal radii,
// the lower centre) always plays the shape, so exact touching with a zero radius cannot
// give two answers.
bool SphereFirst(const S_SPHERE& a, const S_SPHERE& b) {
    // Take a zero-radius sphere 3 away from the centre of a sphere of radius 3. With the large one
    // as shape, 9 <= 9 says inside and they overlap; with the small one as shape, 9 <= 0 and 9 > 9
    // both fail. Identical spheres return true in either order.
    if (a.radius != b.radius) return a.radius > b.radius;
    if (a.centre.x != b.centre.x) return a.centre.x < b.centre.x;
    if (a.centre.y != b.centre.y) return a.centre.y < b.centre.y;
    return a.centre.z <= b.centre.z;
}

bool ClosestPointsSphereSphere(Vector4* pA, Vector4* pB, const S_SPHERE& a, const S_SPHERE& b) {
    return SphereFirst(a, b) ? Closest(kSphereView, &a, true, pA, pB, b) : Closest(kSphereView, &b, true, pB, pA, a);
}
// With the roles exchanged Contact gives a normal from b toward a, so it is turned back to point
// from a toward b.
bool ContactSphereSphere(Vector4* pA, Vector4* pB, const S_SPHERE& a, const S_SPHERE& b, Vector4* normal) {
    if (SphereFirst(a, b)) return Contact(kSphereView, &a, pA, pB, b, normal);
    return Turned(Contact(kSphereView, &b, pB, pA, a, normal), normal);
}
bool OverlapSphereSphere(const S_SPHERE& a, const S_SPHERE& b) {
    return SphereFirst(a, b) ? Overlap(kSphereView, &a, b) : Overlap(kSphereView, &b, a);
}

bool OverlapNever() { return false; }

}  // namespace fzgl
