/*
 * Answers contact, closest-point, overlap and manifold queries between a heightfield and nine
 * kinds of shape. HeightfieldKind supplies what differs per kind, the templates hold the shared
 * algorithms, and a macro stamps out the public overloads. Contacts and manifolds look up the
 * surface under a few sample points of the shape in world space. Closest-point and overlap queries
 * first run MakeQuery, which recentres a copy of the shape, then test that copy against 18
 * triangles moved by the same offset. Mixing the two frames gives wrong answers, so the helpers
 * take the recentred copy in the context and the world-space shape as a separate argument.
 */
#include "engine/collision/HeightFieldShapeQueries.h"

#include <cfloat>

#include "engine/collision/BoxTriangle.h"
#include "engine/collision/ContactFeatures.h"
#include "engine/collision/ConvexPairQueries.h"
#include "engine/collision/Geometry.h"
#include "engine/collision/HeightField.h"
#include "engine/collision/HeightFieldSurface.h"
#include "engine/collision/HullQueries.h"
#include "engine/collision/HullSupport.h"
#include "engine/collision/MeshQueries.h"
#include "engine/collision/PairQueries.h"
#include "engine/collision/PlaneQueries.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/SphereQueries.h"
#include "engine/collision/Support.h"
#include "engine/collision/TrianglePairs.h"

namespace fzgl {

namespace {

// Height runs along y, so the part of a shape that faces this way is the part that meets the
// terrain first.
constexpr Vector4 kHeightfieldDown{0.0f, -1.0f, 0.0f, 0.0f};

// Keeps the w of the point whatever the offset holds there.
Vector4 MoveXYZ(const Vector4& p, const Vector4& offset) {
    return Vector4{p.x + offset.x, p.y + offset.y, p.z + offset.z, p.w};
}

// Row 3 of the instance matrix is its translation. Moving that row moves the whole mesh without
// touching its vertices, and w is set to 1 so that the row stays a point.
void MoveInstanceRow(S_SHAPE_INSTANCE* instance, const Vector4& offset) {
    float* row = instance->matrix.m[3];
    row[0] += offset.x;
    row[1] += offset.y;
    row[2] += offset.z;
    row[3] = 1.0f;
}

// The sample arrays of the callers hold four points, so a feature with more is cut to its first
// four.
int FeaturePointsOf(const S_SUPPORT_FEATURE& feature, Vector4 out[4]) {
    const int count = int(feature.count > 4 ? 4 : feature.count);
    for (int i = 0; i < count; ++i) out[i] = feature.points[i];
    return count;
}

// What each kind brings: its reference point, its support feature facing down (or its
// own points), its closest-points and overlap tests against one triangle and the test
// whether part of it lies behind a plane.
template <typename Record>
struct HeightfieldKind;

// The reference point is the middle of the box, halfway between its bounds.
template <>
struct HeightfieldKind<S_AABB> {
    static Vector4 Reference(const S_AABB& s) { return (s.maximum + s.minimum) * 0.5f; }
    static int Samples(const S_AABB& s, Vector4 out[4]) {
        S_SUPPORT_FEATURE f;
        GetAabbSupportFeature(s, &f, kHeightfieldDown);
        return FeaturePointsOf(f, out);
    }
    static bool Closest(Vector4* a, Vector4* b, const S_AABB& s, const S_TRIANGLE& t) {
        return ClosestPointsIntervalBoxTriangle(a, b, s, t);
    }
    static bool Overlap(const S_AABB& s, const S_TRIANGLE& t) { return OverlapIntervalBoxTriangle(s, t); }
    static bool Behind(const S_AABB& s, const S_PLANE& p) { return OverlapAabbPlane(s, p); }
};

template <>
struct HeightfieldKind<S_ORIENTED_BOX> {
    static Vector4 Reference(const S_ORIENTED_BOX& s) { return s.centre; }
    static int Samples(const S_ORIENTED_BOX& s, Vector4 out[4]) {
        S_SUPPORT_FEATURE f;
        GetOrientedBoxSupportFeature(s, &f, kHeightfieldDown);
        return FeaturePointsOf(f, out);
    }
    static bool Closest(Vector4* a, Vector4* b, const S_ORIENTED_BOX& s, const S_TRIANGLE& t) {
        return ClosestPointsBoxTriangle(a, b, s, t);
    }
    static bool Overlap(const S_ORIENTED_BOX& s, const S_TRIANGLE& t) { return OverlapBoxTriangle(s, t); }
    static bool Behind(const S_ORIENTED_BOX& s, const S_PLANE& p) { return OverlapOrientedBoxPlane(s, p); }
};

// The reference is the instance's translation, which need not be the middle of the mesh. The
// samples are the three corners of a single triangle, the one the downward support search returns.
template <>
struct HeightfieldKind<S_TRIANGLE_MESH> {
    static Vector4 Reference(const S_TRIANGLE_MESH& s) { return WithW(s.instance.matrix.Row(3), 0.0f); }
    static int Samples(const S_TRIANGLE_MESH& s, Vector4 out[4]) {
        Vector4 point;
        S_TRIANGLE triangle;
        TriangleMeshSupport(s.instance, &point, &triangle, kHeightfieldDown);
        // The support triangle comes back in the mesh's own space, while samples are compared with
        // the terrain in world space.
        TransformTriangle(&triangle, s.instance.matrix);
        for (int i = 0; i < 3; ++i) out[i] = triangle.vertex[i];
        return 3;
    }
    static bool Closest(Vector4* a, Vector4* b, const S_TRIANGLE_MESH& s, const S_TRIANGLE& t) {
        return ClosestPointsMeshShape(a, b, s.instance, t);
    }
    static bool Overlap(const S_TRIANGLE_MESH& s, const S_TRIANGLE& t) { return OverlapMeshShape(s.instance, t); }
    // Finds the mesh point furthest against the plane normal; if even that one is in front, the
    // whole mesh is. For a level plane at y = 0 and a lowest point at y = -0.2 the distance is
    // -0.2 and the answer true. The negated test lets a touching point, or a NaN distance, through
    // to the exact test.
    static bool Behind(const S_TRIANGLE_MESH& s, const S_PLANE& p) {
        Vector4 deepest;
        TriangleMeshSupportPoint(s.instance, &deepest, WithW(-p.nd, 0.0f));
        return !(GetPlaneDistance(p, deepest) > 0.0f);
    }
};

template <>
struct HeightfieldKind<S_CAPSULE> {
    static Vector4 Reference(const S_CAPSULE& s) { return s.centre; }
    static int Samples(const S_CAPSULE& s, Vector4 out[4]) {
        S_SUPPORT_FEATURE f;
        GetCapsuleSupportFeature(s, &f, kHeightfieldDown);
        return FeaturePointsOf(f, out);
    }
    static bool Closest(Vector4* a, Vector4* b, const S_CAPSULE& s, const S_TRIANGLE& t) {
        return ClosestPointsCapsuleTriangle(a, b, s, t);
    }
    static bool Overlap(const S_CAPSULE& s, const S_TRIANGLE& t) { return OverlapCapsuleTriangle(s, t); }
    static bool Behind(const S_CAPSULE& s, const S_PLANE& p) { return OverlapCapsulePlane(s, p); }
};

template <>
struct HeightfieldKind<S_CYLINDER> {
    static Vector4 Reference(const S_CYLINDER& s) { return s.centre; }
    static int Samples(const S_CYLINDER& s, Vector4 out[4]) {
        S_SUPPORT_FEATURE f;
        GetCylinderSupportFeature(s, &f, kHeightfieldDown);
        return FeaturePointsOf(f, out);
    }
    static bool Closest(Vector4* a, Vector4* b, const S_CYLINDER& s, const S_TRIANGLE& t) {
        return ClosestPointsCylinderTriangle(a, b, s, t);
    }
    static bool Overlap(const S_CYLINDER& s, const S_TRIANGLE& t) { return OverlapCylinderTriangle(s, t); }
    static bool Behind(const S_CYLINDER& s, const S_PLANE& p) { return OverlapCylinderPlane(s, p); }
};

// Like the triangle mesh, this kind is placed by its instance matrix, and the reference is the
// translation row.
template <>
struct HeightfieldKind<S_CONVEX_MESH> {
    static Vector4 Reference(const S_CONVEX_MESH& s) { return WithW(s.instance.matrix.Row(3), 0.0f); }
    static int Samples(const S_CONVEX_MESH& s, Vector4 out[4]) {
        S_HULL_POINTS face;
        ConvexMeshContactFace(s.instance, &face, kHeightfieldDown);
        // A hull face can have more corners than this; only the first three are used, so a large
        // face is sampled at part of its outline.
        const int count = int(face.count > 3 ? 3 : face.count);
        for (int i = 0; i < count; ++i) out[i] = face.points[i];
        return count;
    }
    static bool Closest(Vector4* a, Vector4* b, const S_CONVEX_MESH& s, const S_TRIANGLE& t) {
        return ClosestPointsConvexShape(a, b, s.instance, t);
    }
    static bool Overlap(const S_CONVEX_MESH& s, const S_TRIANGLE& t) { return OverlapConvexShape(s.instance, t); }
    // The same deepest-point test as for the triangle mesh, with the hull's own support function.
    static bool Behind(const S_CONVEX_MESH& s, const S_PLANE& p) {
        Vector4 deepest;
        ConvexMeshSupport(s.instance, &deepest, WithW(-p.nd, 0.0f), nullptr);
        return !(GetPlaneDistance(p, deepest) > 0.0f);
    }
};

// A segment needs no downward search: both ends are samples, and the lower one is found by the
// callers.
template <>
struct HeightfieldKind<S_SEGMENT> {
    static Vector4 Reference(const S_SEGMENT& s) { return (s.p0 + s.p1) * 0.5f; }
    static int Samples(const S_SEGMENT& s, Vector4 out[4]) {
        out[0] = s.p0;
        out[1] = s.p1;
        return 2;
    }
    static bool Closest(Vector4* a, Vector4* b, const S_SEGMENT& s, const S_TRIANGLE& t) {
        return ClosestPointsSegmentTriangle(a, b, s, t);
    }
    static bool Overlap(const S_SEGMENT& s, const S_TRIANGLE& t) { return OverlapSegmentTriangle(s, t); }
    static bool Behind(const S_SEGMENT& s, const S_PLANE& p) { return OverlapSegmentPlane(s, p); }
};

template <>
struct HeightfieldKind<S_SPHERE> {
    static Vector4 Reference(const S_SPHERE& s) { return s.centre; }
    static int Samples(const S_SPHERE& s, Vector4 out[4]) {
        S_SUPPORT_FEATURE f;
        GetSphereSupportFeature(s, &f, kHeightfieldDown);
        return FeaturePointsOf(f, out);
    }
    static bool Closest(Vector4* a, Vector4* b, const S_SPHERE& s, const S_TRIANGLE& t) {
        return ClosestPointsSphereTriangle(a, b, s, t);
    }
    static bool Overlap(const S_SPHERE& s, const S_TRIANGLE& t) { return OverlapSphereTriangle(s, t); }
    static bool Behind(const S_SPHERE& s, const S_PLANE& p) { return OverlapSpherePlane(s, p); }
};

// The reference is the centroid, with w 0. All three corners serve as samples, whichever way the
// triangle faces.
template <>
struct HeightfieldKind<S_TRIANGLE> {
    static Vector4 Reference(const S_TRIANGLE& s) {
        const Vector4 sum = s.vertex[0] + s.vertex[1] + s.vertex[2];
        return Vector4{sum.x * 0.33333334f, sum.y * 0.33333334f, sum.z * 0.33333334f, 0.0f};
    }
    static int Samples(const S_TRIANGLE& s, Vector4 out[4]) {
        for (int i = 0; i < 3; ++i) out[i] = s.vertex[i];
        return 3;
    }
    static bool Closest(Vector4* a, Vector4* b, const S_TRIANGLE& s, const S_TRIANGLE& t) {
        return ClosestPointsTriangleTriangle(a, b, s, t);
    }
    static bool Overlap(const S_TRIANGLE& s, const S_TRIANGLE& t) { return OverlapTriangleTriangle(s, t); }
    static bool Behind(const S_TRIANGLE& s, const S_PLANE& p) { return OverlapTrianglePlane(s, p); }
};

// Fills the context with a copy of the shape moved so that its reference point lies at the origin.
// A box centred at (1000, 20, 500) gets the offset (-1000, -20, -500) and a centre of (0, 0, 0).
// The triangle tests then work on small coordinates, where floats are spaced more finely. The
// offset has w 0, so adding it leaves the w of a point alone. The context keeps the field pointer
// without owning it.
template <typename Record>
S_HEIGHTFIELD_SHAPE_QUERY<Record>* MakeQuery(S_HEIGHTFIELD_SHAPE_QUERY<Record>* context, const CHeightField* field,
                                             const Record& shape) {
    const Vector4 reference = HeightfieldKind<Record>::Reference(shape);
    context->offset = Vector4{-reference.x, -reference.y, -reference.z, 0.0f};
    context->shape = shape;
    TranslateShape(&context->shape, context->offset);
    context->heightField = field;
    return context;
}

// Picks the triangles near the lowest sample and moves them into the frame of the recentred shape.
// Here shape must be the world-space one given to MakeQuery: the recentred copy would look up
// cells around the wrong x and z. The 18 triangles are nine cells' worth, so what the queries
// report about a shape wider than that covers only the terrain near its lowest sample.
template <typename Record>
void GatherNeighbourhood(const S_HEIGHTFIELD_SHAPE_QUERY<Record>& context, S_TRIANGLE out[18], const Record& shape) {
    Vector4 samples[4];
    const int count = HeightfieldKind<Record>::Samples(shape, samples);
    Vector4 lowest{0.0f, FLT_MAX, 0.0f, 0.0f};
    for (int i = 0; i < count; ++i) {
        // The strict test keeps the first of equally low samples, so a box lying level is looked
        // up under the first corner of its feature.
        if (samples[i].y < lowest.y) lowest = samples[i];
    }
    GetHeightFieldTrianglesAround(*context.heightField, out, lowest.x, lowest.z);
    for (int i = 0; i < 18; ++i) TranslateTriangle(&out[i], context.offset);
}

// Finds the sample deepest under the surface and the matching point on the surface. It works in
// world space and reads only the field from the context, so the offset and the copied shape may be
// left unset.
template <typename Record>
bool SampleContact(const S_HEIGHTFIELD_SHAPE_QUERY<Record>& context, Vector4* pointA, Vector4* pointB,
                   const Record& shape, Vector4* normal) {
    Vector4 samples[4];
    const int count = HeightfieldKind<Record>::Samples(shape, samples);
    float best = -FLT_MAX;
    int index = 0;
    Vector4 bestNormal{0, 1, 0, 0};
    bool hit = false;
    for (int i = 0; i < count; ++i) {
        const Vector4& p = samples[i];
        S_TRIANGLE triangle;
        const float h = GetHeightFieldHeightAndTriangle(*context.heightField, &triangle, p.x, p.z);
        // Samples on or above the surface are skipped, and so is one whose height compares as NaN.
        if (!(h > p.y)) continue;
        // Turns the vertical gap into the distance to the triangle's plane. With the normal (0.6,
        // 0.8, 0) and a gap of 0.5 the depth is 0.4, and pointB lies at the sample plus (0.24,
        // 0.32, 0).
        const float depth = triangle.plane.nd.y * (h - p.y);
        hit = true;
        if (depth > best) {
            best = depth;
            index = i;
            bestNormal = WithW(triangle.plane.nd, 0.0f);
        }
    }
    if (!hit) return false;
    const Vector4& p = samples[index];
    *pointA = p;
    *pointB = Vector4{p.x + bestNormal.x * best, p.y + bestNormal.y * best, p.z + bestNormal.z * best, p.w};
    // This normal is the terrain's own and points out of the ground; a caller that does not need
    // it passes null.
    if (normal != nullptr) *normal = bestNormal;
    return true;
}

// Keeps the closest pair over the gathered triangles by squared distance, which orders the pairs
// as the distance itself would.
template <typename Record>
bool ClosestOverNeighbourhood(const S_HEIGHTFIELD_SHAPE_QUERY<Record>& context, Vector4* pointA, Vector4* pointB,
                              const Record& shape) {
    S_TRIANGLE around[18];
    GatherNeighbourhood(context, around, shape);
    float best = FLT_MAX;
    // These stay in the recentred frame until the end. Subtracting the offset adds the reference
    // point back: with an offset x of -1000, a kept x of 2 becomes 1002.
    Vector4 keptA{}, keptB{};
    for (const S_TRIANGLE& triangle : around) {
        Vector4 a, b;
        // One failed triangle query fails the whole search, and the outputs are left as they were.
        if (!HeightfieldKind<Record>::Closest(&a, &b, context.shape, triangle)) return false;
        const Vector4 d = WithW(a - b, 0.0f);
        const float q = Dot3V(d, d);
        if (q < best) {
            best = q;
            keptA = a;
            keptB = b;
        }
    }
    *pointA = WithW(keptA - context.offset, 1.0f);
    *pointB = WithW(keptB - context.offset, 1.0f);
    return true;
}

// Stops at the first triangle the shape overlaps, so it tells nothing about which one or how deep.
template <typename Record>
bool OverlapNeighbourhood(const S_HEIGHTFIELD_SHAPE_QUERY<Record>& context, const Record& shape) {
    S_TRIANGLE around[18];
    GatherNeighbourhood(context, around, shape);
    for (const S_TRIANGLE& triangle : around) {
        // The plane test goes first because it is enough to rule a triangle out: a shape wholly in
        // front of the plane cannot touch it. Passing it proves nothing yet, as the plane runs on
        // past the triangle's edges, so the second test decides.
        if (HeightfieldKind<Record>::Behind(context.shape, triangle.plane) &&
            HeightfieldKind<Record>::Overlap(context.shape, triangle)) {
            return true;
        }
    }
    return false;
}

// The point contact of one sample, into the next free contact; false above the surface.
bool HeightfieldPointContact(S_CONTACT* out, const CHeightField& field, const Vector4& p, uint64_t featureA) {
    S_HEIGHTFIELD_SAMPLE s;
    SampleHeightfield(field, p.x, p.z, &s);
    // Nothing is written before this test, so after a miss the caller can offer the same slot to
    // its next sample. A point exactly on the surface makes no contact.
    if (!(p.y - s.height < 0.0f)) return false;
    // The gap along y times the normal's y is the distance to the plane. On a 45 degree slope a
    // gap of 1 gives about 0.707, and pointB is moved by that much along the normal.
    const float depth = s.normal.y * (s.height - p.y);
    out->pointA = WithW(p, 1.0f);
    out->pointB = Vector4{p.x + s.normal.x * depth, p.y + s.normal.y * depth, p.z + s.normal.z * depth, 1.0f};
    // Contacts carry the reversed terrain normal, pointing from the shape into the ground, which
    // is the opposite of what SampleContact hands out.
    out->normal = Vector4{-s.normal.x, -s.normal.y, -s.normal.z, 0.0f};
    out->featureA = featureA;
    // Names the cell and the triangle within it that the sample was found over.
    out->featureB = MakeHeightfieldTriangleFeature(s.cellIndex, s.selector);
    return true;
}

// A primitive's contact feature word with its type made a vertex and only its id kept.
uint64_t HeightfieldVertexFeature(uint64_t feature) { return (feature & 0x3FFF00u) | FEATURE_VERTEX; }

// Reduces several contacts to the one whose two points are furthest apart, left in slot 0. The
// points of a contact are its depth apart, so depths of 0.1, 0.3 and 0.2 leave the contact of 0.3.
// With no contact or a single one there is nothing to choose, and the count comes back unchanged.
int KeepDeepestContact(S_CONTACT_MANIFOLD* out, int count) {
    if (count < 2) return count;
    for (int i = 1; i < count; ++i) {
        // Measured again on each pass because slot 0 may just have been replaced.
        const Vector4 current = WithW(out->contacts[0].pointA - out->contacts[0].pointB, 0.0f);
        const Vector4 other = WithW(out->contacts[i].pointA - out->contacts[i].pointB, 0.0f);
        if (Length3(other) > Length3(current)) out->contacts[0] = out->contacts[i];
    }
    return 1;
}

// Shared by box, cylinder and triangle. Up to four samples can each fill a slot before the
// reduction, so the manifold needs room for four contacts even though at most one is returned.
template <typename Record>
int PrimitiveManifold(S_CONTACT_MANIFOLD* out, const Record& shape, const CHeightField& field, const Vector4& centre) {
    Vector4 samples[4];
    const int count = HeightfieldKind<Record>::Samples(shape, samples);
    int found = 0;
    for (int i = 0; i < count; ++i) {
        const Vector4 towards = WithW(samples[i] - centre, 0.0f);
        const float length = Length3(towards);
        // A sample lying on the centre has no direction; its zero vector is passed on as it is,
        // which avoids dividing by zero.
        const Vector4 direction = length > 0.0f ? towards * (1.0f / length) : towards;
        uint64_t feature = 0;
        // The shape is asked which feature lies at the sample as seen from its centre.
        // HeightfieldVertexFeature then keeps only bits 8 to 21 of the answer, so a face or an
        // edge id ends up labelled as a vertex.
        GetContactFeature(&feature, shape, WithW(samples[i], 0.0f), direction);
        if (HeightfieldPointContact(&out->contacts[found], field, samples[i], HeightfieldVertexFeature(feature))) {
            ++found;
        }
    }
    return KeepDeepestContact(out, found);
}

}  // namespace

// Plain vector addition also adds the offset's w, so the offset must have w 0 for the bounds to
// keep theirs. The segment overload depends on the same rule.
void TranslateShape(S_AABB* s, const Vector4& offset) {
    s->maximum = s->maximum + offset;
    s->minimum = s->minimum + offset;
}
void TranslateShape(S_ORIENTED_BOX* s, const Vector4& offset) { s->centre = MoveXYZ(s->centre, offset); }
// Only the instance's placement moves. The mesh data behind it is not touched, so recentring costs
// the same for a mesh of any size.
void TranslateShape(S_TRIANGLE_MESH* s, const Vector4& offset) { MoveInstanceRow(&s->instance, offset); }
void TranslateShape(S_CAPSULE* s, const Vector4& offset) { s->centre = MoveXYZ(s->centre, offset); }
void TranslateShape(S_CYLINDER* s, const Vector4& offset) { s->centre = MoveXYZ(s->centre, offset); }
void TranslateShape(S_CONVEX_MESH* s, const Vector4& offset) { MoveInstanceRow(&s->instance, offset); }
void TranslateShape(S_SEGMENT* s, const Vector4& offset) {
    s->p0 = s->p0 + offset;
    s->p1 = s->p1 + offset;
}
void TranslateShape(S_SPHERE* s, const Vector4& offset) { s->centre = MoveXYZ(s->centre, offset); }
void TranslateShape(S_TRIANGLE* s, const Vector4& offset) { TranslateTriangle(s, offset); }

// Gives the height, normal, cell and triangle under one x, z. The lookup runs in a fixed order:
// the context is bound to the field, the cell is located, and only then are its triangle, column,
// row and region valid to read.
void SampleHeightfield(const CHeightField& heightField, float x, float z, S_HEIGHTFIELD_SAMPLE* out) {
    S_HEIGHTFIELD_CONTEXT context;
    InitHeightFieldContext(&context, &heightField);
    LocateHeightFieldCell(&context, x, z);
    // The normal comes from the corners of the located triangle, so it is constant across the
    // triangle and jumps at its edges.
    out->normal = WithW(MakePlaneFromPoints(context.triangle[0], context.triangle[1], context.triangle[2]).nd, 0.0f);
    out->height = GetContextHeight(context);
    out->cellIndex = heightField.GetCellIndex(context.column, context.row);
    out->selector = context.region;
}

// Defines the public overloads for one kind of shape. The versions that take the shape first do
// the work; those that take the heightfield first call them with pointA and pointB swapped, so
// that A always belongs to the first argument, and the contact version also negates the normal
// when one was asked for. ContactShapeHeightfield sets only the field in its context because
// sampling needs nothing else, and it copies the points out only on a hit.
#define OVT_HEIGHTFIELD_SHAPE_DEFINE(Record)                                                                       \
    S_HEIGHTFIELD_SHAPE_QUERY<Record>* MakeHeightfieldQuery(S_HEIGHTFIELD_SHAPE_QUERY<Record>* context,             \
                                                            const CHeightField* heightField, const Record& shape) { \
        return MakeQuery(context, heightField, shape);                                                             \
    }                                                                                                              \
    void GatherHeightfieldNeighbourhood(const S_HEIGHTFIELD_SHAPE_QUERY<Record>& context, S_TRIANGLE out[18],       \
                                        const Record& shape) {                                                     \
        GatherNeighbourhood(context, out, shape);                                                                  \
    }                                                                                                              \
    int GetHeightfieldSamplePoints(const Record& shape, Vector4 out[4]) {                                          \
        return HeightfieldKind<Record>::Samples(shape, out);                                                       \
    }                                                                                                              \
    bool SampleHeightfieldContact(const S_HEIGHTFIELD_SHAPE_QUERY<Record>& context, Vector4* pointA,                \
                                  Vector4* pointB, const Record& shape, Vector4* normal) {                         \
        return SampleContact(context, pointA, pointB, shape, normal);                                              \
    }                                                                                                              \
    bool ContactShapeHeightfield(Vector4* pointA, Vector4* pointB, const Record& shape,                            \
                                 const S_HEIGHTFIELD_PLACEMENT& heightField, Vector4* normal) {                    \
        S_HEIGHTFIELD_SHAPE_QUERY<Record> context;                                                                 \
        context.heightField = heightField.heightField;                                                             \
        Vector4 a, b;                                                                                              \
        if (!SampleContact(context, &a, &b, shape, normal)) return false;                                          \
        *pointA = a;                                                                                               \
        *pointB = b;                                                                                               \
        return true;                                                                                               \
    }                                                                                                              \
    bool ContactHeightfieldShape(Vector4* pointA, Vector4* pointB, const S_HEIGHTFIELD_PLACEMENT& heightField,     \
                                 const Record& shape, Vector4* normal) {                                           \
        if (!ContactShapeHeightfield(pointB, pointA, shape, heightField, normal)) return false;                    \
        if (normal != nullptr) *normal = Vector4{-normal->x, -normal->y, -normal->z, normal->w};                   \
        return true;                                                                                               \
    }                                                                                                              \
    bool ClosestPointsOverNeighbourhood(const S_HEIGHTFIELD_SHAPE_QUERY<Record>& context, Vector4* pointA,          \
                                        Vector4* pointB, const Record& shape) {                                    \
        return ClosestOverNeighbourhood(context, pointA, pointB, shape);                                           \
    }                                                                                                              \
    bool OverlapOverNeighbourhood(const S_HEIGHTFIELD_SHAPE_QUERY<Record>& context, const Record& shape) {          \
        return OverlapNeighbourhood(context, shape);                                                               \
    }                                                                                                              \
    bool ClosestPointsShapeHeightfield(Vector4* pointA, Vector4* pointB, const Record& shape,                      \
                                       const S_HEIGHTFIELD_PLACEMENT& heightField) {                               \
        S_HEIGHTFIELD_SHAPE_QUERY<Record> context;                                                                 \
        MakeQuery(&context, heightField.heightField, shape);                                                       \
        return ClosestOverNeighbourhood(context, pointA, pointB, shape);                                           \
    }                                                                                                              \
    bool ClosestPointsHeightfieldShape(Vector4* pointA, Vector4* pointB, const S_HEIGHTFIELD_PLACEMENT& heightField, \
                                       const Record& shape) {                                                      \
        return ClosestPointsShapeHeightfield(pointB, pointA, shape, heightField);                                  \
    }                                                                                                              \
    bool OverlapShapeHeightfield(const Record& shape, const S_HEIGHTFIELD_PLACEMENT& heightField) {                \
        S_HEIGHTFIELD_SHAPE_QUERY<Record> context;                                                                 \
        MakeQuery(&context, heightField.heightField, shape);                                                       \
        return OverlapNeighbourhood(context, shape);                                                               \
    }                                                                                                              \
    bool OverlapHeightfieldShape(const S_HEIGHTFIELD_PLACEMENT& heightField, const Record& shape) {                \
        return OverlapShapeHeightfield(shape, heightField);                                                        \
    }

// Each kind listed here needs a HeightfieldKind specialisation and a TranslateShape overload, or
// its expansion will not compile.
OVT_HEIGHTFIELD_SHAPE_DEFINE(S_AABB)
OVT_HEIGHTFIELD_SHAPE_DEFINE(S_ORIENTED_BOX)
OVT_HEIGHTFIELD_SHAPE_DEFINE(S_TRIANGLE_MESH)
OVT_HEIGHTFIELD_SHAPE_DEFINE(S_CAPSULE)
OVT_HEIGHTFIELD_SHAPE_DEFINE(S_CYLINDER)
OVT_HEIGHTFIELD_SHAPE_DEFINE(S_CONVEX_MESH)
OVT_HEIGHTFIELD_SHAPE_DEFINE(S_SEGMENT)
OVT_HEIGHTFIELD_SHAPE_DEFINE(S_SPHERE)
OVT_HEIGHTFIELD_SHAPE_DEFINE(S_TRIANGLE)
#undef OVT_HEIGHTFIELD_SHAPE_DEFINE

int SphereHeightfieldContact(S_CONTACT* out, const S_SPHERE& sphere, const CHeightField& field, uint32_t endIndex) {
    // Tests only the lowest point of the sphere, straight below the centre, against the surface
    // there. On a steep slope the side of the sphere can reach the ground while this point is
    // still above it, and then no contact is made.
    const Vector4 c = WithW(sphere.centre, 0.0f);
    const Vector4 p{c.x, c.y - sphere.radius, c.z, 0.0f};
    S_HEIGHTFIELD_SAMPLE s;
    SampleHeightfield(field, p.x, p.z, &s);
    if (!(p.y - s.height < 0.0f)) return 0;
    const Vector4 q{p.x, s.height, p.z, 0.0f};
    const Vector4& n = s.normal;
    // Projects the lowest point and the surface point above it onto the line through the centre
    // along the normal. With centre (0, 0.9, 0), radius 1, ground height 0 and normal (0.6, 0.8,
    // 0) the projections are -0.8 and -0.72, so the two points lie 0.08 apart.
    out->pointA = WithW(c + n * Dot3V(n, p - c), 1.0f);
    out->pointB = WithW(c + n * Dot3V(n, q - c), 1.0f);
    out->normal = Vector4{-n.x, -n.y, -n.z, 0.0f};
    // The index tells the two ends of a capsule apart; a plain sphere passes 0.
    out->featureA = MakeFeature(FEATURE_VERTEX, endIndex);
    out->featureB = MakeHeightfieldTriangleFeature(s.cellIndex, s.selector);
    return 1;
}

int ContactManifoldShapeHeightfield(S_CONTACT_MANIFOLD* out, const S_ORIENTED_BOX& shape, const CHeightField& field) {
    return PrimitiveManifold(out, shape, field, shape.centre);
}

int ContactManifoldShapeHeightfield(S_CONTACT_MANIFOLD* out, const S_CYLINDER& shape, const CHeightField& field) {
    return PrimitiveManifold(out, shape, field, shape.centre);
}

// A triangle has no centre field, so its centroid serves as the point from which features are
// looked up.
int ContactManifoldShapeHeightfield(S_CONTACT_MANIFOLD* out, const S_TRIANGLE& shape, const CHeightField& field) {
    return PrimitiveManifold(out, shape, field, HeightfieldKind<S_TRIANGLE>::Reference(shape));
}

// One sphere gives at most one contact, so there is nothing to reduce.
int ContactManifoldShapeHeightfield(S_CONTACT_MANIFOLD* out, const S_SPHERE& shape, const CHeightField& field) {
    return SphereHeightfieldContact(&out->contacts[0], shape, field, 0);
}

int ContactManifoldShapeHeightfield(S_CONTACT_MANIFOLD* out, const S_CAPSULE& shape, const CHeightField& field) {
    // The capsule is treated as its two end spheres. The first result doubles as the slot for the
    // second: 0 reuses slot 0, 1 moves on to slot 1. When both ends touch, the deeper one is kept.
    const int first = SphereHeightfieldContact(&out->contacts[0], GetCapsuleEndSphere(shape, false), field, 0);
    const int second = SphereHeightfieldContact(&out->contacts[first], GetCapsuleEndSphere(shape, true), field, 1);
    out->count = first + second;
    return KeepDeepestContact(out, first + second);
}

int ContactManifoldShapeHeightfield(S_CONTACT_MANIFOLD* out, const S_CONVEX_MESH& shape,
                                    const CHeightField& field) {
    // The terrain triangle under the instance's origin decides which hull face is used. On a slope
    // this picks the face turned towards the slope, where a straight downward search could pick
    // another.
    const Vector4 at = shape.instance.matrix.Row(3);
    S_TRIANGLE under;
    GetHeightFieldTriangle(field, &under, at.x, at.z);
    S_HULL_POINTS face;
    uint32_t vertices[3];
    ConvexMeshContactFaceIndexed(shape.instance, &face, vertices,
                                 Vector4{-under.plane.nd.x, -under.plane.nd.y, -under.plane.nd.z, 0.0f});
    int found = 0;
    // Stops at three because vertices has room for three ids, even when the face has more corners.
    for (uint64_t i = 0; i < face.count && i < 3; ++i) {
        // The feature carries the hull's own vertex index and not the position within the face, so
        // the same corner keeps its name when another face is chosen.
        if (HeightfieldPointContact(&out->contacts[found], field, face.points[i],
                                    MakeFeature(FEATURE_VERTEX, vertices[i]))) {
            ++found;
        }
    }
    return KeepDeepestContact(out, found);
}

// A triangle mesh gets no manifold against a heightfield: the answer is zero contacts, and the
// manifold is left untouched.
int ContactManifoldShapeHeightfield(S_CONTACT_MANIFOLD*, const S_TRIANGLE_MESH&, const CHeightField&) {
    return 0;
}

// Turns a feature word back into the geometry of its cell: four corners, a normal and radius 0.
// The unnamed id array is not written.
int GetFeatureGeometry(Vector4 outVertices[4], uint16_t*, Vector4* outNormal, float* outRadius,
                       const S_HEIGHTFIELD_PLACEMENT& heightField, uint64_t feature) {
    // The cell index sits in bits 8 to 32 and the selector in bits 33 to 36. A word of 2^33 +
    // 0x500 gives cell 5 and selector 1.
    S_HEIGHTFIELD_CELL cell{};
    cell.cellIndex = (feature >> 8) & 0x1FFFFFFu;
    cell.selector = (feature >> 33) & 0xFu;
    // Without a quad the result is 0 vertices, and the outputs keep their old values.
    if (!GetHeightFieldCellQuad(*heightField.heightField, &cell)) return 0;
    for (int i = 0; i < 4; ++i) outVertices[i] = cell.corners[i];
    *outNormal = cell.normal;
    *outRadius = 0.0f;
    return 4;
}

// The functions from here to the end only pass their arguments on to counterparts spelled
// HeightField, with a capital F, so a change in behaviour belongs there.
float GetHeightfieldHeight(const CHeightField& heightField, S_TRIANGLE* triangle, float x, float z) {
    return GetHeightFieldHeightAndTriangle(heightField, triangle, x, z);
}

void GatherHeightfieldTriangles(const CHeightField& heightField, S_TRIANGLE out[18], float x, float z) {
    GetHeightFieldTrianglesAround(heightField, out, x, z);
}

void GetHeightfieldTriangle(const CHeightField& heightField, S_TRIANGLE* triangle, float x, float z) {
    GetHeightFieldTriangle(heightField, triangle, x, z);
}

bool GetHeightfieldCellGeometry(const CHeightField& heightField, S_HEIGHTFIELD_CELL* cell) {
    return GetHeightFieldCellQuad(heightField, cell);
}

// Passes the whole placement on, where the lookups above take the bare field.
bool SweepCapsuleHeightfield(const S_HEIGHTFIELD_PLACEMENT& heightField, float* t, Vector4* normal,
                             const S_CAPSULE& capsule, const Vector4& motion) {
    return SweepCapsuleHeightField(heightField, t, normal, capsule, motion);
}

}  // namespace fzgl
