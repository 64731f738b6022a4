/*
 * Checks the shape-against-plane queries for each primitive kind: separation, contact in both
 * argument orders, and overlap. The parameterised test draws random shapes and planes, gathers the
 * answers through one dispatcher, and compares them with each other and with the lowest of a set
 * of surface samples. Fixed cases then pin down exact touching, ties between corners, untouched
 * outputs and point clamping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/collision/PlaneQueries.h"
#include "engine/collision/ShapeOps.h"
#include "tests/engine/collision/PropertyTestSupport.h"

namespace collisiontest {
namespace {

// The two points come from the closest-point query alone. The normals are meaningful only when the
// matching contact flag is set; otherwise they may still hold the zeros they started with.
struct PlaneAnswers {
    bool apart, contact, overlap, contactPlaneFirst;
    Vector4 shapePoint, planePoint, normal, planeFirstNormal;
};

PlaneAnswers RunPlaneQueries(const AnyShape& s, const S_PLANE& plane) {
    PlaneAnswers r{};
    Vector4 a, b;
    switch (s.kind) {
// Word is pasted into the function names and differs from Kind only for Box, whose queries are
// spelled OrientedBox. Contact points go to the scratch a and b, passed in swapped order to the
// plane-first form because its outputs follow its arguments.
#define OVT_CASE(Kind, Word, field)                                                                           \
    case Prim::Kind:                                                                                          \
        r.apart = ClosestPoints##Word##Plane(&r.shapePoint, &r.planePoint, s.field, plane);                   \
        r.contact = Contact##Word##Plane(&a, &b, s.field, plane, &r.normal);                                 \
        r.contactPlaneFirst = ContactPlane##Word(&b, &a, plane, s.field, &r.planeFirstNormal);                \
        r.overlap = Overlap##Word##Plane(s.field, plane);                                                    \
        break;
        OVT_CASE(Aabb, Aabb, aabb)
        OVT_CASE(Box, OrientedBox, box)
        OVT_CASE(Capsule, Capsule, capsule)
        OVT_CASE(Cylinder, Cylinder, cylinder)
        OVT_CASE(Segment, Segment, segment)
        OVT_CASE(Sphere, Sphere, sphere)
        OVT_CASE(Triangle, Triangle, triangle)
#undef OVT_CASE
    }
    return r;
}

class PlaneProperty : public testing::TestWithParam<Prim> {};

TEST_P(PlaneProperty, DeepestPointDecidesAndMatchesTheSampledMinimum) {
    ShapeRng rng(500 + static_cast<int>(GetParam()));
    std::vector<Vector4> samples;
    int crossing = 0, clear = 0;
    for (int i = 0; i < kPropertyCases / 10; ++i) {
        const AnyShape s = MakeShape(rng, GetParam(), DegenerateAllowed(GetParam()));
        const Vector4 n = rng.UnitVector();
        // The plane passes through this point, up to four shape scales from the centre in a random
        // direction, so both crossing and clear cases occur. With n = (0,0,1) and through =
        // (3,4,2), the plane's w is -2.
        const Vector4 through = ShapeCentre(s) + rng.UnitVector() * (ShapeScale(s) * rng.Uniform(0.0f, 4.0f));
        const S_PLANE plane{Vector4{n.x, n.y, n.z, -Dot3V(n, through)}};
        const PlaneAnswers r = RunPlaneQueries(s, plane);
        const double tol = Tolerance(s, through);
        SampleSurface(s, rng, 256, &samples);
        double lowest = 1e30;
        // A finite sample can miss the true minimum but not go below it, so the comparison with
        // depth is one-sided.
        for (const Vector4& p : samples) lowest = std::fmin(lowest, GetPlaneDistance(plane, p));
        // Read even when the shapes are not apart: the closest-point query must fill both points
        // whatever it returns. Depth is negative when the shape reaches behind the plane.
        const float depth = GetPlaneDistance(plane, r.shapePoint);
        // The support point is the lowest point: no sample below it, and on the shape.
        ASSERT_LE(depth, lowest + tol) << i;
        ASSERT_LE(SignedDistance(s, r.shapePoint), tol) << i;
        ASSERT_NEAR(GetPlaneDistance(plane, r.planePoint), 0.0, tol) << i;
        // The plane point must be the perpendicular foot of the shape point.
        ExpectNearV(r.shapePoint - r.planePoint, n * depth, static_cast<float>(tol));
        // The comparison is strict, so a depth of exactly zero counts as contact.
        ASSERT_EQ(r.apart, depth > 0.0f) << i;
        ASSERT_EQ(r.contact, !r.apart) << i;
        ASSERT_EQ(r.overlap, !r.apart) << i;
        ASSERT_EQ(r.contactPlaneFirst, r.contact) << i;
        if (r.contact) {
            ExpectNearV(r.normal, n, 0.0f);
            ExpectNearV(r.planeFirstNormal, -n, 0.0f);
        }
        (r.apart ? clear : crossing)++;
    }
    // Each outcome must exceed about a tenth of the iterations, so neither branch passes untested.
    EXPECT_GT(crossing, kPropertyCases / 100);
    EXPECT_GT(clear, kPropertyCases / 100);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlaneProperty, testing::ValuesIn(kAllPrims), PrimParamName);

TEST(PlaneEdges, SpheresBoxesAndClamping) {
    const S_PLANE ground{{0, 0, 1, 0}};
    // The nines make a normal that was never written show up.
    Vector4 ps, pp, n{9, 9, 9, 9};
    // Centre height 1 minus radius 1 puts the lowest point exactly on the plane.
    EXPECT_FALSE(ClosestPointsSpherePlane(&ps, &pp, S_SPHERE{{0, 0, 1, 0}, 1.0f}, ground));
    ExpectNearV(ps, Vector4{0, 0, 0, 0}, 0.0f);
    ExpectNearV(pp, Vector4{0, 0, 0, 0}, 0.0f);
    EXPECT_TRUE(ContactSpherePlane(&ps, &pp, S_SPHERE{{0, 0, 1, 0}, 1.0f}, ground, &n));
    ExpectNearV(n, Vector4{0, 0, 1, 0}, 0.0f);
    EXPECT_TRUE(OverlapSpherePlane(S_SPHERE{{0, 0, 1, 0}, 1.0f}, ground));
    EXPECT_TRUE(ClosestPointsSpherePlane(&ps, &pp, S_SPHERE{{0, 0, 1.5f, 0}, 1.0f}, ground));
    ExpectNearV(ps, Vector4{0, 0, 0.5f, 0}, 0.0f);
    EXPECT_EQ(ps.w, 1.0f);
    // A miss must leave the caller's points alone, and a null normal is accepted.
    Vector4 keep{7, 7, 7, 7};
    EXPECT_FALSE(ContactSpherePlane(&keep, &keep, S_SPHERE{{0, 0, 1.5f, 0}, 1.0f}, ground, nullptr));
    EXPECT_EQ(keep.x, 7.0f);
    EXPECT_FALSE(OverlapSpherePlane(S_SPHERE{{0, 0, 1.5f, 0}, 1.0f}, ground));
    // A box across the plane: its deepest corner; plane first flips the outputs and normal.
    S_ORIENTED_BOX box;
    // Half extents of 1 around height 0.5 span -0.5 to 1.5; x and y run parallel to the plane, so
    // all four bottom corners tie.
    SetOrientedBox(&box, Vector4{0, 0, 0.5f, 0}, Vector4{1, 0, 0, 0}, Vector4{0, 1, 0, 0}, Vector4{0, 0, 1, 0},
                   Vector4{1, 1, 1, 0});
    ASSERT_TRUE(ContactPlaneOrientedBox(&pp, &ps, ground, box, &n));
    ExpectNearV(ps, Vector4{-1, -1, -0.5f, 0}, 0.0f);  // the minus side on ties
    ExpectNearV(pp, Vector4{-1, -1, 0, 0}, 0.0f);
    ExpectNearV(n, Vector4{0, 0, -1, 0}, 0.0f);
    EXPECT_TRUE(ContactOrientedBoxPlane(&ps, &pp, box, ground, nullptr));
    Vector4 out;
    // A point a hair behind the plane stays where it is, while one a full unit behind is moved
    // onto it. The result's w is cleared even when the input's is 1.
    ExpectNearV(*ClampPointToPlaneFront(&out, ground, Vector4{1, 2, -0.00001f, 1}), Vector4{1, 2, -0.00001f, 0}, 0.0f);
    EXPECT_EQ(out.w, 0.0f);
    ExpectNearV(*ClampPointToPlaneFront(&out, ground, Vector4{1, 2, -1, 0}), Vector4{1, 2, 0, 0}, 0.0f);
}

}  // namespace
}  // namespace collisiontest
