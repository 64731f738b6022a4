/*
 * Gives the eight kinds of collision shape one common set of operations through a table of
 * functions. A caller picks an operation and a shape kind, and the entry reads the shape's record
 * as the type for that kind, then either does the work itself or passes it to the collision
 * library. Scaling and moving entries change the record in place, and where a record keeps derived
 * data, such as a triangle's plane or a height field's placement, they refresh it afterwards.
 * Convex and triangle meshes share one instance record, whose matrix carries position, rotation
 * and scale together.
 */
#include "engine/physics/ShapeKindTable.h"

#include <cmath>

#include "engine/collision/ClosestPoint.h"
#include "engine/collision/HeightFieldRay.h"
#include "engine/collision/HullQueries.h"
#include "engine/collision/MeshHitQueries.h"
#include "engine/collision/MeshImage.h"
#include "engine/collision/MeshQueries.h"
#include "engine/collision/RayCast.h"
#include "engine/collision/ShapeOps.h"
#include "engine/math/Math.h"

namespace fzgl {

namespace {

constexpr float kShapeThird = 0.33333334f;

// Reads the record as type R. The table entry chooses R, so the entry must sit in the slot of the
// kind whose record really has that type.
template <typename R>
const R& KindRecord(const CCollisionShape& s) {
    return s.GetRecord<R>();
}
template <typename R>
R& KindRecord(CCollisionShape& s) {
    return s.MutableRecord<R>();
}

// Stored centres carry w = 0, while the centre handed out to callers carries w = 1.
Vector4 KindPoint(const Vector4& p) { return Vector4{p.x, p.y, p.z, 0.0f}; }

// The first of x, y, z that is not exactly 1 (1 when all three are).
float KindFirstNotOne(const Vector4& v) {
    // The comparison is exact, since 1 serves as the mark for an axis that was not given. (1, 3,
    // 2) yields 3, and the 2 is ignored.
    if (v.x != 1.0f) return v.x;
    if (v.y != 1.0f) return v.y;
    if (v.z != 1.0f) return v.z;
    return 1.0f;
}

Vector4 KindTriangleCentroid(const S_TRIANGLE& t) {
    // The w of 1 makes the result a position, as the centre row of the table requires.
    return Vector4{(t.vertex[0].x + t.vertex[1].x + t.vertex[2].x) * kShapeThird,
                   (t.vertex[0].y + t.vertex[1].y + t.vertex[2].y) * kShapeThird,
                   (t.vertex[0].z + t.vertex[1].z + t.vertex[2].z) * kShapeThird, 1.0f};
}

// The eight corners of the data's own box carried by the instance transform.
void KindInstanceAabb(const S_SHAPE_INSTANCE& r, S_AABB* out) {
    const float inf = 3.4028235e38f;
    // Starting with the limits crossed over means the first corner replaces both of them.
    Vector4 hi{-inf, -inf, -inf, 0.0f}, lo{inf, inf, inf, 0.0f};
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose the corner: 5 is binary 101, so it takes maximum x,
        // minimum y and maximum z.
        const Vector4 c{(i & 1) ? r.box.maximum.x : r.box.minimum.x, (i & 2) ? r.box.maximum.y : r.box.minimum.y,
                        (i & 4) ? r.box.maximum.z : r.box.minimum.z, 1.0f};
        Vector4 w;
        // Corners are transformed one at a time because a rotation can make any of them the
        // extreme on a world axis; transforming only the minimum and maximum would miss that.
        Vector4Transform(&w, &r.matrix, &c);
        hi = Vector4{std::fmax(hi.x, w.x), std::fmax(hi.y, w.y), std::fmax(hi.z, w.z), 0.0f};
        lo = Vector4{std::fmin(lo.x, w.x), std::fmin(lo.y, w.y), std::fmin(lo.z, w.z), 0.0f};
    }
    out->maximum = hi;
    out->minimum = lo;
}

// The matrix is scaled by column with all three factors, while the single scale number follows x.
// The number has to keep pace with the matrix, because KindInstanceOrient rebuilds the matrix from
// it and GetInstanceOrientation divides by it.
void KindInstanceScale(S_SHAPE_INSTANCE& r, const Vector4& s) {
    r.scale *= s.x;
    const Vector4 columns{s.x, s.y, s.z, 1.0f};
    Matrix44 scaled;
    Matrix44ScaleColumns(&scaled, &r.matrix, &columns);
    r.matrix = scaled;
}

// Replaces the rotation by rebuilding the whole matrix. Scale comes from the record's number and
// is the same on each axis.
void KindInstanceOrient(S_SHAPE_INSTANCE& r, const Quaternion& q) {
    const Vector4 s{r.scale, r.scale, r.scale, 1.0f};
    // Read out before the rebuild, which overwrites the matrix the position is stored in.
    const Vector4 t{r.matrix.m[3][0], r.matrix.m[3][1], r.matrix.m[3][2], 1.0f};
    Matrix44FromScaleRotationTranslation(&r.matrix, &s, &q, &t);
}

void KindInstanceCentre(const CCollisionShape& s, Vector4* out) {
    const Matrix44& m = KindRecord<S_SHAPE_INSTANCE>(s).matrix;
    *out = Vector4{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
}

// Position lives in the matrix's fourth row, so moving the instance leaves rotation and scale as
// they are.
void KindInstanceSetCentre(CCollisionShape& s, const Vector4& p) {
    Matrix44& m = KindRecord<S_SHAPE_INSTANCE>(s).matrix;
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
    m.m[3][3] = 1.0f;
}

// Half the size of the world-aligned box, so for a mesh the result changes as the instance turns.
// The box is worked out again on each call.
void KindInstanceHalfExtents(const CCollisionShape& s, Vector4* out) {
    S_AABB box;
    KindInstanceAabb(KindRecord<S_SHAPE_INSTANCE>(s), &box);
    *out = Vector4{(box.maximum.x - box.minimum.x) * 0.5f, (box.maximum.y - box.minimum.y) * 0.5f,
                   (box.maximum.z - box.minimum.z) * 0.5f, 0.0f};
}

// These overloads give the cylinder's halfHeight and the capsule's halfLength one name, so the
// axial templates below serve both records.
inline float GetHalfLength(const S_CYLINDER& r) { return r.halfHeight; }
inline float GetHalfLength(const S_CAPSULE& r) { return r.halfLength; }
inline float& HalfLengthOf(S_CYLINDER& r) { return r.halfHeight; }
inline float& HalfLengthOf(S_CAPSULE& r) { return r.halfLength; }

template <typename R>
void KindCentreOf(const CCollisionShape& s, Vector4* out) {
    const Vector4& c = KindRecord<R>(s).centre;
    *out = Vector4{c.x, c.y, c.z, 1.0f};
}
template <typename R>
void KindSetCentreOf(CCollisionShape& s, const Vector4& p) {
    KindRecord<R>(s).centre = KindPoint(p);
}
template <typename R>
void KindAxialHalfExtents(const CCollisionShape& s, Vector4* out) {
    // Measured in the shape's own frame, with the length along y; the record's rotation is not
    // applied.
    const R& r = KindRecord<R>(s);
    *out = Vector4{r.radius, GetHalfLength(r), r.radius, 0.0f};
}

// The radius comes from x unless x is exactly 1, in which case it comes from z, and y is the half
// length. (1, 4, 2) gives radius 2 and half length 4, while (3, 4, 2) gives radius 3 and ignores
// z.
template <typename R>
void KindAxialSetSize(CCollisionShape& s, const Vector4& v) {
    R& r = KindRecord<R>(s);
    r.radius = v.x != 1.0f ? v.x : v.z;
    HalfLengthOf(r) = v.y;
}
// Picks the radius factor as KindAxialSetSize does but multiplies the present values, so (1, 2, 3)
// triples the radius and doubles the half length.
template <typename R>
void KindAxialScale(CCollisionShape& s, const Vector4& v) {
    R& r = KindRecord<R>(s);
    r.radius *= v.x != 1.0f ? v.x : v.z;
    HalfLengthOf(r) *= v.y;
}

// Fills the slots of kinds whose record has no size to set, so a caller can call the entry without
// testing for null.
void KindNothingSize(CCollisionShape&, const Vector4&) {}
void KindNothingOrient(CCollisionShape&, const Quaternion&) {}

void KindTriangleScale(CCollisionShape& s, const Vector4& v) {
    S_TRIANGLE& t = KindRecord<S_TRIANGLE>(s);
    // The plane depends on the vertices, so it has to be recomputed once they have moved.
    ScaleTriangle(&t, v);
    UpdateTrianglePlane(&t);
}

void KindHeightfieldRefresh(CCollisionShape& s) { RefreshHeightFieldPlacement(&KindRecord<S_HEIGHTFIELD_PLACEMENT>(s)); }

}  // namespace

// Recovers the rotation from an instance's matrix, which also holds the scale and the position.
void GetInstanceOrientation(const S_SHAPE_INSTANCE& instance, Quaternion* out) {
    Matrix44 rotation = instance.matrix;
    // A zero scale would divide by zero, so the matrix is then used as it is.
    const float s = instance.scale != 0.0f ? instance.scale : 1.0f;
    for (int r = 0; r < 3; ++r) {
        // Takes the uniform scale out of the 3x3 part, since a quaternion is meant to be read from
        // unit axes. With scale 2, an axis row of (0, 2, 0) becomes (0, 1, 0).
        for (int c = 0; c < 3; ++c) rotation.m[r][c] /= s;
    }
    rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
    QuaternionFromMatrix(out, &rotation);
    // Removes the small length error left by the division and the conversion.
    QuaternionNormalize(out, out);
}

// Each row is one operation and lists the kinds in the same order: oriented box, sphere, cylinder,
// capsule, triangle, convex mesh, triangle mesh, height field. The order is part of the contract,
// because an entry in the wrong slot would read a record as another type. A new kind needs an
// entry in each row, at the same position.
const S_SHAPE_KIND_TABLE kShapeKindTable = {
    // 0: contains the point
    {[](const CCollisionShape& s, const Vector4& p) { return IsPointInOrientedBox(KindRecord<S_ORIENTED_BOX>(s), p); },
     [](const CCollisionShape& s, const Vector4& p) {
         const S_SPHERE& r = KindRecord<S_SPHERE>(s);
         const float dx = p.x - r.centre.x, dy = p.y - r.centre.y, dz = p.z - r.centre.z;
         // Compares squares to avoid a square root; a point exactly on the surface counts as
         // inside.
         return dx * dx + dy * dy + dz * dz <= r.radius * r.radius;
     },
     [](const CCollisionShape& s, const Vector4& p) { return IsPointInCylinder(KindRecord<S_CYLINDER>(s), p); },
     [](const CCollisionShape& s, const Vector4& p) { return IsPointInCapsule(KindRecord<S_CAPSULE>(s), p); },
     [](const CCollisionShape& s, const Vector4& p) { return IsPointOnTriangle(KindRecord<S_TRIANGLE>(s), p); },
     [](const CCollisionShape& s, const Vector4& p) {
         return ConvexMeshContainsPoint(KindRecord<S_SHAPE_INSTANCE>(s), p);
     },
     [](const CCollisionShape& s, const Vector4& p) {
         return IsPointInsideTriangleMesh(KindRecord<S_SHAPE_INSTANCE>(s), p);
     },
     [](const CCollisionShape& s, const Vector4& p) {
         return IsUnderHeightField(KindRecord<S_HEIGHTFIELD_PLACEMENT>(s), p);
     }},
    // 1: bounds
    {[](const CCollisionShape& s, S_AABB* o) { GetOrientedBoxAabb(KindRecord<S_ORIENTED_BOX>(s), o); },
     [](const CCollisionShape& s, S_AABB* o) {
         const S_SPHERE& r = KindRecord<S_SPHERE>(s);
         o->maximum = Vector4{r.centre.x + r.radius, r.centre.y + r.radius, r.centre.z + r.radius, 0.0f};
         o->minimum = Vector4{r.centre.x - r.radius, r.centre.y - r.radius, r.centre.z - r.radius, 0.0f};
     },
     [](const CCollisionShape& s, S_AABB* o) { GetCylinderAabb(KindRecord<S_CYLINDER>(s), o); },
     [](const CCollisionShape& s, S_AABB* o) { GetCapsuleAabb(KindRecord<S_CAPSULE>(s), o); },
     [](const CCollisionShape& s, S_AABB* o) { GetTriangleAabb(KindRecord<S_TRIANGLE>(s), o); },
     [](const CCollisionShape& s, S_AABB* o) { ConvexMeshWorldBounds(KindRecord<S_SHAPE_INSTANCE>(s), o); },
     [](const CCollisionShape& s, S_AABB* o) { KindInstanceAabb(KindRecord<S_SHAPE_INSTANCE>(s), o); },
     [](const CCollisionShape& s, S_AABB* o) { GetHeightFieldAabb(KindRecord<S_HEIGHTFIELD_PLACEMENT>(s), o); }},
    // 2: ray cast
    {[](const CCollisionShape& s, Vector4* p, Vector4* n, const S_RAY& ray, const void*) {
         // The last argument of the row is ignored by this entry and the others up to the triangle
         // mesh; only the height field makes use of it.
         return CastRayOrientedBox(p, n, KindRecord<S_ORIENTED_BOX>(s), ray, nullptr);
     },
     [](const CCollisionShape& s, Vector4* p, Vector4* n, const S_RAY& ray, const void*) {
         return CastRaySphere(p, n, KindRecord<S_SPHERE>(s), ray, nullptr);
     },
     [](const CCollisionShape& s, Vector4* p, Vector4* n, const S_RAY& ray, const void*) {
         return CastRayCylinder(p, n, KindRecord<S_CYLINDER>(s), ray, nullptr);
     },
     [](const CCollisionShape& s, Vector4* p, Vector4* n, const S_RAY& ray, const void*) {
         return CastRayCapsule(p, n, KindRecord<S_CAPSULE>(s), ray, nullptr);
     },
     [](const CCollisionShape& s, Vector4* p, Vector4* n, const S_RAY& ray, const void*) {
         return CastRayTriangle(p, n, KindRecord<S_TRIANGLE>(s), ray, nullptr);
     },
     [](const CCollisionShape& s, Vector4* p, Vector4* n, const S_RAY& ray, const void*) {
         return CastRayConvexMesh(p, n, KindRecord<S_SHAPE_INSTANCE>(s), ray);
     },
     [](const CCollisionShape& s, Vector4* p, Vector4* n, const S_RAY& ray, const void*) {
         return CastRayTriangleMesh(p, n, KindRecord<S_SHAPE_INSTANCE>(s), ray, nullptr);
     },
     [](const CCollisionShape& s, Vector4* p, Vector4* n, const S_RAY& ray, const void* extra) {
         // The untyped argument must point to S_RAY_QUERY_OPTIONS or be null, as the cast checks
         // nothing.
         return CastRayHeightField(p, n, KindRecord<S_HEIGHTFIELD_PLACEMENT>(s), ray,
                                   static_cast<const S_RAY_QUERY_OPTIONS*>(extra));
     }},
    // 3: centre (w 1)
    {KindCentreOf<S_ORIENTED_BOX>, KindCentreOf<S_SPHERE>, KindCentreOf<S_CYLINDER>, KindCentreOf<S_CAPSULE>,
     [](const CCollisionShape& s, Vector4* o) { *o = KindTriangleCentroid(KindRecord<S_TRIANGLE>(s)); },
     KindInstanceCentre, KindInstanceCentre,
     [](const CCollisionShape& s, Vector4* o) {
         const Vector4 c = GetHeightfieldCentre(KindRecord<S_HEIGHTFIELD_PLACEMENT>(s));
         *o = Vector4{c.x, c.y, c.z, 1.0f};
     }},
    // 4: move the centre
    {KindSetCentreOf<S_ORIENTED_BOX>, KindSetCentreOf<S_SPHERE>, KindSetCentreOf<S_CYLINDER>,
     KindSetCentreOf<S_CAPSULE>,
     [](CCollisionShape& s, const Vector4& p) {
         S_TRIANGLE& t = KindRecord<S_TRIANGLE>(s);
         // A triangle stores no centre, so the move is the difference between the target and the
         // present centroid. From centroid (1, 0, 0) to (4, 0, 2) the vertices shift by (3, 0, 2).
         const Vector4 c = KindTriangleCentroid(t);
         TranslateTriangle(&t, Vector4{p.x - c.x, p.y - c.y, p.z - c.z, 0.0f});
         UpdateTrianglePlane(&t);
     },
     KindInstanceSetCentre, KindInstanceSetCentre,
     [](CCollisionShape& s, const Vector4& p) {
         // The placement is refreshed after the new centre is stored, so that what it derives from
         // the centre follows the move.
         SetHeightfieldCentre(&KindRecord<S_HEIGHTFIELD_PLACEMENT>(s), p);
         KindHeightfieldRefresh(s);
     }},
    // 5: half extents (w already 0)
    {[](const CCollisionShape& s, Vector4* o) {
         // Writes three components only, so w stays as the caller set it; the other entries of
         // this row that build the vector here set w to 0.
         const Vector4& h = KindRecord<S_ORIENTED_BOX>(s).halfExtents;
         o->x = h.x;
         o->y = h.y;
         o->z = h.z;
     },
     [](const CCollisionShape& s, Vector4* o) {
         const float r = KindRecord<S_SPHERE>(s).radius;
         *o = Vector4{r, r, r, 0.0f};
     },
     KindAxialHalfExtents<S_CYLINDER>, KindAxialHalfExtents<S_CAPSULE>,
     [](const CCollisionShape&, Vector4* o) { *o = Vector4{1.0f, 1.0f, 1.0f, 0.0f}; },
     [](const CCollisionShape& s, Vector4* o) { ConvexMeshHalfExtents(KindRecord<S_SHAPE_INSTANCE>(s), o); },
     KindInstanceHalfExtents,
     [](const CCollisionShape& s, Vector4* o) {
         // Half of each extent, with the height taken from the range between lowest and highest:
         // heights from -2 to 6 give 4 for y.
         const S_HEIGHTFIELD_PLACEMENT& r = KindRecord<S_HEIGHTFIELD_PLACEMENT>(s);
         *o = Vector4{r.xExtent * 0.5f, (r.maximumHeight - r.minimumHeight) * 0.5f, r.zExtent * 0.5f, 0.0f};
     }},
    // 6: set the size
    {[](CCollisionShape& s, const Vector4& v) { KindRecord<S_ORIENTED_BOX>(s).halfExtents = v; },
     [](CCollisionShape& s, const Vector4& v) {
         // A vector of all ones means no size was given and leaves the radius alone. Without the
         // test KindFirstNotOne would return 1 and the sphere would be resized to it.
         if (v.x != 1.0f || v.y != 1.0f || v.z != 1.0f) KindRecord<S_SPHERE>(s).radius = KindFirstNotOne(v);
     },
     KindAxialSetSize<S_CYLINDER>, KindAxialSetSize<S_CAPSULE>, KindTriangleScale, KindNothingSize, KindNothingSize,
     KindNothingSize},
    // 7: scale
    {[](CCollisionShape& s, const Vector4& v) {
         // The scale works along the box's own axes, so its rotation has no effect on it. The w
         // component is multiplied as well.
         Vector4& h = KindRecord<S_ORIENTED_BOX>(s).halfExtents;
         h = Vector4{h.x * v.x, h.y * v.y, h.z * v.z, h.w * v.w};
     },
     [](CCollisionShape& s, const Vector4& v) { KindRecord<S_SPHERE>(s).radius *= KindFirstNotOne(v); },
     KindAxialScale<S_CYLINDER>, KindAxialScale<S_CAPSULE>, KindTriangleScale,
     [](CCollisionShape& s, const Vector4& v) { KindInstanceScale(KindRecord<S_SHAPE_INSTANCE>(s), v); },
     [](CCollisionShape& s, const Vector4& v) { KindInstanceScale(KindRecord<S_SHAPE_INSTANCE>(s), v); },
     [](CCollisionShape& s, const Vector4& v) {
         // The placement only points to its height field, so the scale changes the field itself
         // and shows in whatever else points to it. The refresh must follow, because the
         // placement's derived values depend on the field.
         KindRecord<S_HEIGHTFIELD_PLACEMENT>(s).heightField->Scale(v);
         KindHeightfieldRefresh(s);
     }},
    // 8: orientation of the record
    {[](CCollisionShape& s, const Quaternion& q) { SetOrientedBoxRotation(&KindRecord<S_ORIENTED_BOX>(s), q); },
     KindNothingOrient,
     [](CCollisionShape& s, const Quaternion& q) { SetCylinderRotation(&KindRecord<S_CYLINDER>(s), q); },
     [](CCollisionShape& s, const Quaternion& q) { SetCapsuleRotation(&KindRecord<S_CAPSULE>(s), q); },
     [](CCollisionShape& s, const Quaternion& q) { SetTriangleRotation(&KindRecord<S_TRIANGLE>(s), q); },
     [](CCollisionShape& s, const Quaternion& q) { KindInstanceOrient(KindRecord<S_SHAPE_INSTANCE>(s), q); },
     [](CCollisionShape& s, const Quaternion& q) {
         // The quaternion is brought to unit length in a local copy, so the caller's value stays
         // as it was and its length cannot leak into the rebuilt matrix.
         Quaternion unit;
         QuaternionNormalize(&unit, &q);
         KindInstanceOrient(KindRecord<S_SHAPE_INSTANCE>(s), unit);
     },
     KindNothingOrient},
};

}  // namespace fzgl
