/*
 * Routes two tagged shapes to the collision function typed for exactly that ordered pair of kinds.
 * Key packs both kinds into one integer, RunPair switches on it and passes three function pointers
 * to Run, which pulls the concrete records out of the shapes and calls the one the operation asks
 * for. RunContactWithFeatures switches on the same key but calls its functions directly, while
 * FeatureVertexCount switches on a single kind. In the two pair functions the return value says
 * whether an entry exists; the geometric yes or no goes to the caller's output.
 */
#include "tools/collision/PairDispatch.h"

#include "engine/collision/BoxBox.h"
#include "engine/collision/BoxTriangle.h"
#include "engine/collision/ConvexPairQueries.h"
#include "engine/collision/PairQueries.h"
#include "engine/collision/SphereQueries.h"
#include "engine/collision/TrianglePairs.h"

namespace collisiontest {

namespace {

// Shape records by kind.
const S_AABB& R(const AnyShape& s, S_AABB*) { return s.aabb; }
// The second parameter is a tag: overload resolution goes by its pointer type and its value is
// never read, so Run can pass null. s.kind is not checked, so asking for the wrong type yields the
// wrong record without an error.
const S_ORIENTED_BOX& R(const AnyShape& s, S_ORIENTED_BOX*) { return s.box; }
const S_CAPSULE& R(const AnyShape& s, S_CAPSULE*) { return s.capsule; }
const S_CYLINDER& R(const AnyShape& s, S_CYLINDER*) { return s.cylinder; }
const S_SEGMENT& R(const AnyShape& s, S_SEGMENT*) { return s.segment; }
const S_TRIANGLE& R(const AnyShape& s, S_TRIANGLE*) { return s.triangle; }
const S_SPHERE& R(const AnyShape& s, S_SPHERE*) { return s.sphere; }

// The three queries of one ordered pair, with the A shape first in each. RunPair fills the members
// by position; their signatures all differ, so a function put in the wrong slot does not compile.
template <typename A, typename B>
struct Cells {
    bool (*overlap)(const A&, const B&);
    bool (*closest)(Vector4*, Vector4*, const A&, const B&);
    bool (*penetration)(Vector4*, Vector4*, const A&, const B&, Vector4*);
};

// A and B must be the record types of a.kind and b.kind. Nothing here checks that, so the case
// label and the template arguments in RunPair have to agree.
template <typename A, typename B>
bool Run(const Cells<A, B>& cells, PairOp op, const AnyShape& a, const AnyShape& b, PairResult* out) {
    const A& ra = R(a, static_cast<A*>(nullptr));
    const B& rb = R(b, static_cast<B*>(nullptr));
    switch (op) {
        case PairOp::Overlap:
            // A null entry means the pair lacks this query. Returning before the call leaves out
            // untouched and keeps "no such query" apart from an answer of false. The entries in
            // RunPair fill all three slots, so this serves a pair added with only some of them.
            if (cells.overlap == nullptr) return false;
            out->answer = cells.overlap(ra, rb);
            return true;
        case PairOp::ClosestPoints:
            if (cells.closest == nullptr) return false;
            // out->normal is not passed on here and keeps what the caller's record held, so a
            // reused PairResult can still carry the normal of an earlier penetration query.
            out->answer = cells.closest(&out->pA, &out->pB, ra, rb);
            return true;
        case PairOp::Penetration:
            if (cells.penetration == nullptr) return false;
            out->answer = cells.penetration(&out->pA, &out->pB, ra, rb, &out->normal);
            return true;
    }
    return false;
}

// Gives each ordered pair its own number while kind values stay below 16: kinds 2 and 3 give 2 *
// 16 + 3 = 35, the swapped pair 3 * 16 + 2 = 50. A kind of 16 would collide, as (0, 16) and (1, 0)
// both give 16. It is constexpr so that it can form case labels, where a pair listed twice fails
// to compile.
constexpr int Key(Prim a, Prim b) { return static_cast<int>(a) * 16 + static_cast<int>(b); }

}  // namespace

// Order counts: out->pA belongs to a and out->pB to b, and a swapped pair of different kinds has
// its own case. All 49 ordered pairs of the seven kinds used here are listed, so the default is
// left for a kind value outside them. out must not be null, because Run writes through it
// unchecked.
bool RunPair(PairOp op, const AnyShape& a, const AnyShape& b, PairResult* out) {
    using namespace fzgl;
    switch (Key(a.kind, b.kind)) {
        case Key(Prim::Aabb, Prim::Capsule):
            // The braces build the Cells argument in place, in the order overlap, closest points,
            // penetration. The template arguments repeat the case label, first kind first, and
            // must be changed together with it.
            return Run<S_AABB, S_CAPSULE>({OverlapAabbCapsule, ClosestPointsAabbCapsule, PenetrationAabbCapsule}, op, a, b, out);
        case Key(Prim::Aabb, Prim::Cylinder):
            return Run<S_AABB, S_CYLINDER>({OverlapAabbCylinder, ClosestPointsAabbCylinder, PenetrationAabbCylinder}, op, a, b, out);
        case Key(Prim::Aabb, Prim::Segment):
            return Run<S_AABB, S_SEGMENT>({OverlapAabbSegment, ClosestPointsAabbSegment, PenetrationAabbSegment}, op, a, b, out);
        case Key(Prim::Box, Prim::Capsule):
            return Run<S_ORIENTED_BOX, S_CAPSULE>(
                {OverlapOrientedBoxCapsule, ClosestPointsOrientedBoxCapsule, PenetrationOrientedBoxCapsule}, op, a, b, out);
        case Key(Prim::Box, Prim::Cylinder):
            return Run<S_ORIENTED_BOX, S_CYLINDER>(
                {OverlapOrientedBoxCylinder, ClosestPointsOrientedBoxCylinder, PenetrationOrientedBoxCylinder}, op, a, b, out);
        case Key(Prim::Box, Prim::Segment):
            return Run<S_ORIENTED_BOX, S_SEGMENT>(
                {OverlapOrientedBoxSegment, ClosestPointsOrientedBoxSegment, PenetrationOrientedBoxSegment}, op, a, b, out);
        case Key(Prim::Capsule, Prim::Capsule):
            return Run<S_CAPSULE, S_CAPSULE>({OverlapCapsuleCapsule, ClosestPointsCapsuleCapsule, PenetrationCapsuleCapsule}, op, a, b, out);
        case Key(Prim::Capsule, Prim::Aabb):
            return Run<S_CAPSULE, S_AABB>({OverlapCapsuleAabb, ClosestPointsCapsuleAabb, PenetrationCapsuleAabb}, op, a, b, out);
        case Key(Prim::Capsule, Prim::Box):
            return Run<S_CAPSULE, S_ORIENTED_BOX>(
                {OverlapCapsuleOrientedBox, ClosestPointsCapsuleOrientedBox, PenetrationCapsuleOrientedBox}, op, a, b, out);
        case Key(Prim::Capsule, Prim::Segment):
            return Run<S_CAPSULE, S_SEGMENT>({OverlapCapsuleSegment, ClosestPointsCapsuleSegment, PenetrationCapsuleSegment}, op, a, b, out);
        case Key(Prim::Capsule, Prim::Triangle):
            return Run<S_CAPSULE, S_TRIANGLE>({OverlapCapsuleTriangle, ClosestPointsCapsuleTriangle, PenetrationCapsuleTriangle}, op, a, b, out);
        case Key(Prim::Cylinder, Prim::Aabb):
            return Run<S_CYLINDER, S_AABB>({OverlapCylinderAabb, ClosestPointsCylinderAabb, PenetrationCylinderAabb}, op, a, b, out);
        case Key(Prim::Cylinder, Prim::Box):
            return Run<S_CYLINDER, S_ORIENTED_BOX>(
                {OverlapCylinderOrientedBox, ClosestPointsCylinderOrientedBox, PenetrationCylinderOrientedBox}, op, a, b, out);
        case Key(Prim::Segment, Prim::Segment):
            return Run<S_SEGMENT, S_SEGMENT>({OverlapSegmentSegment, ClosestPointsSegmentSegment, PenetrationSegmentSegment}, op, a, b, out);
        case Key(Prim::Segment, Prim::Aabb):
            return Run<S_SEGMENT, S_AABB>({OverlapSegmentAabb, ClosestPointsSegmentAabb, PenetrationSegmentAabb}, op, a, b, out);
        case Key(Prim::Segment, Prim::Box):
            return Run<S_SEGMENT, S_ORIENTED_BOX>(
                {OverlapSegmentOrientedBox, ClosestPointsSegmentOrientedBox, PenetrationSegmentOrientedBox}, op, a, b, out);
        case Key(Prim::Segment, Prim::Capsule):
            return Run<S_SEGMENT, S_CAPSULE>({OverlapSegmentCapsule, ClosestPointsSegmentCapsule, PenetrationSegmentCapsule}, op, a, b, out);
        case Key(Prim::Segment, Prim::Triangle):
            return Run<S_SEGMENT, S_TRIANGLE>({OverlapSegmentTriangle, ClosestPointsSegmentTriangle, PenetrationSegmentTriangle}, op, a, b, out);
        case Key(Prim::Triangle, Prim::Segment):
            return Run<S_TRIANGLE, S_SEGMENT>({OverlapTriangleSegment, ClosestPointsTriangleSegment, PenetrationTriangleSegment}, op, a, b, out);
        case Key(Prim::Triangle, Prim::Capsule):
            return Run<S_TRIANGLE, S_CAPSULE>({OverlapTriangleCapsule, ClosestPointsTriangleCapsule, PenetrationTriangleCapsule}, op, a, b, out);
        // Shape against sphere (its contact is the penetration query of these pairs).
#define OVT_SPHERE_CELLS(KindWord, Kind, Record)                                                                  \
    case Key(Prim::Kind, Prim::Sphere):                                                                           \
        return Run<Record, S_SPHERE>({Overlap##KindWord##Sphere, ClosestPoints##KindWord##Sphere,                  \
                                      Contact##KindWord##Sphere},                                                  \
                                     op, a, b, out);                                                               \
    case Key(Prim::Sphere, Prim::Kind):                                                                           \
        return Run<S_SPHERE, Record>({OverlapSphere##KindWord, ClosestPointsSphere##KindWord,                      \
                                      ContactSphere##KindWord},                                                    \
                                     op, a, b, out);
        // Each use expands to two cases, shape against sphere and sphere against shape, so these
        // six lines stand for twelve keys. The first argument is pasted into function names, the
        // second into the Prim enumerator. They differ for the oriented box:
        // OverlapOrientedBoxSphere goes with Prim::Box.
        OVT_SPHERE_CELLS(Aabb, Aabb, S_AABB)
        OVT_SPHERE_CELLS(OrientedBox, Box, S_ORIENTED_BOX)
        OVT_SPHERE_CELLS(Capsule, Capsule, S_CAPSULE)
        OVT_SPHERE_CELLS(Cylinder, Cylinder, S_CYLINDER)
        OVT_SPHERE_CELLS(Segment, Segment, S_SEGMENT)
        OVT_SPHERE_CELLS(Triangle, Triangle, S_TRIANGLE)
#undef OVT_SPHERE_CELLS
        // Box pairs.
        case Key(Prim::Box, Prim::Box):
            return Run<S_ORIENTED_BOX, S_ORIENTED_BOX>({BoxesOverlap, BoxBoxClosestPoints, BoxBoxPenetration}, op, a, b, out);
        case Key(Prim::Aabb, Prim::Aabb):
            return Run<S_AABB, S_AABB>({AabbOverlap, AabbAabbClosestPointsIfApart, AabbAabbContactIfOverlapping}, op, a, b, out);
        case Key(Prim::Box, Prim::Aabb):
            return Run<S_ORIENTED_BOX, S_AABB>({OrientedBoxOverlapsAabb, OrientedBoxAabbClosestPoints, OrientedBoxAabbPenetration},
                                               op, a, b, out);
        case Key(Prim::Aabb, Prim::Box):
            // The first two entries adapt functions that take the oriented box first. The lambdas
            // must stay without captures, since only then do they convert to the plain function
            // pointers that Cells holds.
            return Run<S_AABB, S_ORIENTED_BOX>(
                {[](const S_AABB& x, const S_ORIENTED_BOX& y) { return OrientedBoxOverlapsAabb(y, x); },
                 [](Vector4* pA, Vector4* pB, const S_AABB& x, const S_ORIENTED_BOX& y) {
                     // Swapping the shapes means swapping the outputs too. The oriented box is b
                     // here, so its point, the callee's first output, has to land in pB. Left
                     // unswapped, out->pA would receive a point of b.
                     return OrientedBoxAabbClosestPoints(pB, pA, y, x);
                 },
                 AabbOrientedBoxPenetration},
                op, a, b, out);
        case Key(Prim::Box, Prim::Triangle):
            // For a triangle against a box, an AABB or another triangle the penetration slot holds
            // a Contact function, as in the sphere pairs. Triangle against capsule, segment or
            // cylinder uses a Penetration function.
            return Run<S_ORIENTED_BOX, S_TRIANGLE>({OverlapBoxTriangle, ClosestPointsBoxTriangle, ContactBoxTriangle}, op, a, b, out);
        case Key(Prim::Triangle, Prim::Box):
            return Run<S_TRIANGLE, S_ORIENTED_BOX>({OverlapTriangleBox, ClosestPointsTriangleBox, ContactTriangleBox}, op, a, b, out);
        case Key(Prim::Aabb, Prim::Triangle):
            return Run<S_AABB, S_TRIANGLE>({OverlapIntervalBoxTriangle, ClosestPointsIntervalBoxTriangle, ContactIntervalBoxTriangle},
                                           op, a, b, out);
        case Key(Prim::Triangle, Prim::Aabb):
            return Run<S_TRIANGLE, S_AABB>({OverlapTriangleIntervalBox, ClosestPointsTriangleIntervalBox, ContactTriangleIntervalBox},
                                           op, a, b, out);
        case Key(Prim::Triangle, Prim::Triangle):
            return Run<S_TRIANGLE, S_TRIANGLE>({OverlapTriangleTriangle, ClosestPointsTriangleTriangle, ContactTriangleTriangle}, op, a, b, out);
        // Portal-solver pairs.
        case Key(Prim::Cylinder, Prim::Cylinder):
            return Run<S_CYLINDER, S_CYLINDER>({OverlapCylinderCylinder, ClosestPointsCylinderCylinder, PenetrationCylinderCylinder}, op, a, b, out);
        case Key(Prim::Cylinder, Prim::Capsule):
            return Run<S_CYLINDER, S_CAPSULE>({OverlapCylinderCapsule, ClosestPointsCylinderCapsule, PenetrationCylinderCapsule}, op, a, b, out);
        case Key(Prim::Capsule, Prim::Cylinder):
            return Run<S_CAPSULE, S_CYLINDER>({OverlapCapsuleCylinder, ClosestPointsCapsuleCylinder, PenetrationCapsuleCylinder}, op, a, b, out);
        case Key(Prim::Cylinder, Prim::Segment):
            return Run<S_CYLINDER, S_SEGMENT>({OverlapCylinderSegment, ClosestPointsCylinderSegment, PenetrationCylinderSegment}, op, a, b, out);
        case Key(Prim::Segment, Prim::Cylinder):
            return Run<S_SEGMENT, S_CYLINDER>({OverlapSegmentCylinder, ClosestPointsSegmentCylinder, PenetrationSegmentCylinder}, op, a, b, out);
        case Key(Prim::Triangle, Prim::Cylinder):
            return Run<S_TRIANGLE, S_CYLINDER>({OverlapTriangleCylinder, ClosestPointsTriangleCylinder, PenetrationTriangleCylinder}, op, a, b, out);
        case Key(Prim::Cylinder, Prim::Triangle):
            return Run<S_CYLINDER, S_TRIANGLE>({OverlapCylinderTriangle, ClosestPointsCylinderTriangle, PenetrationCylinderTriangle}, op, a, b, out);
        // Kept apart from the macro, whose two cases would both produce this key and so a
        // duplicate label.
        case Key(Prim::Sphere, Prim::Sphere):
            return Run<S_SPHERE, S_SPHERE>({OverlapSphereSphere, ClosestPointsSphereSphere, ContactSphereSphere}, op, a, b, out);
        default: return false;
    }
}

}  // namespace collisiontest

#include "engine/collision/ContactCells.h"
#include "engine/collision/ContactFeatures.h"

namespace collisiontest {

// On a false return neither *answer nor *out has been written. Unlike RunPair, the table is
// one-sided: it has 15 pairs, none with an AABB or a segment, and two different kinds appear in a
// single order. Box against sphere is found, sphere against box is not, so the caller has to order
// the shapes.
bool RunContactWithFeatures(const AnyShape& a, const AnyShape& b, fzgl::S_CONTACT* out, bool* answer) {
    using namespace fzgl;
    switch (Key(a.kind, b.kind)) {
        // The types of the two records choose the ContactWithFeatures overload, so the members
        // named here must match the case label. Writing a.sphere under this label would still
        // compile, because sphere against sphere has an overload as well.
        case Key(Prim::Box, Prim::Sphere): *answer = ContactWithFeatures(out, a.box, b.sphere); return true;
        case Key(Prim::Sphere, Prim::Sphere): *answer = ContactWithFeatures(out, a.sphere, b.sphere); return true;
        case Key(Prim::Capsule, Prim::Sphere): *answer = ContactWithFeatures(out, a.capsule, b.sphere); return true;
        case Key(Prim::Cylinder, Prim::Sphere): *answer = ContactWithFeatures(out, a.cylinder, b.sphere); return true;
        case Key(Prim::Capsule, Prim::Triangle): *answer = ContactWithFeatures(out, a.capsule, b.triangle); return true;
        case Key(Prim::Cylinder, Prim::Triangle): *answer = ContactWithFeatures(out, a.cylinder, b.triangle); return true;
        case Key(Prim::Sphere, Prim::Triangle): *answer = ContactWithFeatures(out, a.sphere, b.triangle); return true;
        case Key(Prim::Triangle, Prim::Triangle): *answer = ContactWithFeatures(out, a.triangle, b.triangle); return true;
        case Key(Prim::Box, Prim::Triangle): *answer = ContactWithFeatures(out, a.box, b.triangle); return true;
        case Key(Prim::Box, Prim::Capsule): *answer = ContactOrientedBoxCapsule(out, a.box, b.capsule); return true;
        case Key(Prim::Box, Prim::Cylinder): *answer = ContactOrientedBoxCylinder(out, a.box, b.cylinder); return true;
        case Key(Prim::Capsule, Prim::Capsule): *answer = ContactCapsuleCapsule(out, a.capsule, b.capsule); return true;
        case Key(Prim::Cylinder, Prim::Cylinder): *answer = ContactCylinderCylinder(out, a.cylinder, b.cylinder); return true;
        case Key(Prim::Cylinder, Prim::Capsule): *answer = ContactCylinderCapsule(out, a.cylinder, b.capsule); return true;
        case Key(Prim::Box, Prim::Box): *answer = BoxBoxContact(out, a.box, b.box); return true;
        default: return false;
    }
}

// Asks the library for the feature's geometry and keeps only the count it returns; everything else
// it writes goes to locals that are dropped.
int FeatureVertexCount(const AnyShape& s, uint64_t feature) {
    using namespace fzgl;
    // The arrays give each call room for four vertices and four ids. A kind whose features can
    // have more would need both enlarged together.
    Vector4 v[4], n;
    uint16_t ids[4];
    float r;
    switch (s.kind) {
        case Prim::Box: return GetFeatureGeometry(v, ids, &n, &r, s.box, feature);
        case Prim::Sphere: return GetFeatureGeometry(v, ids, &n, &r, s.sphere, feature);
        case Prim::Capsule: return GetFeatureGeometry(v, ids, &n, &r, s.capsule, feature);
        case Prim::Cylinder: return GetFeatureGeometry(v, ids, &n, &r, s.cylinder, feature);
        case Prim::Triangle: return GetFeatureGeometry(v, ids, &n, &r, s.triangle, feature);
        // An AABB or a segment ends here whatever the feature word is, so 0 can mean an
        // unsupported kind as well as an unknown word.
        default: return 0;
    }
}

}  // namespace collisiontest
