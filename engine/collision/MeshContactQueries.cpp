/*
 * Answers two contact questions for a shape against a placed mesh, both worked out in mesh space
 * over the triangles a tree walk lets through. The deepest-contact path collects one candidate per
 * triangle, measuring it again where the shape reaches the face from behind, and
 * SelectDeepestMeshContact then picks one and names its features. The penetration path records the
 * plain overlap of each triangle, and ResolveMeshPenetration blends them into one direction and
 * one pair of points. In both, the buffer must be filled before it is resolved, and results turn
 * to world space last. The templates hold the logic; the overloads and macros at the end bind them
 * to the shape kinds.
 */
#include "engine/collision/MeshContactQueries.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/collision/ClosestPoint.h"
#include "engine/collision/ContactFeatures.h"
#include "engine/collision/ConvexContacts.h"
#include "engine/collision/MeshContactRecords.h"
#include "engine/collision/MeshQueries.h"
#include "engine/collision/MeshShapeKinds.h"
#include "engine/collision/MeshTrianglePenetration.h"
#include "engine/collision/MeshWalk.h"
#include "engine/collision/PlaneQueries.h"
#include "engine/collision/PortalSolver.h"
#include "engine/collision/Support.h"
#include "engine/collision/SupportMappingOf.h"
#include "engine/collision/ThickTriangle.h"

namespace fzgl {

namespace {

// One name for the farthest point of each shape kind along d, so the templates below need no
// branch per kind. The routines answer through a pointer, which is copied out before the local o
// goes away.
Vector4 MeshShapeSupport(const S_ORIENTED_BOX& s, const Vector4& d) { Vector4 o; return *GetOrientedBoxSupport(s, &o, d); }
Vector4 MeshShapeSupport(const S_CAPSULE& s, const Vector4& d) { Vector4 o; return *GetCapsuleSupport(s, &o, d); }
Vector4 MeshShapeSupport(const S_CYLINDER& s, const Vector4& d) { Vector4 o; return *GetCylinderSupport(s, &o, d); }
Vector4 MeshShapeSupport(const S_SEGMENT& s, const Vector4& d) { Vector4 o; return *GetSegmentSupport(s, &o, d); }
Vector4 MeshShapeSupport(const S_SPHERE& s, const Vector4& d) { Vector4 o; return *GetSphereSupport(s, &o, d); }
Vector4 MeshShapeSupport(const S_TRIANGLE& s, const Vector4& d) { Vector4 o; return *GetTriangleSupport(s, &o, d); }
Vector4 MeshShapeSupport(const S_SHAPE_INSTANCE& s, const Vector4& d) { Vector4 o; return *ConvexMeshSupport(s, &o, d, nullptr); }

// The same arrangement for the point of a shape nearest to x.
Vector4 MeshShapeNearest(const S_ORIENTED_BOX& s, const Vector4& x) { Vector4 o; return *GetClosestPointOnOrientedBox(s, &o, x); }
Vector4 MeshShapeNearest(const S_CAPSULE& s, const Vector4& x) { Vector4 o; return *GetClosestPointOnCapsule(s, &o, x); }
Vector4 MeshShapeNearest(const S_CYLINDER& s, const Vector4& x) { Vector4 o; return *GetClosestPointOnCylinder(s, &o, x); }
Vector4 MeshShapeNearest(const S_SEGMENT& s, const Vector4& x) { Vector4 o; return *GetClosestPointOnSegment(s, &o, x); }
Vector4 MeshShapeNearest(const S_SPHERE& s, const Vector4& x) { Vector4 o; return *GetClosestPointOnSphere(s, &o, x); }
Vector4 MeshShapeNearest(const S_TRIANGLE& s, const Vector4& x) { Vector4 o; return *GetClosestPointOnTriangle(s, &o, x); }
Vector4 MeshShapeNearest(const S_SHAPE_INSTANCE& s, const Vector4& x) {
    Vector4 o;
    return *ConvexMeshClosestPoint(s, &o, x, nullptr);
}

// P in front of Q: the shape reaches the face from behind, so the bare triangle's answer
// would push it further through and the selection drops it. Not only a penetration
// exactly along the normal: off the face's interior Q lies on an edge or a vertex and
// P - Q leans away from the normal, which on terrain loses every triangle under a
// sunken shape.
bool MeshReachesFromBehind(const Vector4& p, const Vector4& q, const S_TRIANGLE& t) {
    // Points that coincide give no usable direction, so they count as not reaching from behind.
    if (MeshPointsCoincide(p, q, COLLISION_FINE_EPSILON)) return false;
    return Dot3V(WithW(p - q, 0.0f), t.plane.nd) > 0.0f;
}

// Signed distance of q from the face plane, positive in front. With normal (0, 1, 0) and nd.w -2,
// a q at height 2.5 gives 0.5.
float MeshFaceOffset(const S_TRIANGLE& t, const Vector4& q) { return Dot3V(t.plane.nd, q) + t.plane.nd.w; }

// Finds the contact pair for one triangle in up to three steps: the bare triangle, then the
// triangle thickened behind its face, then the face plane alone. Each later step runs only if the
// one before gave no usable answer, and whatever pair remains must still pass the face test at the
// end.
template <typename Shape>
void CollectTriangleContact(S_MESH_CONTACT_QUERY<Shape>* query, float extent, const S_TRIANGLE& t,
                            const uint16_t indices[3], uint32_t index) {
    Vector4 p, q;
    uint64_t feature = 0;
    // A hull goes through the manifold routine because that names the hull's feature along with
    // the points. Other shapes leave the feature 0 here and get it in SelectDeepestMeshContact.
    if constexpr (std::is_same_v<Shape, S_SHAPE_INSTANCE>) {
        S_CONTACT_MANIFOLD m;
        if (ContactManifoldConvexShape(&m, query->shape, t) == 0) return;
        p = m.contacts[0].pointA;
        q = m.contacts[0].pointB;
        feature = m.contacts[0].featureA;
    } else {
        if (!MeshPenetrateTriangle(query->shape, t, &p, &q)) return;
    }
    if (MeshReachesFromBehind(p, q, t)) {
        bool onFace = false;
        S_THICK_TRIANGLE thick;
        // The prism's thickness follows the shape's own extent, so it grows with the shape being
        // tested.
        MakeThickTriangle(&thick, t.vertex[0], t.vertex[1], t.vertex[2], 2.0f * extent);
        const CThickTriangleSupport b(thick);
        const auto a = MakeSupportMapping(query->shape);
        S_PORTAL_STATE state;
        std::memset(&state, 0, sizeof state);
        InitPortalState(&state, a, b);
        Vector4 normal;
        if (ConvexPenetration(&state, &normal)) {
            // The retry counts only if its mesh point lies on the front face plane within the
            // tolerance. A point on a side or on the back leaves onFace false and leads to the
            // plane test below.
            const float s = MeshFaceOffset(t, state.pointB);
            onFace = -COLLISION_EPSILON <= s && s <= COLLISION_EPSILON;
            p = state.pointA;
            q = state.pointB;
            if constexpr (std::is_same_v<Shape, S_SHAPE_INSTANCE>) {
                // The portal's vertex ids describe the retry's answer, so they replace the hull
                // feature only when that answer is kept. After the plane fallback the word from
                // the first manifold stays.
                if (onFace) {
                    feature = ApplyRetryHullFeature(feature, int32_t(state.featureA[1]), int32_t(state.featureA[2]),
                                                    int32_t(state.featureA[3]));
                }
            }
        }
        // A shape wider than the triangle leaves the prism through a side or its back
        // sooner than through the face; the depth below the face plane is the contact
        // that pushes it out of the ground.
        Vector4 pp, qq;
        // If this fails too, p and q keep the last pair found, and the face test below decides
        // whether it is recorded.
        if (!onFace && MeshPenetratePlane(query->shape, t.plane, &pp, &qq)) {
            p = pp;
            q = qq;
        }
    }
    // A point on the back of the thick triangle is no contact with its face.
    const float s = MeshFaceOffset(t, q);
    if (s < -COLLISION_EPSILON || s > COLLISION_EPSILON) return;
    AddMeshContactEntry(&query->buffer, t, p, q, indices, index, feature);
}

// False means that nothing was recorded, and out is then untouched. True with a count of 0 means
// that there were candidates but none survived. The contact is built in world space only for the
// winner.
template <typename Shape>
bool SelectDeepestMeshContact(const S_MESH_CONTACT_QUERY<Shape>& query, S_CONTACT_MANIFOLD* out) {
    const S_MESH_CONTACT_BUFFER& buffer = query.buffer;
    if (buffer.count == 0) return false;
    // The deepest survivor; of equal depths the later, as the last of a stable
    // ascending sort would be.
    int best = -1;
    float bestKey = 0.0f;
    Vector4 bestNormal{};
    uint64_t bestShape = 0, bestTriangle = 0;
    for (uint64_t i = 0; i < buffer.count; ++i) {
        const S_MESH_CONTACT_ENTRY& e = buffer.entries[i];
        const Vector4 n = WithW(e.triangle.plane.nd, 0.0f);
        // The unit direction from the mesh point to the shape point. For a face normal (0, 1, 0),
        // a shape point 0.3 below its mesh point gives (0, -1, 0) and a dot of -1, so it is kept.
        // A coinciding pair takes the face normal itself and is dropped by the next test.
        const Vector4 m = MeshPointsCoincide(e.p, e.q, COLLISION_EPSILON) ? n : MeshUnit(WithW(e.p - e.q, 0.0f));
        if (Dot3V(m, n) > 0.0f) continue;
        uint64_t triangleFeature = ClassifyMeshTrianglePoint(e.triangle, e.vertexIds, e.triangleIndex, e.q);
        uint64_t shapeFeature = e.shapeFeature;
        // A hull's word came with its candidate and is only trimmed. A primitive's is worked out
        // here from its point and direction, then made to agree with the triangle's.
        if constexpr (std::is_same_v<Shape, S_SHAPE_INSTANCE>) {
            TrimVertexFeatures(&shapeFeature, &triangleFeature);
        } else {
            GetContactFeature(&shapeFeature, query.shape, e.p, m);
            MergeContactFeatures(&shapeFeature, &triangleFeature, e);
        }
        const Vector4 d = WithW(e.p - e.q, 0.0f);
        // The squared distance orders candidates just as the depth would, without a root.
        const float key = Dot3V(d, d);
        if (best < 0 || key >= bestKey) {
            best = int(i);
            bestKey = key;
            bestNormal = m;
            bestShape = shapeFeature;
            bestTriangle = triangleFeature;
        }
    }
    if (best < 0) {
        out->count = 0;
        return true;
    }
    const S_SHAPE_INSTANCE& mesh = *query.mesh;
    const S_MESH_CONTACT_ENTRY& e = buffer.entries[best];
    S_CONTACT& c = out->contacts[0];
    c.pointA = TransformInstancePoint(mesh.matrix, e.p, 1.0f);
    c.pointB = TransformInstancePoint(mesh.matrix, e.q, 1.0f);
    // The shape point lies behind the face, so this direction runs against the face normal, into
    // the mesh.
    c.normal = MeshDirectionToWorld(mesh, bestNormal);
    c.featureA = bestShape;
    c.featureB = bestTriangle;
    out->count = 1;
    return true;
}

template <typename Shape>
int ContactManifoldShapeMeshOf(S_CONTACT_MANIFOLD* out, const Shape& world, const S_SHAPE_INSTANCE& instance) {
    S_MESH_CONTACT_QUERY<Shape> query;
    InitMeshContactQuery(&query, world, instance);
    const Shape& shape = query.shape;
    // Measured on the shape already in mesh space, and once for the whole walk, since it does not
    // depend on the triangle.
    const float extent = GetQueryShapeExtent(shape);
    const S_AABB reach = MeshShapeReach(shape);
    // The tests go from coarse to fine: tree boxes against the shape, leaf boxes and then single
    // triangles against its reach, and only then the contact itself. All use query.shape, not
    // world, because the tree's boxes are in mesh space.
    WalkMeshTree(
        MeshOf(instance), instance.mirrored != 0, [&](const S_AABB& box) { return MeshOverlapBound(shape, box); },
        [&](const S_AABB& box) { return MeshLeafMayReach(MeshOf(instance), box, reach); },
        [&](const S_TRIANGLE& t, uint32_t index, const uint16_t* indices) {
            if (MeshTriangleMayReach(t, reach)) CollectTriangleContact(&query, extent, t, indices, index);
            return false;
        });
    return SelectDeepestMeshContact(query, out) ? out->count : 0;
}

// No retry and no face test here: each overlap adds to the sums, whichever side it comes from.
template <typename Shape>
void CollectTrianglePenetration(S_MESH_PENETRATION_QUERY<Shape>* query, const S_TRIANGLE& t) {
    Vector4 p, q;
    if (!PenetrateMeshTriangle(query->shape, t, &p, &q)) return;
    AddMeshPenetrationEntry(&query->buffer, t, p, q);
}

// Builds a push-out direction u from two sums, n from the face normals and d from the penetration
// vectors, then places one point on each side along it. The points stay in mesh space for the
// caller to carry out; the normal is already world.
template <typename Shape>
bool ResolveMeshPenetration(S_MESH_PENETRATION_QUERY<Shape>* query, Vector4* normal) {
    const S_MESH_PENETRATION_BUFFER& buffer = query->buffer;
    if (buffer.count == 0) return false;
    Vector4 n{0, 0, 0, 0}, d{0, 0, 0, 0};
    for (uint64_t i = 0; i < buffer.count; ++i) {
        const S_MESH_PENETRATION_ENTRY& e = buffer.entries[i];
        // Moving the shape by q - p brings its deepest point onto this triangle, so the vector
        // already points out of the mesh.
        const Vector4 qp = WithW(e.q - e.p, 0.0f);
        n = n + WithW(e.triangle.plane.nd, 0.0f) * std::sqrt(Dot3V(qp, qp));
        d = d + qp;
    }
    const bool nZero = MeshVectorNearZero(n), dZero = MeshVectorNearZero(d);
    if (!nZero) n = MeshUnit(n);
    if (!dZero) d = MeshUnit(d);
    // Both are unit vectors unless near zero, so 0.3 lets them differ by about 72 degrees. With n
    // (0, 1, 0) and d (0.6, 0.8, 0) the dot is 0.8 and they are summed; with d (1, 0, 0) it is 0
    // and the face normals decide alone.
    const bool summed = Dot3V(n, d) >= 0.3f;
    Vector4 u = summed ? n + d : n;
    if (MeshVectorNearZero(u)) {
        // Reached when the face normals cancel, as with two opposite faces at equal depth. The
        // penetration vectors then give the direction, and if they cancel as well there is no
        // answer.
        u = nZero ? d : n;
        if (MeshVectorNearZero(u)) return false;
    }
    u = MeshUnit(u);
    // Along u, the lowest shape point and the highest mesh point span the whole set of overlaps.
    // Of equally high mesh points the first recorded is kept.
    float minP = FLT_MAX, maxQ = -FLT_MAX;
    uint64_t j = 0;
    for (uint64_t i = 0; i < buffer.count; ++i) {
        const float sp = Dot3V(u, buffer.entries[i].p), sq = Dot3V(u, buffer.entries[i].q);
        if (sp < minP) minP = sp;
        if (sq > maxQ) {
            maxQ = sq;
            j = i;
        }
    }
    const Vector4 b = buffer.entries[j].q;
    Vector4 a;
    if (summed) {
        // The gap covers the worst of all pairs together: with minP -0.3 and maxQ 0.1, a lies 0.4
        // behind b along u. It is a computed point and need not be on the shape's surface.
        a = b + u * (minP - maxQ);
    } else {
        // Here the depth comes from the shape itself: x is b moved along u to the level of the
        // shape's farthest point against u, and a is the shape's nearest point to x.
        const Vector4 s = MeshShapeSupport(query->shape, WithW(-u, 0.0f));
        const Vector4 x = b + u * Dot3V(u, WithW(s - b, 0.0f));
        a = MeshShapeNearest(query->shape, x);
    }
    query->pointA = WithW(a, 0.0f);
    query->pointB = WithW(b, 0.0f);
    // u pushes the shape out, while the answered normal points from the shape into the mesh, hence
    // the minus.
    if (normal != nullptr) *normal = WithW(-MeshDirectionToWorld(*query->mesh, u), 0.0f);
    return true;
}

template <typename Shape>
bool ContactShapeMeshOf(Vector4* pointShape, Vector4* pointMesh, const Shape& world, const S_SHAPE_INSTANCE& instance,
                        Vector4* normal) {
    S_MESH_PENETRATION_QUERY<Shape> query;
    InitMeshPenetrationQuery(&query, world, instance);
    const Shape& shape = query.shape;
    const S_AABB reach = MeshShapeReach(shape);
    WalkMeshTree(
        MeshOf(instance), instance.mirrored != 0, [&](const S_AABB& box) { return MeshOverlapBound(shape, box); },
        [&](const S_AABB& box) { return MeshLeafMayReach(MeshOf(instance), box, reach); },
        [&](const S_TRIANGLE& t, uint32_t, const uint16_t*) {
            if (MeshTriangleMayReach(t, reach)) CollectTrianglePenetration(&query, t);
            return false;
        });
    // The caller's points and normal are written only once a direction has been found.
    if (!ResolveMeshPenetration(&query, normal)) return false;
    *pointShape = TransformInstancePoint(instance.matrix, query.pointA, 1.0f);
    *pointMesh = TransformInstancePoint(instance.matrix, query.pointB, 1.0f);
    return true;
}

template <typename Shape>
bool ContactMeshShapeOf(Vector4* pointMesh, Vector4* pointShape, const S_SHAPE_INSTANCE& mesh, const Shape& shape,
                        Vector4* normal) {
    if (!ContactShapeMeshOf(pointShape, pointMesh, shape, mesh, normal)) return false;
    // The roles are swapped, so the normal must now point from the mesh to the shape.
    if (normal != nullptr) *normal = Vector4{-normal->x, -normal->y, -normal->z, normal->w};
    return true;
}

// An axis-aligned box need not stay aligned once carried into the space of a turned mesh, so it is
// queried as an oriented one.
S_ORIENTED_BOX MeshQueryBox(const S_AABB& box) {
    S_ORIENTED_BOX b;
    AabbToOrientedBox(&b, box);
    return b;
}

// The type sits in the low byte; the ids above it are kept. 0x1203 with type 1 becomes 0x1201.
uint64_t WithFeatureType(uint64_t feature, uint8_t type) { return (feature & ~uint64_t(0xFF)) | type; }

}  // namespace

void TrimVertexFeatures(uint64_t* s, uint64_t* t) {
    *s = ReduceVertexFeature(*s);
    *t = ReduceVertexFeature(*t);
}

void MergeContactFeatures(uint64_t* s, uint64_t* t, const S_MESH_CONTACT_ENTRY& entry) {
    // Both types are read before either word changes, so the branches judge the original pair. The
    // last one takes a shape edge against a triangle edge or face, the vertex case being caught
    // earlier. Pairs without a branch, such as two faces, keep their types.
    const uint8_t ts = GetFeatureType(*s), tt = GetFeatureType(*t);
    if (tt == FEATURE_EDGE && ts == FEATURE_VERTEX) {
        *s = CanonicaliseEdgeFeature(WithFeatureType(*s, FEATURE_EDGE));
    } else if (tt == FEATURE_EDGE && ts == FEATURE_FACE) {
        *t = WithFeatureType(*t, FEATURE_VERTEX);
    } else if (tt == FEATURE_VERTEX && ts == FEATURE_EDGE) {
        *t = CanonicaliseEdgeFeature(WithFeatureType(*t, FEATURE_EDGE));
    } else if (tt == FEATURE_VERTEX && ts == FEATURE_VERTEX) {
        *t = MakeTriangleFeature(FEATURE_FACE, entry.triangleIndex);
    } else if (ts == FEATURE_EDGE) {
        *s = WithFeatureType(*s, FEATURE_VERTEX);
    }
    // This must come last: an edge or face word just retyped as a vertex still carries its other
    // id bits until it is trimmed.
    TrimVertexFeatures(s, t);
}

uint64_t ApplyRetryHullFeature(uint64_t feature, int32_t a, int32_t b, int32_t c) {
    // Slots 1 and 3 must name two different vertices, or there is no edge to build. So (4, 7, 4)
    // keeps the old word, (4, 4, 9) and (4, -1, 9) give the edge 4, 9, and (4, 7, 9) gives a face.
    if (a == c || c < 0) return feature;
    if (a != b && c != b && b >= 0) {
        // The face's three 16-bit ids fill bits 8 to 55. They and the type byte are cleared before
        // the new word is merged in; the top byte is kept.
        const uint64_t fields = uint64_t(0xFFFFFFFFFFFF) << 8;
        return (feature & ~fields & ~uint64_t(0xFF)) |
               MakeHullFaceFeature(uint16_t(a), uint16_t(c), uint16_t(b));
    }
    // An edge uses two id fields, starting at bits 8 and 22. Bits outside these fields and the
    // type byte stay as they were.
    const uint64_t fields = (kFeatureIdMask << 8) | (kFeatureSecondMask << 22);
    return (feature & ~fields & ~uint64_t(0xFF)) | MakeEdgeFeature(uint32_t(a), uint32_t(c));
}

int ContactManifoldShapeMesh(S_CONTACT_MANIFOLD* m, const S_ORIENTED_BOX& s, const S_SHAPE_INSTANCE& mesh) {
    return ContactManifoldShapeMeshOf(m, s, mesh);
}
int ContactManifoldShapeMesh(S_CONTACT_MANIFOLD* m, const S_CAPSULE& s, const S_SHAPE_INSTANCE& mesh) {
    return ContactManifoldShapeMeshOf(m, s, mesh);
}
int ContactManifoldShapeMesh(S_CONTACT_MANIFOLD* m, const S_CYLINDER& s, const S_SHAPE_INSTANCE& mesh) {
    return ContactManifoldShapeMeshOf(m, s, mesh);
}
int ContactManifoldShapeMesh(S_CONTACT_MANIFOLD* m, const S_SPHERE& s, const S_SHAPE_INSTANCE& mesh) {
    return ContactManifoldShapeMeshOf(m, s, mesh);
}
int ContactManifoldShapeMesh(S_CONTACT_MANIFOLD* m, const S_TRIANGLE& s, const S_SHAPE_INSTANCE& mesh) {
    return ContactManifoldShapeMeshOf(m, s, mesh);
}
// Hull and mesh share one record type, so an overload could not tell them apart; the name and the
// argument order do.
int ContactManifoldConvexMesh(S_CONTACT_MANIFOLD* m, const S_SHAPE_INSTANCE& hull, const S_SHAPE_INSTANCE& mesh) {
    return ContactManifoldShapeMeshOf(m, hull, mesh);
}

// Moved names a conversion applied to the shape first. Left empty, it passes the record through as
// it is.
#define OVT_MESH_PENETRATION(Record, Moved)                                                                      \
    bool ContactShapeMesh(Vector4* a, Vector4* b, const Record& s, const S_SHAPE_INSTANCE& mesh, Vector4* n) {     \
        return ContactShapeMeshOf(a, b, Moved(s), mesh, n);                                                       \
    }                                                                                                             \
    bool ContactMeshShape(Vector4* b, Vector4* a, const S_SHAPE_INSTANCE& mesh, const Record& s, Vector4* n) {     \
        return ContactMeshShapeOf(b, a, mesh, Moved(s), n);                                                       \
    }
// Only this kind needs converting, through MeshQueryBox.
OVT_MESH_PENETRATION(S_AABB, MeshQueryBox)
OVT_MESH_PENETRATION(S_ORIENTED_BOX, )
OVT_MESH_PENETRATION(S_CAPSULE, )
OVT_MESH_PENETRATION(S_CYLINDER, )
OVT_MESH_PENETRATION(S_SEGMENT, )
OVT_MESH_PENETRATION(S_SPHERE, )
OVT_MESH_PENETRATION(S_TRIANGLE, )
#undef OVT_MESH_PENETRATION

bool ContactConvexMesh(Vector4* a, Vector4* b, const S_SHAPE_INSTANCE& hull, const S_SHAPE_INSTANCE& mesh, Vector4* n) {
    return ContactShapeMeshOf(a, b, hull, mesh, n);
}
bool ContactMeshConvex(Vector4* b, Vector4* a, const S_SHAPE_INSTANCE& mesh, const S_SHAPE_INSTANCE& hull, Vector4* n) {
    return ContactMeshShapeOf(b, a, mesh, hull, n);
}

// The routine parameters are not named Contact or Overlap: those would also replace
// the first word of the entries' own names.
#define OVT_MESH_ENTRIES(Kind, Record, ClosestRoutine, ManifoldRoutine, ContactRoutine, OverlapRoutine)            \
    bool ClosestPoints##Kind##MeshEntry(Vector4* a, Vector4* b, const Record& s, const S_SHAPE_INSTANCE& mesh) {    \
        return ClosestRoutine(a, b, s, mesh);                                                                      \
    }                                                                                                              \
    int ContactManifold##Kind##MeshEntry(S_CONTACT_MANIFOLD* m, const Record& s, const S_SHAPE_INSTANCE& mesh) {    \
        return ManifoldRoutine(m, s, mesh);                                                                        \
    }                                                                                                              \
    bool Contact##Kind##MeshEntry(Vector4* a, Vector4* b, const Record& s, const S_SHAPE_INSTANCE& mesh, Vector4* n) { \
        return ContactRoutine(a, b, s, mesh, n);                                                                   \
    }                                                                                                              \
    bool Overlap##Kind##MeshEntry(const Record& s, const S_SHAPE_INSTANCE& mesh) { return OverlapRoutine(s, mesh); }
// The primitive kinds share overloaded routine names and the record type picks the right one. The
// hull's entries name their own routines.
#define OVT_SHAPE_MESH_ENTRIES(Kind, Record) \
    OVT_MESH_ENTRIES(Kind, Record, ClosestPointsShapeMesh, ContactManifoldShapeMesh, ContactShapeMesh, OverlapShapeMesh)
OVT_SHAPE_MESH_ENTRIES(OrientedBox, S_ORIENTED_BOX)
OVT_SHAPE_MESH_ENTRIES(Capsule, S_CAPSULE)
OVT_SHAPE_MESH_ENTRIES(Cylinder, S_CYLINDER)
OVT_SHAPE_MESH_ENTRIES(Sphere, S_SPHERE)
OVT_SHAPE_MESH_ENTRIES(Triangle, S_TRIANGLE)
OVT_MESH_ENTRIES(Convex, S_SHAPE_INSTANCE, ClosestPointsConvexMesh, ContactManifoldConvexMesh, ContactConvexMesh,
                 OverlapConvexMesh)
#undef OVT_SHAPE_MESH_ENTRIES
#undef OVT_MESH_ENTRIES

}  // namespace fzgl
