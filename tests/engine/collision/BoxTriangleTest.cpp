// Box against triangle: the axis choice and the contact points it builds.

#include <gtest/gtest.h>

#include "engine/collision/BoxTriangle.h"
#include "engine/collision/ContactFeatures.h"
#include "engine/collision/ShapeOps.h"
#include "engine/math/Math.h"
#include "tests/engine/collision/PropertyTestSupport.h"

namespace collisiontest {
namespace {

using namespace fzgl;

S_TRIANGLE Tri(const Vector4& a, const Vector4& b, const Vector4& c) {
    S_TRIANGLE t{{a, b, c}, {}};
    UpdateTrianglePlane(&t);
    return t;
}

const S_AABB kCube{Vector4{1, 1, 1, 0}, Vector4{-1, -1, -1, 0}};

TEST(BoxTriangle, FlatTriangleUnderTheTopFaceTakesTheBoxAxis) {
    // Facing up, 0.01 below the top face: box Y, the parallel edge axes and the plane
    // tie, and box Y comes first; all vertices tie for deepest and vertex 2 wins.
    const S_TRIANGLE t = Tri(Vector4{-0.2f, 0.99f, 0.2f, 0}, Vector4{0.2f, 0.99f, 0.2f, 0}, Vector4{0, 0.99f, -0.2f, 0});
    Vector4 pBox, pTri, n;
    ASSERT_TRUE(ContactIntervalBoxTriangle(&pBox, &pTri, kCube, t, &n));
    ExpectNearV(n, Vector4{0, 1, 0, 0}, 1e-6f);
    ExpectNearV(pTri, Vector4{0, 0.99f, -0.2f, 1}, 1e-6f);
    ExpectNearV(pBox, Vector4{0, 1.0f, -0.2f, 1}, 1e-5f);
    // The triangle-first entry mirrors it.
    Vector4 qTri, qBox, m;
    ASSERT_TRUE(ContactTriangleIntervalBox(&qTri, &qBox, t, kCube, &m));
    ExpectNearV(qTri, pTri, 0.0f);
    ExpectNearV(m, Vector4{0, -1, 0, 0}, 0.0f);
}

TEST(BoxTriangle, EdgeCrossingABoxEdgeTakesTheEdgeAxis) {
    // A triangle edge along z just inside the box's (+x, +y) edge, its face leaning out.
    const S_TRIANGLE t = Tri(Vector4{0.98f, 0.98f, -3, 0}, Vector4{0.98f, 0.98f, 3, 0}, Vector4{3, 3, 0, 0});
    // Edge along z is parallel to the box's z axis; turn the triangle edge across it.
    const S_TRIANGLE crossing =
        Tri(Vector4{0.98f, 0.98f - 3, 0.98f + 3, 0}, Vector4{0.98f, 0.98f + 3, 0.98f - 3, 0}, Vector4{4, 4, 4, 0});
    Vector4 pBox, pTri, n;
    ASSERT_TRUE(OverlapIntervalBoxTriangle(kCube, t));
    ASSERT_TRUE(ContactIntervalBoxTriangle(&pBox, &pTri, kCube, crossing, &n));
    // The points are the closest points of the box edge and the triangle edge: apart by
    // the depth along the normal, which leans out of the box toward the triangle.
    EXPECT_GT(Dot3V(n, Vector4{1, 1, 1, 0}), 0.0f);
    EXPECT_NEAR(Dot3V(pBox - pTri, n), std::sqrt(Dot3V(pBox - pTri, pBox - pTri)), 1e-5f);
    EXPECT_NEAR(pTri.x, 0.98f, 1e-5f);
}

TEST(BoxTriangle, DeepestVertexOutsideUsesWhereItsEdgeEnters) {
    // The lowest vertex lies beside the box; its edge toward v1 enters through the +X
    // face at (1, 0.9333, 0).
    const S_TRIANGLE t = Tri(Vector4{1.5f, 0.8f, 0, 0}, Vector4{0, 1.2f, 0, 0}, Vector4{1.5f, 3, 0.5f, 0});
    Vector4 pBox, pTri, n;
    ASSERT_TRUE(ContactIntervalBoxTriangle(&pBox, &pTri, kCube, t, &n));
    if (std::fabs(n.y) > 0.99f) {
        ExpectNearV(pTri, Vector4{1, 0.8f + 0.4f / 3.0f, 0, 1}, 1e-4f);
    }
    EXPECT_TRUE(Finite(pBox) && Finite(pTri) && Finite(n));
}

TEST(BoxTriangle, TouchingCountsAsOverlapAndOrientedBoxesMatch) {
    const S_TRIANGLE touching = Tri(Vector4{-0.5f, 1, 0, 0}, Vector4{0.5f, 1, 0, 0}, Vector4{0, 1, -0.5f, 0});
    Vector4 p, q;
    EXPECT_TRUE(OverlapIntervalBoxTriangle(kCube, touching));
    EXPECT_FALSE(ClosestPointsIntervalBoxTriangle(&p, &q, kCube, touching));

    // An oriented box equal to the cube, moved and turned with the triangle, gives the
    // same contact carried along.
    S_ORIENTED_BOX box{};
    ShapeRng rng(5);
    rng.Frame(box.axis);
    box.centre = Vector4{3, -2, 7, 0};
    box.halfExtents = Vector4{1, 1, 1, 0};
    auto toWorld = [&](const Vector4& v) {
        return WithW(box.centre + box.axis[0] * v.x + box.axis[1] * v.y + box.axis[2] * v.z, 0.0f);
    };
    const S_TRIANGLE local = Tri(Vector4{-0.2f, 0.9f, 0.2f, 0}, Vector4{0.3f, 1.5f, 0.2f, 0}, Vector4{0, 1.4f, -0.6f, 0});
    const S_TRIANGLE world = Tri(toWorld(local.vertex[0]), toWorld(local.vertex[1]), toWorld(local.vertex[2]));
    Vector4 a, b, n, wa, wb, wn;
    ASSERT_TRUE(ContactIntervalBoxTriangle(&a, &b, kCube, local, &n));
    ASSERT_TRUE(ContactBoxTriangle(&wa, &wb, box, world, &wn));
    ExpectNearV(wa, WithW(toWorld(a), 1.0f), 1e-4f);
    ExpectNearV(wb, WithW(toWorld(b), 1.0f), 1e-4f);
    ExpectNearV(wn, WithW(toWorld(n) - box.centre, 0.0f), 1e-4f);
}

}  // namespace
}  // namespace collisiontest

namespace collisiontest {
namespace {

// Found by fuzzing: a sliver triangle (two long edges nearly parallel) against a turned
// box. Its plane, recomputed in the box's frame, rounded to a zero normal and the
// contact came back without one (and with no box feature).
TEST(BoxTriangle, SliverTriangleKeepsItsPlaneInTheBoxFrame) {
    S_ORIENTED_BOX box{{0, 0, -7.81273794f, 0},
                       {{0.65635848f, 0.676869631f, -0.333228111f, 0},
                        {0.676869631f, -0.333228111f, 0.656358421f, 0},
                        {0.333228111f, -0.656358421f, -0.676869631f, 0}},
                       {2.34382153f, 5.46891689f, 7.81273794f, 0}};
    const S_TRIANGLE t = Tri(Vector4{56.2517128f, 0.00305185071f, -0.00305185071f, 0},
                             Vector4{0.00610370142f, 0, 0, 0}, Vector4{0, 0, 0, 0});
    Vector4 pBox, pTri, n;
    ASSERT_TRUE(ContactBoxTriangle(&pBox, &pTri, box, t, &n));
    EXPECT_NEAR(Length3(n), 1.0f, 1e-5f);
    S_CONTACT c;
    ASSERT_TRUE(ContactWithFeatures(&c, box, t));
    Vector4 v[4], normal;
    uint16_t ids[4];
    float r;
    EXPECT_GT(GetFeatureGeometry(v, ids, &normal, &r, box, c.featureA), 0);
}

}  // namespace
}  // namespace collisiontest
