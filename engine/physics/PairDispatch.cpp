/*
 * Maps two shapes of arbitrary kinds to the routine written for that pair, and one shape to its
 * plane or feature routine. A pair query orders the shapes by kind, finds the index of the pair's
 * key and calls through the row with that index; answers that depend on the order are then turned
 * back to the caller's order. The tables hold untyped entry points, so small template wrappers
 * cast each record back to the type its routine expects. The key table and the row table run in
 * parallel and must change together. The tables are constant, and no state is kept between calls.
 */
#include "engine/physics/PairDispatch.h"

#include "engine/collision/BoxBox.h"
#include "engine/collision/BoxTriangle.h"
#include "engine/collision/ContactCells.h"
#include "engine/collision/ContactFeatures.h"
#include "engine/collision/ConvexContacts.h"
#include "engine/collision/ConvexPairQueries.h"
#include "engine/collision/HeightFieldShapeQueries.h"
#include "engine/collision/HullSupport.h"
#include "engine/collision/InstanceFeatureGeometry.h"
#include "engine/collision/MeshContactQueries.h"
#include "engine/collision/PairQueries.h"
#include "engine/collision/PlaneQueries.h"
#include "engine/collision/SphereQueries.h"
#include "engine/collision/TrianglePairs.h"
#include "engine/physics/CollisionShape.h"

namespace fzgl {

namespace {

using PairContactEntry = bool (*)(Vector4*, Vector4*, const void*, const void*, Vector4*);
using PairManifoldEntry = int (*)(S_CONTACT_MANIFOLD*, const void*, const void*);
using PairClosestEntry = bool (*)(Vector4*, Vector4*, const void*, const void*);
using PairOverlapEntry = bool (*)(const void*, const void*);

// Gives a typed routine the untyped signature of the table. F is a template argument, so its
// parameter types also pick the right overload when several routines share a name. The casts are
// unchecked: A and B must be the record types of the row's two kinds, and the compiler can't
// notice a row that names the wrong ones.
template <typename A, typename B, bool (*F)(Vector4*, Vector4*, const A&, const B&, Vector4*)>
bool PairContact(Vector4* pA, Vector4* pB, const void* a, const void* b, Vector4* n) {
    return F(pA, pB, *static_cast<const A*>(a), *static_cast<const B*>(b), n);
}
template <typename A, typename B, bool (*F)(Vector4*, Vector4*, const A&, const B&)>
bool PairClosest(Vector4* pA, Vector4* pB, const void* a, const void* b) {
    return F(pA, pB, *static_cast<const A*>(a), *static_cast<const B*>(b));
}
template <typename A, typename B, bool (*F)(const A&, const B&)>
bool PairOverlap(const void* a, const void* b) {
    return F(*static_cast<const A*>(a), *static_cast<const B*>(b));
}
// Manifold routines writing the whole manifold and answering the count.
template <typename A, typename B, int (*F)(S_CONTACT_MANIFOLD*, const A&, const B&)>
int PairManifold(S_CONTACT_MANIFOLD* m, const void* a, const void* b) {
    return F(m, *static_cast<const A*>(a), *static_cast<const B*>(b));
}
// One contact with features.
template <typename A, typename B, bool (*F)(S_CONTACT*, const A&, const B&)>
int PairSingleContact(S_CONTACT_MANIFOLD* m, const void* a, const void* b) {
    // Only the contact slot is handed to the routine, so its yes or no becomes the count here;
    // ContactManifoldObjects stores count and hit afterwards.
    return F(&m->contacts[0], *static_cast<const A*>(a), *static_cast<const B*>(b)) ? 1 : 0;
}
// One contact of a routine that takes the higher kind first.
template <typename A, typename B, bool (*F)(S_CONTACT*, const B&, const A&)>
int PairSingleContactReversed(S_CONTACT_MANIFOLD* m, const void* a, const void* b) {
    // F wants the second record first, so it writes the contact with the sides exchanged. The
    // row's order is first record, then second, and the contact must be put back into it here.
    // Otherwise the flip that ContactManifoldObjects makes for a swapped caller would start from
    // the wrong order.
    if (!F(&m->contacts[0], *static_cast<const B*>(b), *static_cast<const A*>(a))) return 0;
    // Done only after a hit, since a miss returns before it with a count of 0.
    SwapContactSides(&m->contacts[0]);
    return 1;
}
// Heightfield manifolds read the heightfield object of the placement.
template <typename A, int (*F)(S_CONTACT_MANIFOLD*, const A&, const CHeightField&)>
int PairHeightfieldManifold(S_CONTACT_MANIFOLD* m, const void* a, const void* b) {
    // The routine takes the heightfield itself and not its placement, so the pointer in the
    // placement must be set before a manifold is asked for.
    return F(m, *static_cast<const A*>(a), *static_cast<const S_HEIGHTFIELD_PLACEMENT*>(b)->heightField);
}

// The four operations for one unordered pair of kinds. The entries take the record of the lower
// kind first. meshPair is copied into the manifold and is 1 in the rows whose second shape is a
// mesh or a heightfield, 0 in the others.
struct PairRow {
    PairContactEntry contact;
    PairManifoldEntry manifold;
    PairClosestEntry closest;
    PairOverlapEntry overlap;
    uint8_t meshPair;
};

using Box = S_ORIENTED_BOX;
using Sph = S_SPHERE;
using Cyl = S_CYLINDER;
using Cap = S_CAPSULE;
using Tri = S_TRIANGLE;
using Ins = S_SHAPE_INSTANCE;
using Hfp = S_HEIGHTFIELD_PLACEMENT;
// The heightfield routines see placed hulls and meshes through their own wrappers,
// which hold the instance record as their only member.
using HullW = S_CONVEX_MESH;
using MeshW = S_TRIANGLE_MESH;
// Rows 32 and 33 read a plain instance record through these wrapper types. Equal sizes mean that
// the cast reads nothing beyond the record; a member added to either wrapper would break that, and
// this check stops the build.
static_assert(sizeof(HullW) == sizeof(Ins) && sizeof(MeshW) == sizeof(Ins));

// Kind is pasted into the routine names and Record is the type of the first shape: (Sphere, Sph)
// names ContactSphereMeshEntry, ContactManifoldSphereMeshEntry and so on. A new kind therefore
// needs four functions with exactly these names.
#define OVT_MESH_ROW(Kind, Record)                                                                          \
    PairRow {                                                                                              \
        PairContact<Record, Ins, Contact##Kind##MeshEntry>, PairManifold<Record, Ins, ContactManifold##Kind##MeshEntry>, \
            PairClosest<Record, Ins, ClosestPoints##Kind##MeshEntry>, PairOverlap<Record, Ins, Overlap##Kind##MeshEntry>, 1 \
    }
// The routine names are the same for each first shape, so Record alone selects the version. The
// manifold goes through its own wrapper because that routine wants the heightfield object, while
// the other three take the placement.
#define OVT_HEIGHTFIELD_ROW(Record)                                                                               \
    PairRow {                                                                                                    \
        PairContact<Record, Hfp, ContactShapeHeightfield>, PairHeightfieldManifold<Record, ContactManifoldShapeHeightfield>, \
            PairClosest<Record, Hfp, ClosestPointsShapeHeightfield>, PairOverlap<Record, Hfp, OverlapShapeHeightfield>, 1 \
    }
// For first shapes served by the shared convex routines. The sphere-hull row is written out
// instead, because it has its own contact, closest and overlap routines and shares just the
// manifold one.
#define OVT_HULL_ROW(Record)                                                                                           \
    PairRow {                                                                                                         \
        PairContact<Record, Ins, ContactShapeConvex>, PairManifold<Record, Ins, ContactManifoldShapeConvexEntry>,      \
            PairClosest<Record, Ins, ClosestPointsShapeConvex>, PairOverlap<Record, Ins, OverlapShapeConvex>, 0        \
    }

// Row i must serve the pair of key i in kShapePairKeys; nothing checks this at build time. A row
// inserted or moved here without the same change there sends records to a routine for other types.
// Rows missing at the end would be filled with null entries without an error.
const PairRow kPairRows[kShapePairKeyCount] = {
    // 0 box-box
    {PairContact<Box, Box, BoxBoxPenetration>, PairSingleContact<Box, Box, BoxBoxContact>,
     PairClosest<Box, Box, BoxBoxClosestPoints>, PairOverlap<Box, Box, BoxesOverlap>, 0},
    // 1 box-sphere
    {PairContact<Box, Sph, ContactOrientedBoxSphere>, PairSingleContact<Box, Sph, ContactWithFeatures>,
     PairClosest<Box, Sph, ClosestPointsOrientedBoxSphere>, PairOverlap<Box, Sph, OverlapOrientedBoxSphere>, 0},
    // 2 box-cylinder
    {PairContact<Box, Cyl, ContactOrientedBoxCylinder>, PairSingleContact<Box, Cyl, ContactOrientedBoxCylinderEntry>,
     PairClosest<Box, Cyl, ClosestPointsOrientedBoxCylinder>, PairOverlap<Box, Cyl, OverlapOrientedBoxCylinder>, 0},
    // 3 box-capsule
    {PairContact<Box, Cap, ContactOrientedBoxCapsule>, PairSingleContact<Box, Cap, ContactOrientedBoxCapsuleEntry>,
     PairClosest<Box, Cap, ClosestPointsOrientedBoxCapsule>, PairOverlap<Box, Cap, OverlapOrientedBoxCapsule>, 0},
    // 4 box-triangle
    {PairContact<Box, Tri, ContactBoxTriangle>, PairSingleContact<Box, Tri, ContactWithFeatures>,
     PairClosest<Box, Tri, ClosestPointsBoxTriangle>, PairOverlap<Box, Tri, OverlapBoxTriangle>, 0},
    OVT_HULL_ROW(Box),                  // 5 box-hull
    OVT_MESH_ROW(OrientedBox, Box),     // 6 box-mesh
    OVT_HEIGHTFIELD_ROW(Box),           // 7 box-heightfield
    // 8 sphere-sphere
    {PairContact<Sph, Sph, ContactSphereSphere>, PairSingleContact<Sph, Sph, ContactWithFeatures>,
     PairClosest<Sph, Sph, ClosestPointsSphereSphere>, PairOverlap<Sph, Sph, OverlapSphereSphere>, 0},
    // 9 sphere-cylinder
    {PairContact<Sph, Cyl, ContactSphereCylinder>, PairSingleContactReversed<Sph, Cyl, ContactWithFeatures>,
     PairClosest<Sph, Cyl, ClosestPointsSphereCylinder>, PairOverlap<Sph, Cyl, OverlapSphereCylinder>, 0},
    // 10 sphere-capsule
    {PairContact<Sph, Cap, ContactSphereCapsule>, PairSingleContactReversed<Sph, Cap, ContactWithFeatures>,
     PairClosest<Sph, Cap, ClosestPointsSphereCapsule>, PairOverlap<Sph, Cap, OverlapSphereCapsule>, 0},
    // 11 sphere-triangle
    {PairContact<Sph, Tri, ContactSphereTriangle>, PairSingleContact<Sph, Tri, ContactWithFeatures>,
     PairClosest<Sph, Tri, ClosestPointsSphereTriangle>, PairOverlap<Sph, Tri, OverlapSphereTriangle>, 0},
    // 12 sphere-hull
    {PairContact<Sph, Ins, ContactSphereConvex>, PairManifold<Sph, Ins, ContactManifoldShapeConvexEntry>,
     PairClosest<Sph, Ins, ClosestPointsSphereConvex>, PairOverlap<Sph, Ins, OverlapSphereConvex>, 0},
    OVT_MESH_ROW(Sphere, Sph),          // 13 sphere-mesh
    OVT_HEIGHTFIELD_ROW(Sph),           // 14 sphere-heightfield
    // 15 cylinder-cylinder
    {PairContact<Cyl, Cyl, ContactCylinderCylinder>, PairSingleContact<Cyl, Cyl, ContactCylinderCylinderEntry>,
     PairClosest<Cyl, Cyl, ClosestPointsCylinderCylinder>, PairOverlap<Cyl, Cyl, OverlapCylinderCylinder>, 0},
    // 16 cylinder-capsule
    {PairContact<Cyl, Cap, ContactCylinderCapsule>, PairSingleContact<Cyl, Cap, ContactCylinderCapsuleEntry>,
     PairClosest<Cyl, Cap, ClosestPointsCylinderCapsule>, PairOverlap<Cyl, Cap, OverlapCylinderCapsule>, 0},
    // 17 cylinder-triangle
    {PairContact<Cyl, Tri, ContactCylinderTriangle>, PairSingleContact<Cyl, Tri, ContactWithFeatures>,
     PairClosest<Cyl, Tri, ClosestPointsCylinderTriangle>, PairOverlap<Cyl, Tri, OverlapCylinderTriangle>, 0},
    OVT_HULL_ROW(Cyl),                  // 18 cylinder-hull
    OVT_MESH_ROW(Cylinder, Cyl),        // 19 cylinder-mesh
    OVT_HEIGHTFIELD_ROW(Cyl),           // 20 cylinder-heightfield
    // 21 capsule-capsule
    {PairContact<Cap, Cap, ContactCapsuleCapsule>, PairSingleContact<Cap, Cap, ContactCapsuleCapsuleEntry>,
     PairClosest<Cap, Cap, ClosestPointsCapsuleCapsule>, PairOverlap<Cap, Cap, OverlapCapsuleCapsule>, 0},
    // 22 capsule-triangle
    {PairContact<Cap, Tri, ContactCapsuleTriangle>, PairSingleContact<Cap, Tri, ContactWithFeatures>,
     PairClosest<Cap, Tri, ClosestPointsCapsuleTriangle>, PairOverlap<Cap, Tri, OverlapCapsuleTriangle>, 0},
    OVT_HULL_ROW(Cap),                  // 23 capsule-hull
    OVT_MESH_ROW(Capsule, Cap),         // 24 capsule-mesh
    OVT_HEIGHTFIELD_ROW(Cap),           // 25 capsule-heightfield
    // 26 triangle-triangle
    {PairContact<Tri, Tri, ContactTriangleTriangle>, PairSingleContact<Tri, Tri, ContactWithFeatures>,
     PairClosest<Tri, Tri, ClosestPointsTriangleTriangle>, PairOverlap<Tri, Tri, OverlapTriangleTriangle>, 0},
    OVT_HULL_ROW(Tri),                  // 27 triangle-hull
    OVT_MESH_ROW(Triangle, Tri),        // 28 triangle-mesh
    OVT_HEIGHTFIELD_ROW(Tri),           // 29 triangle-heightfield
    OVT_HULL_ROW(Ins),                  // 30 hull-hull
    OVT_MESH_ROW(Convex, Ins),          // 31 hull-mesh
    OVT_HEIGHTFIELD_ROW(HullW),         // 32 hull-heightfield
    OVT_HEIGHTFIELD_ROW(MeshW),         // 33 mesh-heightfield
};

#undef OVT_MESH_ROW
#undef OVT_HEIGHTFIELD_ROW
#undef OVT_HULL_ROW

// The record's address without its type; the wrapper in the chosen row supplies the type again.
const void* PairRecordOf(const CCollisionShape* s) { return &s->GetRecord<unsigned char>(); }

// Turns the direction round and leaves w as it was.
void PairNegate(Vector4* n) {
    n->x = -n->x;
    n->y = -n->y;
    n->z = -n->z;
}

// The rows' lookup shared by the four operations: the lower kind first.
struct PairLookup {
    // Negative when the pair has no key; it must be tested before it is used as a row index.
    int32_t index;
    uint8_t swapped;
    const void* first;
    const void* second;
};

// first and second follow the swapped flag, so they match the record types of the row. They are
// filled in for a pair without a key too, but no row may be called with them then. Two shapes of
// the same kind keep the caller's order.
PairLookup LookUpPair(const CCollisionShape* a, const CCollisionShape* b) {
    PairLookup l;
    l.index = FindShapePairIndex(&l.swapped, a, b);
    l.first = PairRecordOf(l.swapped ? b : a);
    l.second = PairRecordOf(l.swapped ? a : b);
    return l;
}

}  // namespace

// Sorted by lower kind, then by higher kind. For example, 0x50001 is kind 1 with kind 5, at index
// 12, which is the sphere-hull row.
const uint32_t kShapePairKeys[kShapePairKeyCount] = {
    0x00000, 0x10000, 0x20000, 0x30000, 0x40000, 0x50000, 0x60000, 0x70000, 0x10001, 0x20001, 0x30001, 0x40001,
    0x50001, 0x60001, 0x70001, 0x20002, 0x30002, 0x40002, 0x50002, 0x60002, 0x70002, 0x30003, 0x40003, 0x50003,
    0x60003, 0x70003, 0x40004, 0x50004, 0x60004, 0x70004, 0x50005, 0x60005, 0x70005, 0x70006,
};

// Orders the two kinds and looks for their combined key. With A of kind 6 and B of kind 1 the
// kinds are exchanged, swapped becomes 1, the key is 0x60001 and the answer is 13, the sphere-mesh
// row. swapped is written even when the answer is -1.
int32_t FindShapePairIndex(uint8_t* swapped, const CCollisionShape* a, const CCollisionShape* b) {
    uint32_t lo = a->GetKind(), hi = b->GetKind();
    *swapped = 0;
    if (lo > hi) {
        const uint32_t t = lo;
        lo = hi;
        hi = t;
        *swapped = 1;
    }
    // The lower kind goes into the low half, so both orders of a pair give the same key.
    const uint32_t key = (hi << 16) | lo;
    // The keys are unique: a scan without an early exit finds the same index, and the
    // compiler turns it into a few vector compares.
    int32_t index = -1;
    for (uint32_t i = 0; i < kShapePairKeyCount; ++i) index = kShapePairKeys[i] == key ? int32_t(i) : index;
    return index;
}

// For a swapped pair the output pointers are exchanged in the call, so each point lands with the
// shape it belongs to without a copy afterwards. The normal can't be handled that way, as its sign
// depends on which shape comes first, and so it is negated. A pair without a key leaves the three
// outputs untouched.
bool ContactObjects(Vector4* pointA, Vector4* pointB, const CCollisionShape* a, const CCollisionShape* b,
                    Vector4* normal) {
    const PairLookup l = LookUpPair(a, b);
    if (l.index < 0) return false;
    const PairContactEntry entry = kPairRows[l.index].contact;
    if (!l.swapped) return entry(pointA, pointB, l.first, l.second, normal);
    const bool touching = entry(pointB, pointA, l.first, l.second, normal);
    // normal is tested for null here because it is dereferenced in this function and not just
    // passed on.
    if (normal != nullptr) PairNegate(normal);
    return touching;
}

// Runs the row's manifold routine and fills in the fields that the single-contact wrappers don't
// write. The answer is the number of contacts, also stored in the manifold, in the caller's order
// of the shapes.
int ContactManifoldObjects(S_CONTACT_MANIFOLD* manifold, const CCollisionShape* a, const CCollisionShape* b) {
    const PairLookup l = LookUpPair(a, b);
    if (l.index < 0) {
        // The fields are set in full, so a manifold reused from an earlier query doesn't keep old
        // contacts. The pairs without a key are mesh-mesh and heightfield-heightfield, hence the
        // same mark as the mesh rows.
        manifold->meshPair = 1;
        manifold->count = 0;
        manifold->hit = 0;
        return 0;
    }
    const PairRow& row = kPairRows[l.index];
    manifold->meshPair = row.meshPair;
    const int count = row.manifold(manifold, l.first, l.second);
    // Must be stored before the flip below, which takes its loop limit from the manifold.
    manifold->count = count;
    manifold->hit = count != 0 ? 1 : 0;
    if (l.swapped && count > 0) FlipContactManifold(manifold);
    return count;
}

// Exchanging the output pointers is enough to restore the caller's order, since there is no normal
// to turn. The meaning of the bool is that of the row's routine, passed on unchanged.
bool ClosestPointsObjects(Vector4* pointA, Vector4* pointB, const CCollisionShape* a, const CCollisionShape* b) {
    const PairLookup l = LookUpPair(a, b);
    if (l.index < 0) {
        a->GetCentre(pointA);
        b->GetCentre(pointB);
        return true;
    }
    const PairClosestEntry entry = kPairRows[l.index].closest;
    return l.swapped ? entry(pointB, pointA, l.first, l.second) : entry(pointA, pointB, l.first, l.second);
}

// Overlap does not depend on the order of the shapes, so the swapped flag needs no further
// handling. The index test must stay on the left: it keeps -1 from reaching the table.
bool OverlapObjects(const CCollisionShape* a, const CCollisionShape* b) {
    const PairLookup l = LookUpPair(a, b);
    return l.index >= 0 && kPairRows[l.index].overlap(l.first, l.second);
}

void FlipContactManifold(S_CONTACT_MANIFOLD* manifold) {
    // Stops at four contacts even if count is larger, and does nothing for a count of zero or
    // less.
    for (int32_t i = 0; i < manifold->count && i < 4; ++i) SwapContactSides(&manifold->contacts[i]);
}

namespace {

// The three plane operations of one shape kind. The shape's record comes first and the plane
// second in each, so there is no order to restore as there is for pairs.
struct PlaneRow {
    bool (*closest)(Vector4*, Vector4*, const void*, const S_PLANE&);
    bool (*overlap)(const void*, const S_PLANE&);
    bool (*contact)(Vector4*, Vector4*, const void*, const S_PLANE&, Vector4*);
};

template <typename R, bool (*F)(Vector4*, Vector4*, const R&, const S_PLANE&)>
bool PlaneClosest(Vector4* p, Vector4* q, const void* r, const S_PLANE& plane) {
    return F(p, q, *static_cast<const R*>(r), plane);
}
template <typename R, bool (*F)(const R&, const S_PLANE&)>
bool PlaneOverlap(const void* r, const S_PLANE& plane) {
    return F(*static_cast<const R*>(r), plane);
}
template <typename R, bool (*F)(Vector4*, Vector4*, const R&, const S_PLANE&, Vector4*)>
bool PlaneContact(Vector4* p, Vector4* q, const void* r, const S_PLANE& plane, Vector4* n) {
    return F(p, q, *static_cast<const R*>(r), plane, n);
}

// Builds the routine names from Kind, so (Capsule, Cap) needs ClosestPointsCapsulePlane,
// OverlapCapsulePlane and ContactCapsulePlane.
#define OVT_PLANE_ROW(Kind, Record)                                                                       \
    PlaneRow {                                                                                           \
        PlaneClosest<Record, ClosestPoints##Kind##Plane>, PlaneOverlap<Record, Overlap##Kind##Plane>,     \
            PlaneContact<Record, Contact##Kind##Plane>                                                   \
    }
// Indexed directly by the shape's kind, without a key search, so the rows must stand in the
// numeric order of the kinds: box 0, sphere 1, cylinder 2, capsule 3, triangle 4, hull 5, mesh 6,
// heightfield 7.
const PlaneRow kPlaneRows[kShapeKindCount] = {
    OVT_PLANE_ROW(OrientedBox, Box), OVT_PLANE_ROW(Sphere, Sph),   OVT_PLANE_ROW(Cylinder, Cyl),
    OVT_PLANE_ROW(Capsule, Cap),     OVT_PLANE_ROW(Triangle, Tri), OVT_PLANE_ROW(Convex, Ins),
    OVT_PLANE_ROW(Mesh, Ins),        OVT_PLANE_ROW(Heightfield, Hfp),
};
#undef OVT_PLANE_ROW

// Spreads the query's fields over the separate arguments of the routine: four outputs, then the
// record and the feature to look up. The count comes back as the return value and is stored by
// GetObjectFeatureGeometry.
template <typename R, int (*F)(Vector4*, uint16_t*, Vector4*, float*, const R&, uint64_t)>
int FeatureGeometryOf(S_FEATURE_GEOMETRY_QUERY* q, const void* r) {
    return F(q->vertices, q->vertexIds, &q->normal, &q->radius, *static_cast<const R*>(r), q->feature);
}
using FeatureGeometryEntry = int (*)(S_FEATURE_GEOMETRY_QUERY*, const void*);
// Also indexed by kind. Hulls and meshes share one record type, so overloading can't tell them
// apart and their routines have different names.
const FeatureGeometryEntry kFeatureGeometryRows[kShapeKindCount] = {
    FeatureGeometryOf<Box, GetFeatureGeometry>,         FeatureGeometryOf<Sph, GetFeatureGeometry>,
    FeatureGeometryOf<Cyl, GetFeatureGeometry>,         FeatureGeometryOf<Cap, GetFeatureGeometry>,
    FeatureGeometryOf<Tri, GetFeatureGeometry>,         FeatureGeometryOf<Ins, GetConvexFeatureGeometry>,
    FeatureGeometryOf<Ins, GetMeshFeatureGeometry>,     FeatureGeometryOf<Hfp, GetFeatureGeometry>,
};

}  // namespace

// The kind is used as an index without a range check, here and in the other per-kind queries, so
// the shape must be non-null and of a kind below kShapeKindCount.
bool ClosestPointsObjectPlane(Vector4* pointShape, Vector4* pointPlane, const CCollisionShape* shape,
                              const S_PLANE& plane) {
    return kPlaneRows[shape->GetKind()].closest(pointShape, pointPlane, PairRecordOf(shape), plane);
}

bool OverlapObjectPlane(const CCollisionShape* shape, const S_PLANE& plane) {
    return kPlaneRows[shape->GetKind()].overlap(PairRecordOf(shape), plane);
}

bool ContactObjectPlane(Vector4* pointShape, Vector4* pointPlane, const CCollisionShape* shape, const S_PLANE& plane,
                        Vector4* normal) {
    return kPlaneRows[shape->GetKind()].contact(pointShape, pointPlane, PairRecordOf(shape), plane, normal);
}

// The caller sets shape and feature; the rest of the query is output.
uint64_t GetObjectFeatureGeometry(S_FEATURE_GEOMETRY_QUERY* query) {
    // Cleared before the call so that a kind whose routine leaves the radius alone doesn't report
    // the one from an earlier use of the query.
    query->radius = 0.0f;
    const int count = kFeatureGeometryRows[query->shape->GetKind()](query, PairRecordOf(query->shape));
    // A negative count becomes 0 here. Converted directly, -1 would turn into a huge unsigned
    // count, and a caller looping over the vertices would run far past the four slots.
    query->result = count > 0 ? uint64_t(count) : 0;
    return query->result;
}

}  // namespace fzgl
