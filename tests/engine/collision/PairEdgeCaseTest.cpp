// Fixed cases of the pair routines: exact contacts, tie rules, and degenerate pairs
// that must answer without NaN.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/collision/BoxBox.h"
#include "engine/collision/BoxSegment.h"
#include "engine/collision/PairQueries.h"
#include "engine/collision/PairRecords.h"
#include "engine/collision/SegmentPairs.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/SphereQueries.h"
#include "engine/collision/TrianglePairs.h"
#include "tests/engine/collision/PropertyTestSupport.h"
#include "tools/collision/PairDispatch.h"

namespace collisiontest {
namespace {


S_CAPSULE Capsule(const Vector4& c, const Vector4& axis, float half, float r) {
    S_CAPSULE cap;
    SetCapsule(&cap, c, axis, half, r);
    return cap;
}

TEST(SegmentPairEdges, CrossingCollinearAndBeyondTheEnd) {
    Vector4 pA, pB, n;
    // Crossing exactly: not apart, one point, a normal across both.
    EXPECT_FALSE(ComputeSegmentSegment(S_SEGMENT{{-1, 0, 0, 0}, {1, 0, 0, 0}}, S_SEGMENT{{0, -1, 0, 0}, {0, 1, 0, 0}}, &pA,
                                       &pB, &n));
    ExpectNearV(pA, pB, 0.0f);
    EXPECT_NEAR(std::fabs(n.z), 1.0f, 1e-6f);
    // Collinear and overlapping: a perpendicular of B's direction.
    EXPECT_FALSE(ComputeSegmentSegment(S_SEGMENT{{0, 0, 0, 0}, {2, 0, 0, 0}}, S_SEGMENT{{1, 0, 0, 0}, {3, 0, 0, 0}}, &pA,
                                       &pB, &n));
    EXPECT_NEAR(Dot3V(n, kX), 0.0f, 1e-6f);
    EXPECT_NEAR(Length3(n), 1.0f, 1e-6f);
    // B's nearest point beyond its end: B's end, and A's point recomputed against it.
    EXPECT_TRUE(ComputeSegmentSegment(S_SEGMENT{{5, -1, 0, 0}, {5, 1, 0, 0}}, S_SEGMENT{{0, 0, 1, 0}, {2, 0, 1, 0}}, &pA,
                                      &pB, nullptr));
    ExpectNearV(pB, Vector4{2, 0, 1, 0}, 1e-6f);
    ExpectNearV(pA, Vector4{5, 0, 0, 0}, 1e-6f);
    EXPECT_EQ(pA.w, 1.0f);
}

// Two long segments meeting end to end at a shallow angle (found by fuzzing): they touch
// at the shared end in either order, and a capsule of radius 0 about each agrees.
TEST(SegmentPairEdges, MeetingEndToEndAtAShallowAngleTouchesInBothOrders) {
    const Vector4 shared{37.6476326f, 37.6476326f, 37.6476326f, 0};
    const S_SEGMENT a{{37.6476326f, 37.6873055f, -74.8557968f, 0}, shared};
    const S_SEGMENT b{shared, {37.6476326f, 37.6476326f, 0.149540693f, 0}};
    EXPECT_TRUE(OverlapSegmentSegment(a, b));
    EXPECT_TRUE(OverlapSegmentSegment(b, a));
    S_CAPSULE ca, cb;
    SetCapsuleFromSegment(&ca, a, 0.0f);
    SetCapsuleFromSegment(&cb, b, 0.0f);
    EXPECT_TRUE(OverlapCapsuleCapsule(ca, cb));
    EXPECT_TRUE(OverlapCapsuleCapsule(cb, ca));
}

TEST(SegmentPairEdges, CapsuleContacts) {
    Vector4 pA, pB, n;
    // Coincident core points on parallel axes: the perpendicular of A's axis.
    const S_CAPSULE a = Capsule({0, 0, 0, 0}, kY, 1, 0.5f);
    EXPECT_FALSE(ComputeCapsuleCapsule(a, Capsule({0, 0, 0, 0}, kY, 1, 0.5f), &pA, &pB, &n));
    Vector4 perp;
    GetPerpendicular(&perp, kY);
    ExpectNearV(n, -perp, 1e-6f);
    // Anti-parallel axes with touching cores: still a finite normal across the axis.
    EXPECT_FALSE(ComputeCapsuleCapsule(a, Capsule({0, 0.5f, 0, 0}, -kY, 1, 0.5f), &pA, &pB, &n));
    EXPECT_TRUE(Finite(n) && Finite(pA) && Finite(pB));
    EXPECT_NEAR(Dot3V(n, kY), 0.0f, 1e-6f);
    // Exactly touching (distance = rA + rB) is not apart; a hair further is.
    EXPECT_FALSE(ComputeCapsuleCapsule(a, Capsule({1, 0, 0, 0}, kY, 1, 0.5f), &pA, &pB, nullptr));
    EXPECT_TRUE(ComputeCapsuleCapsule(a, Capsule({1.001f, 0, 0, 0}, kY, 1, 0.5f), &pA, &pB, nullptr));
    ExpectNearV(pA, Vector4{0.5f, -1, 0, 1}, 1e-6f);  // parallel cores pair at their first ends
    ExpectNearV(pB, Vector4{0.501f, -1, 0, 1}, 1e-6f);
    // A segment crossing the core: never apart, whatever the radius; parallel cores
    // that touch get a normal across A's axis.
    EXPECT_FALSE(ComputeCapsuleSegment(Capsule({0, 0, 0, 0}, kY, 1, 1e-6f), S_SEGMENT{{-1, 0, 0, 0}, {1, 0, 0, 0}}, &pA, &pB,
                                       &n));
    EXPECT_FALSE(ComputeCapsuleSegment(a, S_SEGMENT{{0, -0.5f, 0, 0}, {0, 3, 0, 0}}, &pA, &pB, &n));
    EXPECT_TRUE(Finite(n));
    EXPECT_NEAR(Dot3V(n, kY), 0.0f, 1e-6f);
}

// Found by fuzzing: cores exactly the sum of the radii apart. The two orders once
// disagreed on the overlap by the rounding of the core distance; now every answer and
// both points mirror exactly.
TEST(SegmentPairEdges, CapsulesTouchingExactlyAnswerAlikeInBothOrders) {
    const S_CAPSULE pairs[][2] = {
        {{{0, 0, 57.8142624f, 0}, kZ, 58.0401001f, 0.00305185071f},
         {{-0.00305185071f, -0.00305185071f, 36.8449936f, 0}, {-0.0f, -0.999991655f, -0.00402842695f, 0}, 0.100711077f, 0}},
        {{{58.0401001f, 58.0401001f, 58.0401001f, 0}, kY, 58.0401001f, 58.0401001f},
         {{58.0401001f, 0.225836962f, 0, 0}, kY, 0, 0}},
    };
    for (const auto& pair : pairs) {
        const S_CAPSULE &a = pair[0], &b = pair[1];
        EXPECT_EQ(OverlapCapsuleCapsule(a, b), OverlapCapsuleCapsule(b, a));
        Vector4 abA, abB, baA, baB, nAB{}, nBA{};
        ASSERT_EQ(ContactCapsuleCapsule(&abA, &abB, a, b, &nAB), ContactCapsuleCapsule(&baA, &baB, b, a, &nBA));
        EXPECT_TRUE(abA.x == baB.x && abA.y == baB.y && abA.z == baB.z && abB.x == baA.x && abB.z == baA.z);
        EXPECT_TRUE(nAB.x == -nBA.x && nAB.y == -nBA.y && nAB.z == -nBA.z);
        EXPECT_EQ(ClosestPointsCapsuleCapsule(&abA, &abB, a, b), ClosestPointsCapsuleCapsule(&baA, &baB, b, a));
    }
}

// Found by fuzzing: long segments meeting near an end with their nearest points at the
// touching tolerance of the longer one; the orders once disagreed.
TEST(SegmentPairEdges, LongSegmentsAtTheTouchingToleranceAnswerAlike) {
    const S_SEGMENT a{{37.6476326f, 37.6476326f, 37.6476326f, 0}, {-44.3830681f, 37.6476326f, 37.6476326f, 0}};
    const S_SEGMENT b{{37.6476326f, 0.50050354f, -21.0943928f, 0}, {-44.3861198f, 37.6476326f, 37.6476326f, 0}};
    Vector4 abA, abB, baA, baB;
    EXPECT_EQ(OverlapSegmentSegment(a, b), OverlapSegmentSegment(b, a));
    ASSERT_EQ(ComputeSegmentSegment(a, b, &abA, &abB, nullptr), ComputeSegmentSegment(b, a, &baA, &baB, nullptr));
    EXPECT_TRUE(abA.x == baB.x && abA.y == baB.y && abA.z == baB.z && abB.x == baA.x && abB.y == baA.y);
}

// Found by fuzzing: a zero-radius capsule whose core runs along a triangle's edge. The
// closest points once divided zero by zero; now the two touch (not apart) or, by
// rounding, lie a hair apart with finite points.
TEST(SegmentPairEdges, ZeroRadiusCoreAlongATriangleEdgeStaysFinite) {
    const S_CAPSULE capsule{{0, 21.8756676f, 0, 0}, {0, -0.999999642f, 0, 0}, 24.2194881f, 0};
    S_TRIANGLE tri{{{21.8756676f, 0, 0.198370308f, 0}, {0, 8.59401226f, 0, 0}, {0, 1.50151062f, 0, 0}}, {}};
    UpdateTrianglePlane(&tri);
    Vector4 pC{7, 7, 7, 7}, pT = pC;
    for (bool capsuleFirst : {true, false}) {
        const bool apart = capsuleFirst ? ClosestPointsCapsuleTriangle(&pC, &pT, capsule, tri)
                                        : ClosestPointsTriangleCapsule(&pT, &pC, tri, capsule);
        if (apart) {
            EXPECT_TRUE(Finite(pC) && Finite(pT));
            EXPECT_LT(Length3(pC - pT), 1e-4f);
        }
    }
    // The same point on the core itself: touching, outputs untouched.
    const S_TRIANGLE onCore = [] {
        S_TRIANGLE t{{{0, 5, 0, 0}, {3, 5, 1, 0}, {3, 6, -1, 0}}, {}};
        UpdateTrianglePlane(&t);
        return t;
    }();
    pC = Vector4{7, 7, 7, 7};
    EXPECT_FALSE(ClosestPointsCapsuleTriangle(&pC, &pT, S_CAPSULE{{0, 5, 0, 0}, kY, 2, 0}, onCore));
    EXPECT_EQ(pC.x, 7.0f);
}

TEST(SegmentPairEdges, CapsuleAgainstBoxAndTriangle) {
    Vector4 pX, pC, n;
    S_ORIENTED_BOX box;
    SetOrientedBox(&box, Vector4{}, kX, kY, kZ, Vector4{1, 1, 1, 0});
    // The core through the box centre: a finite push direction across the axis.
    ASSERT_TRUE(ComputeOrientedBoxCapsulePenetration(&pX, &pC, box, Capsule({0, 0, 0, 0}, kY, 2, 0.5f), &n));
    EXPECT_TRUE(Finite(n) && Finite(pX) && Finite(pC));
    // A box corner exactly on the capsule's surface counts as inside: not apart.
    const S_AABB aabb{{1, 1, 1, 0}, {-1, -1, -1, 0}};
    EXPECT_FALSE(ComputeAabbCapsule(&pX, &pC, aabb, Capsule({2, 1, 1, 0}, kY, 3, 1.0f)));
    EXPECT_TRUE(ComputeAabbCapsule(&pX, &pC, aabb, Capsule({2.01f, 1, 1, 0}, kY, 3, 1.0f)));
    ExpectNearV(pX, Vector4{1, 1, 1, 1}, 1e-6f);
    // The core through the triangle's centroid: a finite unit normal.
    S_TRIANGLE tri{{{-1, 0, -1, 0}, {-1, 0, 2, 0}, {2, 0, -1, 0}}, {}};
    UpdateTrianglePlane(&tri);
    ASSERT_TRUE(ComputeTriangleCapsulePenetration(&pX, &pC, tri, Capsule({0, 0, 0, 0}, kY, 1, 0.25f), &n));
    EXPECT_NEAR(Length3(n), 1.0f, 1e-5f);
    // Lying in the triangle's plane the core touches it everywhere: the same holds.
    ASSERT_TRUE(ComputeTriangleCapsulePenetration(&pX, &pC, tri, Capsule({0, 0, 0, 0}, kX, 0.5f, 0.25f), &n));
    EXPECT_NEAR(Length3(n), 1.0f, 1e-5f);
    // A segment lying in the triangle's plane: the ray test decides (parallel: no).
    EXPECT_FALSE(IntersectSegmentTriangle(tri, S_SEGMENT{{-0.5f, 0, -0.5f, 0}, {0.5f, 0, -0.5f, 0}}));
    EXPECT_TRUE(IntersectSegmentTriangle(tri, S_SEGMENT{{0, -1, 0, 0}, {0, 1, 0, 0}}));
}

TEST(BoxSegmentEdges, AxisRulesAndTies) {
    const S_AABB box{{1, 1, 1, 0}, {-1, -1, -1, 0}};
    // Midpoint at the box centre: every face normal comes out as the negative axis.
    S_SEGMENT centred{{-0.5f, 0.2f, 0.1f, 0}, {0.5f, -0.2f, -0.1f, 0}};
    S_SEGMENT_BOX_SAT r;
    InitSegmentBoxSat(&r, box, centred);
    ASSERT_TRUE(ComputeSegmentAabbSat(&r));
    for (int axis = 0; axis < 3; ++axis) {
        Vector4 n;
        GetSegmentAabbAxisNormal(r, &n, axis);
        EXPECT_EQ((&n.x)[axis], -1.0f) << axis;
    }
    // Parallel to X: the cross axis of X is never chosen.
    S_SEGMENT alongX{{-3, 0.95f, 0, 0}, {3, 0.95f, 0, 0}};
    InitSegmentBoxSat(&r, box, alongX);
    ASSERT_TRUE(ComputeSegmentAabbSat(&r));
    EXPECT_NE(SelectSegmentAabbAxis(&r), 3);
    EXPECT_NEAR(r.depth, 0.05f, 1e-6f);
    // A segment starting on the box's side and leaving: end point 0 clamped in.
    Vector4 onBox, onSeg;
    EXPECT_TRUE(ComputeAabbSegment(&onBox, &onSeg, box, S_SEGMENT{{2, 0.5f, 0, 0}, {4, 0.5f, 0, 0}}));
    ExpectNearV(onSeg, Vector4{2, 0.5f, 0, 1}, 1e-6f);
    ExpectNearV(onBox, Vector4{1, 0.5f, 0, 1}, 1e-6f);
}

TEST(BoxSegmentEdges, BoxAgainstCylinder) {
    S_ORIENTED_BOX box;
    SetOrientedBox(&box, Vector4{}, kX, kY, kZ, Vector4{1, 1, 1, 0});
    S_CYLINDER cyl;
    SetCylinder(&cyl, Vector4{2, 0, 0, 0}, kY, 1.0f, 1.0f);  // touching the +X face
    Vector4 pb, pc, n;
    EXPECT_FALSE(ComputeOrientedBoxCylinder(box, cyl, &pb, &pc, &n));
    SetCylinder(&cyl, Vector4{2.5f, 0, 0, 0}, kY, 1.0f, 1.0f);
    ASSERT_TRUE(ComputeOrientedBoxCylinder(box, cyl, &pb, &pc, &n));
    EXPECT_NEAR(pb.x, 1.0f, 1e-5f);
    EXPECT_NEAR(pc.x, 1.5f, 1e-5f);
    SetCylinder(&cyl, Vector4{1.5f, 0, 0, 0}, kY, 1.0f, 1.0f);
    ASSERT_FALSE(ComputeOrientedBoxCylinder(box, cyl, &pb, &pc, &n));
    ExpectNearV(n, kX, 1e-5f);  // from the box toward the cylinder
}

TEST(SpherePairEdges, FacesCentresAndTouching) {
    const S_AABB box{{1, 1, 1, 0}, {-1, -1, -1, 0}};
    Vector4 pb, ps, n;
    // Touching a face exactly: not apart, no contact, no overlap.
    const S_SPHERE touching{{2, 0, 0, 0}, 1.0f};
    EXPECT_FALSE(ClosestPointsAabbSphere(&pb, &ps, box, touching));
    EXPECT_FALSE(ContactAabbSphere(&pb, &ps, box, touching, &n));
    EXPECT_FALSE(OverlapAabbSphere(box, touching));
    // Centre inside, 0.1 from the +x face: pushed out through that face.
    ASSERT_TRUE(ContactAabbSphere(&pb, &ps, box, S_SPHERE{{0.9f, 0, 0, 0}, 0.5f}, &n));
    ExpectNearV(pb, Vector4{1, 0, 0, 1}, 1e-6f);
    ExpectNearV(ps, Vector4{0.4f, 0, 0, 1}, 1e-6f);
    ExpectNearV(n, kX, 1e-6f);
    // Centre exactly on a face: the middle gives the direction, out of that face.
    ASSERT_TRUE(ContactAabbSphere(&pb, &ps, box, S_SPHERE{{0, 1, 0, 0}, 0.5f}, &n));
    ExpectNearV(n, kY, 1e-6f);
    // Closest points with the centre inside: false, outputs untouched.
    Vector4 keepA{7, 7, 7, 7}, keepB = keepA;
    EXPECT_FALSE(ClosestPointsAabbSphere(&keepA, &keepB, box, S_SPHERE{{0.5f, 0, 0, 0}, 0.1f}));
    EXPECT_EQ(keepA.x, 7.0f);
    EXPECT_EQ(keepB.w, 7.0f);
    // A centre on a triangle: the triangle's normal, sphere point c - r n.
    S_TRIANGLE tri{{{-1, 0, -1, 0}, {-1, 0, 2, 0}, {2, 0, -1, 0}}, {}};
    UpdateTrianglePlane(&tri);
    ASSERT_TRUE(ContactTriangleSphere(&pb, &ps, tri, S_SPHERE{{0, 0, 0, 0}, 0.5f}, &n));
    ExpectNearV(n, tri.plane.nd, 1e-6f);
    ExpectNearV(ps, tri.plane.nd * -0.5f, 1e-6f);
    // Sphere-first entries mirror the shape-first ones.
    Vector4 qb, qs, m;
    ASSERT_TRUE(ContactSphereAabb(&qs, &qb, S_SPHERE{{0.9f, 0, 0, 0}, 0.5f}, box, &m));
    ExpectNearV(m, -kX, 1e-6f);
    // A centre at a segment's middle has no direction at all: still finite.
    ASSERT_TRUE(ContactSegmentSphere(&pb, &ps, S_SEGMENT{{-1, 0, 0, 0}, {1, 0, 0, 0}}, S_SPHERE{{0, 0, 0, 0}, 0.5f}, &n));
    EXPECT_TRUE(Finite(n) && Finite(ps));
    EXPECT_FALSE(OverlapNever());
}

TEST(BoxBoxEdges, AxisChoiceTouchingAndIntervals) {
    S_ORIENTED_BOX a, b;
    SetOrientedBox(&a, Vector4{}, kX, kY, kZ, Vector4{1, 1, 1, 0});
    b = a;
    // Identical cubes: the six face depths tie, face axis 0 wins, every edge is skipped.
    S_BOX_SAT_STATE pair;
    InitBoxPair(&pair, a, b);
    ASSERT_TRUE(OverlapBoxBox(&pair, Vector4{0, 0, 0, 0}));
    for (int k = 6; k < 15; ++k) EXPECT_EQ(pair.depth[k], 3.4028235e38f) << k;
    SelectLeastPenetrationAxis(&pair);
    EXPECT_EQ(pair.axis, 0u);
    // Touching exactly overlaps; closest points of overlapping boxes are not computed.
    SetOrientedBox(&b, Vector4{2, 0.5f, 0, 0}, kX, kY, kZ, Vector4{1, 1, 1, 0});
    EXPECT_TRUE(BoxesOverlap(a, b));
    Vector4 pA{7, 7, 7, 7}, pB = pA, n;
    EXPECT_FALSE(BoxBoxClosestPoints(&pA, &pB, a, b));
    EXPECT_EQ(pA.x, 7.0f);
    // A face contact: the normal from A to B, pA - pB = depth * n.
    SetOrientedBox(&b, Vector4{1.8f, 0.5f, 0, 0}, kX, kY, kZ, Vector4{1, 1, 1, 0});
    ASSERT_TRUE(BoxBoxPenetration(&pA, &pB, a, b, &n));
    ExpectNearV(n, kX, 1e-6f);
    EXPECT_NEAR(Dot3V(pA - pB, n), 0.2f, 1e-5f);
    // A degenerate (NaN) box separates from everything.
    S_ORIENTED_BOX broken = a;
    broken.halfExtents.x = NAN;
    EXPECT_FALSE(BoxesOverlap(a, broken));
    // Interval boxes overlapping by 0.2 in x and 0.5 in y and z: pushed along x.
    const S_AABB ia{{1, 1, 1, 0}, {-1, -1, -1, 0}}, ib{{2.8f, 1.5f, 1.5f, 0}, {0.8f, -0.5f, -0.5f, 0}};
    ASSERT_TRUE(AabbAabbContactIfOverlapping(&pA, &pB, ia, ib, &n));
    ExpectNearV(n, kX, 0.0f);
    EXPECT_NEAR(pA.x - pB.x, 0.2f, 1e-5f);
}

// The pair entries run in the records' byte order (the first differing byte, unsigned,
// at the lowest address decides), whatever the floats' values say.
TEST(BoxBoxEdges, RecordsRunInTheirByteOrder) {
    auto withBits = [](float* field, uint32_t bits) { std::memcpy(field, &bits, 4); };
    struct Case {
        const char* what;
        int field;  // float index in the record
        uint32_t bitsA, bitsB;
        bool aFirst;
    };
    // Byte 0 of 0x3F800001 is 01, of 0x3F7FFFFF is FF: A first though its float is larger.
    const Case cases[] = {
        {"low byte decides before the high bytes", 0, 0x3F800001u, 0x3F7FFFFFu, true},
        {"high byte decides when the low ones agree", 0, 0x3F800000u, 0xBF800000u, true},
        {"a sign in the high byte", 1, 0xBF800000u, 0x3F800000u, false},
        {"a later word decides once the first agree", 5, 0x00000100u, 0x00000001u, true},
        {"the last word", 19, 0x00000000u, 0x80000000u, true},
    };
    for (const Case& c : cases) {
        S_ORIENTED_BOX a, b;
        SetOrientedBox(&a, Vector4{0.25f, -3, 8, 1}, kX, kY, kZ, Vector4{1, 2, 0.5f, 0});
        b = a;
        EXPECT_TRUE(BoxesInOrder(a, b)) << "equal records";
        withBits(reinterpret_cast<float*>(&a) + c.field, c.bitsA);
        withBits(reinterpret_cast<float*>(&b) + c.field, c.bitsB);
        EXPECT_EQ(BoxesInOrder(a, b), c.aFirst) << c.what;
        EXPECT_EQ(BoxesInOrder(b, a), !c.aFirst) << c.what;
        EXPECT_EQ(BoxesInOrder(a, b), std::memcmp(&a, &b, sizeof a) <= 0) << c.what;
    }
}

TEST(TrianglePairEdges, FaceContactAndCrossingLine) {
    // A horizontal, B steep with one vertex 0.2 under A's plane: B's point is that vertex,
    // A's its foot, the normal upward from A toward B.
    S_TRIANGLE a{{{-2, 0, -2, 0}, {-2, 0, 2, 0}, {2, 0, -2, 0}}, {}};
    S_TRIANGLE b{{{-0.5f, -0.2f, -0.5f, 0}, {-0.5f, 1, 0.5f, 0}, {0.5f, 1, -0.5f, 0}}, {}};
    UpdateTrianglePlane(&a);
    UpdateTrianglePlane(&b);
    Vector4 pA, pB, n;
    ASSERT_TRUE(ContactTriangleTriangle(&pA, &pB, a, b, &n));
    ExpectNearV(pB, Vector4{-0.5f, -0.2f, -0.5f, 1}, 1e-6f);
    ExpectNearV(pA, Vector4{-0.5f, 0, -0.5f, 1}, 1e-6f);
    ExpectNearV(n, kY, 1e-6f);
    EXPECT_TRUE(OverlapTriangleTriangle(a, b));
    // Lifted clear: no contact, outputs untouched.
    for (Vector4& v : b.vertex) v.y += 0.3f;
    UpdateTrianglePlane(&b);
    Vector4 keep{7, 7, 7, 7};
    EXPECT_FALSE(ContactTriangleTriangle(&keep, &keep, a, b, nullptr));
    EXPECT_EQ(keep.x, 7.0f);
    EXPECT_FALSE(OverlapTriangleTriangle(a, b));
    // A crossing line that passes outside A's corner is no crossing.
    // It meets y = 0 from (2.6, -1.5) to (1.6, -2.5) in x, z: past the corner (2, -2).
    S_TRIANGLE corner{{{2.6f, -1, -1.5f, 0}, {2.6f, 1, -1.5f, 0}, {0.6f, 1, -3.5f, 0}}, {}};
    UpdateTrianglePlane(&corner);
    EXPECT_FALSE(OverlapTriangleTriangle(a, corner));
}

// The pair-record forms answer as the cells of the same name.
TEST(PairRecordForms, AnswerAsTheirCells) {
    ShapeRng rng(8);
    for (int i = 0; i < 300; ++i) {
        const AnyShape a = MakeShape(rng, Prim::Capsule, false), b = MakeShape(rng, Prim::Capsule, false);
        AnyShape seg = MakeShape(rng, Prim::Segment, false), box = MakeShape(rng, Prim::Aabb, false);
        TranslateShape(&seg, ShapeCentre(a) - ShapeCentre(seg));
        TranslateShape(&box, ShapeCentre(seg) + rng.UnitVector() * ShapeScale(seg) - ShapeCentre(box));
        S_SEGMENT core;
        GetCapsuleSegment(b.capsule, &core);
        S_SHAPE_PAIR pair;
        InitCapsulePair(&pair, &a.capsule, &b.capsule, core);
        Vector4 p1, q1, n1, p2, q2, n2;
        ASSERT_EQ(PenetrationCapsuleCapsulePair(pair, &p1, &q1, &n1), PenetrationCapsuleCapsule(&p2, &q2, a.capsule, b.capsule, &n2));
        ASSERT_EQ(OverlapCapsuleCapsulePair(pair), OverlapCapsuleCapsule(a.capsule, b.capsule));
        S_SEGMENT_BOX_SAT record;
        InitSegmentBoxSat(&record, box.aabb, seg.segment);
        const bool viaRecord = PenetrationAabbSegmentPair(&record, &p1, &q1, &n1);
        ASSERT_EQ(viaRecord, PenetrationAabbSegment(&p2, &q2, box.aabb, seg.segment, &n2));
        if (viaRecord) ExpectNearV(p1, p2, 0.0f);
        ASSERT_EQ(OverlapAabbSegmentPair(S_AABB_SEGMENT_PAIR{box.aabb, seg.segment}), OverlapAabbSegment(box.aabb, seg.segment));
    }
}

// Zero lengths, coincident and anti-parallel cores, cores through centres: every cell
// answers finitely.
TEST(PairDegenerateTable, EveryCellStaysFinite) {
    std::vector<AnyShape> shapes;
    AnyShape s{};
    s.kind = Prim::Capsule;
    s.capsule = Capsule({0, 0, 0, 0}, kY, 0.0f, 0.5f);
    shapes.push_back(s);
    s.capsule = Capsule({0, 0, 0, 0}, -kY, 1.0f, 0.0f);
    shapes.push_back(s);
    s.kind = Prim::Segment;
    s.segment = S_SEGMENT{{0, 0, 0, 0}, {0, 0, 0, 0}};
    shapes.push_back(s);
    s.segment = S_SEGMENT{{0, -2, 0, 0}, {0, 2, 0, 0}};
    shapes.push_back(s);
    s.kind = Prim::Cylinder;
    SetCylinder(&s.cylinder, Vector4{0, 0, 0, 0}, kY, 0.0f, 1.0f);
    shapes.push_back(s);
    s.kind = Prim::Box;
    SetOrientedBox(&s.box, Vector4{}, kX, kY, kZ, Vector4{1, 1, 0, 0});
    shapes.push_back(s);
    s.kind = Prim::Aabb;
    s.aabb = S_AABB{{1, 1, 1, 0}, {-1, -1, -1, 0}};
    shapes.push_back(s);
    s.kind = Prim::Triangle;
    s.triangle = S_TRIANGLE{{{-1, 0, -1, 0}, {-1, 0, 2, 0}, {2, 0, -1, 0}}, {}};
    UpdateTrianglePlane(&s.triangle);
    shapes.push_back(s);
    s.kind = Prim::Sphere;
    SetSphere(&s.sphere, Vector4{0, 0, 0, 0}, 0.0f);
    shapes.push_back(s);
    s.kind = Prim::Box;
    SetOrientedBox(&s.box, Vector4{}, kX, kY, kZ, Vector4{0, 0, 0, 0});  // a point
    shapes.push_back(s);
    for (const AnyShape& a : shapes) {
        for (const AnyShape& b : shapes) {
            for (PairOp op : {PairOp::Overlap, PairOp::ClosestPoints, PairOp::Penetration}) {
                PairResult r;
                if (!RunPair(op, a, b, &r) || !r.answer || op == PairOp::Overlap) continue;
                ASSERT_TRUE(Finite(r.pA) && Finite(r.pB)) << Describe(a) << " | " << Describe(b);
                if (op == PairOp::Penetration) {
                    ASSERT_TRUE(Finite(r.normal)) << Describe(a) << " | " << Describe(b);
                }
            }
        }
    }
}

}  // namespace
}  // namespace collisiontest

namespace collisiontest {
namespace {

// Found by fuzzing mesh images: triangles whose separations overflow to not-a-number
// left no axis chosen, and the contact read an edge before the first.
TEST(TrianglePairEdges, SeparationsBeyondTheFloatRangeGiveNoContact) {
    S_TRIANGLE a{{{0, 0, 0, 0}, {3e38f, 0, 0, 0}, {0, 3e38f, 0, 0}}, {}};
    S_TRIANGLE b{{{-3e38f, 1, 0, 0}, {3e38f, 1, 1, 0}, {0, -3e38f, -1, 0}}, {}};
    UpdateTrianglePlane(&a);
    UpdateTrianglePlane(&b);
    Vector4 pA{7, 7, 7, 7}, pB = pA, n;
    EXPECT_FALSE(ContactTriangleTriangle(&pA, &pB, a, b, &n));
    EXPECT_EQ(pA.x, 7.0f);
}

}  // namespace
}  // namespace collisiontest
