/*
 * Builds and edits collision shape records in place, and derives bounds, orientations and planes
 * from them. Matrices act on row vectors, so rows 0 to 2 are the images of the X, Y and Z axes;
 * box axes and up axes are read straight from those rows. A transform treats a shape in three
 * parts: points take the full matrix, directions take the rows and are renormalised, and lengths
 * take one uniform scale. A triangle stores its plane beside its vertices, and the orientation
 * code reads that plane, so it must be current before GetTriangleFrame or SetTriangleRotation
 * runs.
 */
#include "engine/collision/ShapeOps.h"

#include <cmath>
#include <limits>

#include "engine/collision/Support.h"
#include "engine/math/Math.h"

namespace fzgl {

namespace {

Vector4 TransformPoint(const Matrix44& m, const Vector4& p) {
    // Stored positions carry w 0, which would cancel the matrix translation, so w is forced to 1
    // here.
    const Vector4 in{p.x, p.y, p.z, 1.0f};
    Vector4 out;
    Vector4Transform(&out, &m, &in);
    return out;
}

// x, y, z through rows 0-2, renormalised; w kept.
Vector4 TransformUnitDirection(const Matrix44& m, const Vector4& d) {
    // Row 3 is left out, so translation never affects a direction. Dividing by the length also
    // removes the matrix scale, which is why callers scale half lengths and radii separately. The
    // transformed direction must not be zero, as its length is the divisor.
    Vector4 r = m.Row(0) * d.x + m.Row(1) * d.y + m.Row(2) * d.z;
    const float len = Length3(r);
    return Vector4{r.x / len, r.y / len, r.z / len, d.w};
}

void RotationRows(const Quaternion& q, Vector4 rows[3]) {
    Matrix44 m;
    Matrix44FromQuaternion(&m, &q);
    for (int i = 0; i < 3; ++i) rows[i] = WithW(m.Row(i), 0.0f);
}

Vector4 Centroid(const S_TRIANGLE& t) { return (t.vertex[0] + t.vertex[1] + t.vertex[2]) * (1.0f / 3.0f); }

}  // namespace

void SetOrientedBox(S_ORIENTED_BOX* box, const Vector4& centre, const Vector4& axisX, const Vector4& axisY,
                    const Vector4& axisZ, const Vector4& halfExtents) {
    box->centre = WithW(centre, 0.0f);
    box->axis[0] = WithW(axisX, 0.0f);
    box->axis[1] = WithW(axisY, 0.0f);
    box->axis[2] = WithW(axisZ, 0.0f);
    box->halfExtents = WithW(halfExtents, 0.0f);
}

void SetOrientedBoxFromRotation(S_ORIENTED_BOX* box, const Vector4& centre, const Quaternion& rotation,
                                const Vector4& halfExtents) {
    box->centre = WithW(centre, 0.0f);
    box->halfExtents = WithW(halfExtents, 0.0f);
    RotationRows(rotation, box->axis);
}

int SetOrientedBoxFromMatrix(S_ORIENTED_BOX* box, const Vector4& centre, const Vector4 rows[3],
                             const Vector4& halfExtents) {
    box->centre = WithW(centre, 0.0f);
    box->halfExtents = WithW(halfExtents, 0.0f);
    // Rows are copied whole, including their w, and are neither normalised nor checked for being
    // perpendicular.
    for (int i = 0; i < 3; ++i) box->axis[i] = rows[i];
    return 0;
}

int SetOrientedBoxRotation(S_ORIENTED_BOX* box, const Quaternion& rotation) {
    RotationRows(rotation, box->axis);
    return 0;
}

void AabbToOrientedBox(S_ORIENTED_BOX* box, const S_AABB& aabb) {
    // On an axis running from -1 to 3 the centre is 1 and the half extent is 3 - 1 = 2.
    box->centre = (aabb.maximum + aabb.minimum) * 0.5f;
    box->axis[0] = Vector4{1, 0, 0, 0};
    box->axis[1] = Vector4{0, 1, 0, 0};
    box->axis[2] = Vector4{0, 0, 1, 0};
    box->halfExtents = aabb.maximum - box->centre;
}

void SetSphere(S_SPHERE* sphere, const Vector4& centre, float radius) {
    sphere->centre = WithW(centre, 0.0f);
    sphere->radius = radius;
}

int SetCapsule(S_CAPSULE* c, const Vector4& centre, const Vector4& axis, float halfLength, float radius) {
    c->centre = WithW(centre, 0.0f);
    c->axis = WithW(axis, 0.0f);
    c->halfLength = halfLength;
    c->radius = radius;
    return 0;
}

int SetCylinder(S_CYLINDER* c, const Vector4& centre, const Vector4& axis, float halfHeight, float radius) {
    c->centre = WithW(centre, 0.0f);
    c->axis = WithW(axis, 0.0f);
    c->halfHeight = halfHeight;
    c->radius = radius;
    return 0;
}

namespace {
// Midpoint, unit axis and half length of a segment; a point-like segment gets +Y and 0.
void SegmentFrame(const S_SEGMENT& s, Vector4* centre, Vector4* axis, float* half) {
    *centre = WithW((s.p0 + s.p1) * 0.5f, 0.0f);
    // Runs from the midpoint to p1, so its length is already the half length. For p0 (0, 0, 0) and
    // p1 (0, 0, 4) the centre is (0, 0, 2), the axis +Z and the half length 2.
    const Vector4 h = s.p1 - *centre;
    const float len = Length3(h);
    // Doubling compares the full segment length with the epsilon. The negated form also sends a
    // NaN length into this branch, and the division below never sees a zero length.
    if (!(len * 2.0f >= COLLISION_FINE_EPSILON)) {
        *axis = Vector4{0, 1, 0, 0};
        *half = 0.0f;
        return;
    }
    *axis = Vector4{h.x / len, h.y / len, h.z / len, 0.0f};
    *half = len;
}
}  // namespace

void SetCapsuleFromSegment(S_CAPSULE* c, const S_SEGMENT& s, float radius) {
    SegmentFrame(s, &c->centre, &c->axis, &c->halfLength);
    c->radius = radius;
}

int SetCylinderFromSegment(S_CYLINDER* c, const S_SEGMENT& s, float radius) {
    SegmentFrame(s, &c->centre, &c->axis, &c->halfHeight);
    c->radius = radius;
    return 0;
}

void SetCapsuleRotation(S_CAPSULE* c, const Quaternion& q) { c->axis = GetUpAxisFromRotation(q); }
void SetCylinderRotation(S_CYLINDER* c, const Quaternion& q) { c->axis = GetUpAxisFromRotation(q); }

void SetSegmentRotation(S_SEGMENT* s, const Quaternion& q) {
    // The midpoint is taken before either end is overwritten. With the identity rotation, (0, 0,
    // 0) to (4, 0, 0) becomes (2, -0.5, 0) to (2, 0.5, 0).
    const Vector4 c = (s->p0 + s->p1) * 0.5f;
    const Vector4 y = GetUpAxisFromRotation(q);
    s->p0 = WithW(c - y * 0.5f, c.w);
    s->p1 = WithW(c + y * 0.5f, c.w);
}

void SetTriangle(S_TRIANGLE* t, const Vector4& v0, const Vector4& v1, const Vector4& v2, const Vector4& normal) {
    t->vertex[0] = WithW(v0, 0.0f);
    t->vertex[1] = WithW(v1, 0.0f);
    t->vertex[2] = WithW(v2, 0.0f);
    // The plane takes the given normal as it is, without comparing it with the vertex winding.
    // Pass a unit normal if plane distances are to be true lengths; a later UpdateTrianglePlane
    // replaces it with the winding's normal.
    t->plane = MakePlane(t->vertex[0], normal);
}

void UpdateTrianglePlane(S_TRIANGLE* t) { MakePlaneFromPoints(&t->plane, t->vertex[0], t->vertex[1], t->vertex[2]); }

void SetTriangleRotation(S_TRIANGLE* t, const Quaternion& q) {
    Quaternion current;
    // Reads the stored plane normal as the triangle's Y axis, so a stale plane gives a wrong
    // starting orientation.
    GetTriangleOrientation(*t, &current);
    // The conjugate is the inverse only for a unit quaternion, which GetTriangleOrientation
    // provides by normalising.
    const Quaternion inverse{-current.x, -current.y, -current.z, current.w};
    Quaternion r;
    // Combines undoing the current orientation with the requested one, so q is the final
    // orientation and not a turn added to the present one.
    QuaternionMultiply(&r, &inverse, &q);
    const Vector4 c = Centroid(*t);
    Matrix44 m;
    Matrix44FromQuaternionTranslation(&m, &r, &c);
    for (Vector4& v : t->vertex) {
        // Vertices and centroid both have w 0, so the local vector does too and the translation in
        // m drops out. The centroid is therefore added back by hand below.
        const Vector4 local = v - c;
        Vector4 rotated;
        Vector4Transform(&rotated, &m, &local);
        v = c + rotated;
    }
    UpdateTrianglePlane(t);
}

void ScaleTriangle(S_TRIANGLE* t, const Vector4& s) {
    const Vector4 c = Centroid(*t);
    // Scales along the world axes about the centroid, which stays where it was. A factor of 2 on x
    // moves a vertex 3 units from the centroid to 6 units from it.
    for (Vector4& v : t->vertex) {
        v = Vector4{c.x + (v.x - c.x) * s.x, c.y + (v.y - c.y) * s.y, c.z + (v.z - c.z) * s.z, v.w};
    }
}

void TranslateTriangle(S_TRIANGLE* t, const Vector4& offset) {
    // All four lanes are added, so the offset needs w 0 for the vertices to keep theirs.
    for (Vector4& v : t->vertex) v = v + offset;
    // A translation leaves the normal unchanged, so only the plane's distance term has to move.
    TranslatePlane(&t->plane, offset);
}

float GetMatrixScale(const Matrix44& m) {
    // Measures the first column only, which stands for all three under uniform scale, with or
    // without rotation. A column of (0, 2, 0) gives 2. The result is never negative.
    return std::sqrt(m.m[0][0] * m.m[0][0] + m.m[1][0] * m.m[1][0] + m.m[2][0] * m.m[2][0]);
}

void TransformOrientedBox(S_ORIENTED_BOX* b, const Matrix44& m) {
    // One factor serves all three half extents, because the axes are brought back to unit length
    // and can't carry any scale themselves.
    const float s = GetMatrixScale(m);
    b->centre = TransformPoint(m, b->centre);
    for (Vector4& a : b->axis) a = TransformUnitDirection(m, a);
    b->halfExtents = Vector4{b->halfExtents.x * s, b->halfExtents.y * s, b->halfExtents.z * s, b->halfExtents.w};
}

void TransformCapsule(S_CAPSULE* c, const Matrix44& m) {
    const float s = GetMatrixScale(m);
    c->centre = TransformPoint(m, c->centre);
    c->axis = TransformUnitDirection(m, c->axis);
    c->halfLength *= s;
    c->radius *= s;
}

void TransformCylinder(S_CYLINDER* c, const Matrix44& m) {
    const float s = GetMatrixScale(m);
    c->centre = TransformPoint(m, c->centre);
    c->axis = TransformUnitDirection(m, c->axis);
    c->halfHeight *= s;
    c->radius *= s;
}

void TransformSphere(S_SPHERE* sphere, const Matrix44& m) {
    sphere->centre = TransformPoint(m, sphere->centre);
    sphere->radius *= GetMatrixScale(m);
}

void TransformRay(S_RAY* ray, const Matrix44& m) {
    ray->origin = WithW(TransformPoint(m, ray->origin), 0.0f);
    ray->direction = TransformUnitDirection(m, ray->direction);
}

void TransformSegment(S_SEGMENT* s, const Matrix44& m) {
    s->p0 = WithW(TransformPoint(m, s->p0), 0.0f);
    s->p1 = WithW(TransformPoint(m, s->p1), 0.0f);
}

void TransformTriangle(S_TRIANGLE* t, const Matrix44& m) {
    for (Vector4& v : t->vertex) v = WithW(TransformPoint(m, v), 0.0f);
    // The plane is rebuilt from the moved vertices, so its normal follows their winding and not
    // the previously stored normal.
    UpdateTrianglePlane(t);
}

void TransformAabbCorners(S_AABB* box, const Matrix44& m) {
    Vector4Transform(&box->maximum, &m, &box->maximum);
    Vector4Transform(&box->minimum, &m, &box->minimum);
}

namespace {
// Six support queries along the world axes.
template <typename Shape, typename SupportFn>
void SupportAabb(const Shape& shape, S_AABB* out, SupportFn support) {
    static const Vector4 kDirs[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    // Indexing from x relies on x, y and z being consecutive floats in Vector4. The loop stops at
    // 3, so w is not written.
    float* mx = &out->maximum.x;
    float* mn = &out->minimum.x;
    for (int i = 0; i < 3; ++i) {
        Vector4 p;
        support(shape, &p, kDirs[i]);
        // Only the lane being queried is an extent; the support point's other two coordinates may
        // lie anywhere on the shape.
        mx[i] = (&p.x)[i];
        support(shape, &p, -kDirs[i]);
        mn[i] = (&p.x)[i];
    }
}
}  // namespace

void GetOrientedBoxAabb(const S_ORIENTED_BOX& box, S_AABB* out) { SupportAabb(box, out, GetOrientedBoxSupport); }
void GetCylinderAabb(const S_CYLINDER& c, S_AABB* out) { SupportAabb(c, out, GetCylinderSupport); }

void GetCapsuleAabb(const S_CAPSULE& c, S_AABB* out) {
    // The box around the two core end points, grown by the radius, is exact for a capsule. With
    // centre 0, axis +Y, half length 2 and radius 0.5, y spans -2.5 to 2.5 and x spans -0.5 to
    // 0.5.
    const Vector4 a = c.centre - c.axis * c.halfLength, b = c.centre + c.axis * c.halfLength;
    const float r = c.radius;
    out->maximum = Vector4{std::fmax(a.x, b.x) + r, std::fmax(a.y, b.y) + r, std::fmax(a.z, b.z) + r, out->maximum.w};
    out->minimum = Vector4{std::fmin(a.x, b.x) - r, std::fmin(a.y, b.y) - r, std::fmin(a.z, b.z) - r, out->minimum.w};
}

void GetSphereAabb(const S_SPHERE& s, S_AABB* out) {
    const float r = s.radius;
    out->maximum = Vector4{s.centre.x + r, s.centre.y + r, s.centre.z + r, out->maximum.w};
    out->minimum = Vector4{s.centre.x - r, s.centre.y - r, s.centre.z - r, out->minimum.w};
}

void GetSegmentAabb(const S_SEGMENT& s, S_AABB* out) {
    const float* a = &s.p0.x;
    const float* b = &s.p1.x;
    float* mx = &out->maximum.x;
    float* mn = &out->minimum.x;
    for (int i = 0; i < 3; ++i) {
        // Ties keep end point 0 as the maximum.
        if (b[i] > a[i]) {
            mx[i] = b[i];
            mn[i] = a[i];
        } else {
            mx[i] = a[i];
            mn[i] = b[i];
        }
    }
    // Has to follow the loop, as it works on finished bounds. A segment perpendicular to a world
    // axis reaches this point with equal maximum and minimum in that lane.
    SeparateEqualIntervalBounds(out);
}

void GetTriangleAabb(const S_TRIANGLE& t, S_AABB* out) {
    out->maximum = WithW(t.vertex[0], out->maximum.w);
    // Both bounds start at vertex 0, so the minimum never exceeds the maximum. A coordinate above
    // the maximum can't also be below the minimum, which makes the else-if below sufficient.
    out->minimum = out->maximum;
    float* mx = &out->maximum.x;
    float* mn = &out->minimum.x;
    for (int v = 1; v < 3; ++v) {
        const float* p = &t.vertex[v].x;
        for (int i = 0; i < 3; ++i) {
            if (p[i] > mx[i]) {
                mx[i] = p[i];
            } else if (p[i] < mn[i]) {
                mn[i] = p[i];
            }
        }
    }
}

void GetBoxOrientation(const S_ORIENTED_BOX& box, Quaternion* out) {
    Matrix44 m;
    Matrix44Identity(&m);
    // The axes go in as rows, matching RotationRows, so a box set from a rotation gives back an
    // equivalent one. Row 3 stays as the identity left it.
    for (int i = 0; i < 3; ++i) m.Row(i) = WithW(box.axis[i], 0.0f);
    QuaternionFromMatrix(out, &m);
    QuaternionNormalize(out, out);
}

// Two directions don't fix the spin about the target axis, so a shape's original twist can't be
// recovered from its axis alone. GetUpAxisFromRotation goes the other way, from rotation to axis.
void GetRotationFromUpAxis(const Vector4& direction, Quaternion* out) {
    const Vector4 up{0, 1, 0, 0};
    QuaternionFromTwoVectors(out, &up, &direction);
    QuaternionNormalize(out, out);
}

Vector4 GetUpAxisFromRotation(const Quaternion& q) {
    Matrix44 m;
    Matrix44FromQuaternion(&m, &q);
    // Row 1 is where the rotation sends (0, 1, 0).
    return WithW(m.Row(1), 0.0f);
}

void GetAxisOrientation(const S_CAPSULE& c, Quaternion* out) { GetRotationFromUpAxis(c.axis, out); }
void GetAxisOrientation(const S_CYLINDER& c, Quaternion* out) { GetRotationFromUpAxis(c.axis, out); }

void GetSegmentOrientation(const S_SEGMENT& s, Quaternion* out) { GetRotationFromUpAxis(GetSegmentDirection(s), out); }

void GetTriangleFrame(const S_TRIANGLE& t, Matrix44* out) {
    const Vector4 c = Centroid(t);
    const Vector4 toV0 = t.vertex[0] - c;
    const float len = Length3(toV0);
    // Vertex 0 must lie away from the centroid, since this distance is the divisor.
    const Vector4 z{toV0.x / len, toV0.y / len, toV0.z / len, toV0.w};
    const Vector4 y = WithW(t.plane.nd, 0.0f);
    Matrix44Identity(out);
    // Y cross Z gives X, completing a right-handed frame. It is of unit length because the stored
    // normal is perpendicular to every direction within the triangle, provided that normal is unit
    // and current.
    out->Row(0) = Cross3V(y, z);
    out->Row(1) = y;
    out->Row(2) = z;
}

void GetTriangleOrientation(const S_TRIANGLE& t, Quaternion* out) {
    Matrix44 m;
    GetTriangleFrame(t, &m);
    QuaternionFromMatrix(out, &m);
    QuaternionNormalize(out, out);
}

S_PLANE* MakePlaneFromPoints(S_PLANE* out, const Vector4& p0, const Vector4& p1, const Vector4& p2) {
    const Vector4 e1 = p0 - p2, e2 = p0 - p1;
    // Equals (p1 - p0) cross (p2 - p0), so anticlockwise vertices give a normal facing the viewer.
    // For (0, 0, 0), (1, 0, 0), (0, 1, 0) the result is (0, 0, 1).
    Vector4 n = Cross3V(e2, e1);
    const float q = Dot3V(n, n);
    // Very large edges overflow the squared length. Dividing by an infinite length would give a
    // misleading zero or partly NaN normal, so the whole plane is marked NaN, which
    // IsValidTriangle rejects.
    if (q == std::numeric_limits<float>::infinity()) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        out->nd = Vector4{nan, nan, nan, nan};
        return out;
    }
    const float len = std::sqrt(q);
    n = len == 0.0f ? Vector4{0, 0, 0, 0} : Vector4{n.x / len, n.y / len, n.z / len, 0.0f};
    // The w lane is minus the normal's dot product with p0, so points on the plane satisfy n.p + w
    // = 0. The plane z = 5 facing +Z is stored as (0, 0, 1, -5).
    out->nd = Vector4{n.x, n.y, n.z, -(p0.x * n.x + p0.y * n.y + p0.z * n.z)};
    return out;
}

S_PLANE MakePlaneFromPoints(const Vector4& p0, const Vector4& p1, const Vector4& p2) {
    S_PLANE p;
    MakePlaneFromPoints(&p, p0, p1, p2);
    return p;
}

S_PLANE MakePlane(const Vector4& point, const Vector4& normal) {
    return S_PLANE{Vector4{normal.x, normal.y, normal.z, -Dot3V(normal, point)}};
}

// Keeps n.p + w = 0 for the shifted points. Moving (0, 0, 1, -5) by (0, 0, 2) gives w = -5 - 2 =
// -7.
void TranslatePlane(S_PLANE* plane, const Vector4& offset) { plane->nd.w -= Dot3V(plane->nd, offset); }

Vector4 ProjectPointOnPlane(const S_PLANE& plane, const Vector4& p) { return ProjectOnPlaneW0(plane, p); }

Vector4 ProjectPointOnPlane(const S_TRIANGLE& t, const Vector4& p) { return ProjectPointOnPlane(t.plane, p); }

// The comparison is strict, so a point exactly on the plane is not above it.
bool IsPointAboveTrianglePlane(const S_TRIANGLE& t, const Vector4& p) { return GetPlaneDistance(t.plane, p) > 0.0f; }

bool IsValidTriangle(const Vector4& p0, const Vector4& p1, const Vector4& p2) {
    const S_PLANE p = MakePlaneFromPoints(p0, p1, p2);
    // Overflow is caught first, since NaN lanes can't be relied on in the near-zero comparison.
    // What remains is a unit normal or the zero normal of collinear points, and the next test
    // rejects the latter.
    if (HasVector4NaN(&p.nd)) return false;
    return !IsNearZero3(p.nd, COLLISION_EPSILON);
}

bool IsValidTriangle(const S_TRIANGLE& t) { return IsValidTriangle(t.vertex[0], t.vertex[1], t.vertex[2]); }

bool IsValidOrientedBox(const S_ORIENTED_BOX& b) {
    // Written as a negated conjunction so that NaN extents are refused along with zero and
    // negative ones.
    if (!(b.halfExtents.x > 0.0f && b.halfExtents.y > 0.0f && b.halfExtents.z > 0.0f)) return false;
    auto orthogonal = [](const Vector4& a, const Vector4& c) {
        const float d = Dot3V(a, c);
        return d >= -COLLISION_EPSILON && d <= COLLISION_EPSILON;
    };
    if (!orthogonal(b.axis[0], b.axis[1]) || !orthogonal(b.axis[1], b.axis[2]) || !orthogonal(b.axis[0], b.axis[2]))
        return false;
    for (const Vector4& a : b.axis) {
        const float len = Length3(a);
        if (!(len >= 0.99880791f && len <= 1.00119209f)) return false;
    }
    return true;
}

Vector4 GetCapsuleEndPoint(const S_CAPSULE& c, bool flag) {
    return c.centre + c.axis * (SignFromFlagF(flag) * c.halfLength);
}

S_SPHERE GetCapsuleEndSphere(const S_CAPSULE& c, bool flag) {
    return S_SPHERE{WithW(GetCapsuleEndPoint(c, flag), 0.0f), c.radius};
}

S_PLANE GetCylinderCapPlane(const S_CYLINDER& c, bool flag) {
    // The axis is flipped for the false end, so the normal points out of the cylinder at both caps
    // and centre + n * halfHeight is that cap's centre. With axis +Y, centre y 1, half height 2
    // and flag false, the plane is (0, -1, 0, -1), which is y = -1.
    const Vector4 n = WithW(c.axis * SignFromFlagF(flag), 0.0f);
    return S_PLANE{Vector4{n.x, n.y, n.z, -Dot3V(n, c.centre + n * c.halfHeight)}};
}

void GetOrientedBoxPlanes(const S_ORIENTED_BOX& b, S_PLANE out[6]) {
    // Two opposite corners are enough: the high corner lies on all three positive faces and the
    // low one on all three negative faces. This needs perpendicular axes. All six normals point
    // outwards.
    const Vector4 k = b.axis[0] * b.halfExtents.x + b.axis[1] * b.halfExtents.y + b.axis[2] * b.halfExtents.z;
    const Vector4 hi = b.centre + k, lo = b.centre - k;
    for (int i = 0; i < 3; ++i) {
        out[2 * i] = MakePlane(hi, b.axis[i]);
        out[2 * i + 1] = MakePlane(lo, -b.axis[i]);
    }
}

Vector4 OrientedBoxLocalToWorld(const S_ORIENTED_BOX& b, const Vector4& l) {
    return WithW(b.centre + OrientedBoxLocalToWorldDirection(b, l), b.centre.w);
}

Vector4 OrientedBoxWorldToLocal(const S_ORIENTED_BOX& b, const Vector4& p) {
    return OrientedBoxWorldToLocalDirection(b, p - b.centre);
}

Vector4 OrientedBoxLocalToWorldDirection(const S_ORIENTED_BOX& b, const Vector4& l) {
    return WithW(b.axis[0] * l.x + b.axis[1] * l.y + b.axis[2] * l.z, 0.0f);
}

Vector4 OrientedBoxWorldToLocalDirection(const S_ORIENTED_BOX& b, const Vector4& d) {
    // Dot products invert OrientedBoxLocalToWorldDirection only while the axes are unit length and
    // mutually perpendicular, the condition IsValidOrientedBox tests within tolerance.
    return Vector4{Dot3V(d, b.axis[0]), Dot3V(d, b.axis[1]), Dot3V(d, b.axis[2]), 0.0f};
}

bool IsInsideSymmetricBox(const Vector4& v, const Vector4& r) {
    // Points on a face count as inside. A negative half extent or a NaN coordinate makes the
    // result false.
    return -r.x <= v.x && v.x <= r.x && -r.y <= v.y && v.y <= r.y && -r.z <= v.z && v.z <= r.z;
}

void GetTriangleEdge(const S_TRIANGLE& t, S_SEGMENT* out, int i) {
    out->p0 = WithW(t.vertex[i], 0.0f);
    // Edges follow the vertex order and wrap round, so i = 2 runs from vertex 2 to vertex 0. The
    // index must be 0, 1 or 2.
    out->p1 = WithW(t.vertex[(i + 1) % 3], 0.0f);
}

}  // namespace fzgl
