#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/shadow/Hexahedron.h"
#include "engine/shadow/ShadowMath.h"
#include "tests/engine/shadow/ShadowOracle.h"

namespace {

using namespace fzgl;
using shadowtest::BodyOfAxisBox;
using shadowtest::OracleBounds;

void ExpectBoundsNear(const OracleBounds& got, const OracleBounds& want, double tolerance) {
    ASSERT_EQ(got.empty, want.empty);
    if (got.empty) return;
    for (int m = 0; m < 3; ++m) {
        EXPECT_NEAR(got.min[m], want.min[m], tolerance) << "axis " << m;
        EXPECT_NEAR(got.max[m], want.max[m], tolerance) << "axis " << m;
    }
}

OracleBounds Bounds(double x0, double y0, double z0, double x1, double y1, double z1) {
    OracleBounds b;
    b.empty = false;
    b.min[0] = x0, b.min[1] = y0, b.min[2] = z0;
    b.max[0] = x1, b.max[1] = y1, b.max[2] = z1;
    return b;
}

// An axis box [-1, 1] x [-1, inf) x [-1, 1]: face 3 (maximum y) open, its four corners at
// infinity straight up.
ConvexHexahedron OpenPrism() {
    ConvexHexahedron body = BodyOfAxisBox({-1, -1, -1, 1}, {1, 1, 1, 1});
    for (int i : {2, 3, 6, 7}) body.corner[i] = Vector4{0, 1, 0, 0};
    SetHexahedronPlaneMask(&body, 55);
    return body;
}

TEST(Hexahedron, PlaneMaskDerivesCornerAndEdgeMasks) {
    ConvexHexahedron body = OpenPrism();
    EXPECT_EQ(body.cornerMask, 0x33u);
    EXPECT_EQ(body.edgeMask, 989u);
    SetHexahedronPlaneMask(&body, 63);
    EXPECT_EQ(body.cornerMask, 255u);
    EXPECT_EQ(body.edgeMask, 4095u);
}

TEST(Hexahedron, BuildersAgreeOnTheCornerNumbering) {
    // The unit cube three ways: an axis box, an oriented box and a frustum-free transform;
    // corner i has x max for bit 4, y for bit 2, z for bit 1, and every corner is on the
    // inner side (distance 0) of its own three planes.
    ConvexHexahedron axis = BodyOfAxisBox({0, 0, 0, 1}, {1, 1, 1, 1});
    const OrientedBox box{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 1}};
    ConvexHexahedron oriented = shadowtest::BodyOfBox(box);
    Vector4 transformed[8];
    Matrix44 identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    TransformBoxCorners(transformed, {0, 0, 0, 1}, {1, 1, 1, 1}, identity);
    for (int i = 0; i < 8; ++i) {
        const Vector4 want{(i & 4) ? 1.0f : 0.0f, (i & 2) ? 1.0f : 0.0f, (i & 1) ? 1.0f : 0.0f, 1.0f};
        for (const Vector4& got : {axis.corner[i], oriented.corner[i], transformed[i]}) {
            EXPECT_FLOAT_EQ(got.x, want.x);
            EXPECT_FLOAT_EQ(got.y, want.y);
            EXPECT_FLOAT_EQ(got.z, want.z);
            EXPECT_FLOAT_EQ(got.w, 1.0f);
        }
        for (int j = 0; j < 6; ++j) {
            EXPECT_NEAR(shadowmath::Dot4(axis.plane[j], axis.corner[i]), shadowmath::Dot4(oriented.plane[j], oriented.corner[i]), 1e-6f);
            EXPECT_GE(shadowmath::Dot4(oriented.plane[j], oriented.corner[i]), -1e-6f);
        }
    }
}

TEST(Hexahedron, FrustumPlanesAreLeftRightBottomTopNearFar) {
    // A camera at the origin looking down -z (right +x, up +y), near 1, far 3, 90 degrees.
    ConvexHexahedron f;
    BuildHexahedronFromFrustum(&f, {0, 0, 0, 1}, {0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, 1, 3, 1, 1);
    SetAllMasks(&f);
    EXPECT_FLOAT_EQ(f.corner[0].x, -1);  // near, left, bottom
    EXPECT_FLOAT_EQ(f.corner[0].z, -1);
    EXPECT_FLOAT_EQ(f.corner[7].x, 3);   // far, right, top
    EXPECT_FLOAT_EQ(f.corner[7].y, 3);
    EXPECT_FLOAT_EQ(f.corner[7].z, -3);
    struct Case {
        Vector4 point;
        int outsidePlane;  // -1: inside every plane
    } cases[] = {{{0, 0, -2, 1}, -1}, {{-2.5f, 0, -2, 1}, 0}, {{2.5f, 0, -2, 1}, 1}, {{0, -2.5f, -2, 1}, 2},
                 {{0, 2.5f, -2, 1}, 3}, {{0, 0, -0.5f, 1}, 4}, {{0, 0, -3.5f, 1}, 5}};
    for (const Case& c : cases) {
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(shadowmath::Dot4(f.plane[j], c.point) >= 0.0f, j != c.outsidePlane) << "plane " << j;
        EXPECT_EQ(IsInsideOtherPlanes(f, c.point, -1), c.outsidePlane < 0);
        if (c.outsidePlane >= 0) {
            EXPECT_TRUE(IsInsideOtherPlanes(f, c.point, c.outsidePlane));
        }
    }
}

TEST(Hexahedron, ClassifyOrientedBoxCountsTouchingAsInside) {
    const OrientedBox box{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    struct Case {
        Vector4 plane;
        int want;
    } cases[] = {{{1, 0, 0, 1}, 0},    // touches x = -1 from inside: r = |d|
                 {{1, 0, 0, 2}, 0},    // wholly inside
                 {{1, 0, 0, -2}, 1},   // wholly outside
                 {{-1, 0, 0, -1}, 1},  // touches from outside
                 {{1, 0, 0, 0.5f}, 2}};
    for (const Case& c : cases) EXPECT_EQ(ClassifyOrientedBoxAgainstPlane(c.plane, box), c.want);
}

// Both intersections over a table of hand-worked pairs; the expected bounds are also the
// oracle's, and the point counts pin the inside and crossing rules.
TEST(Hexahedron, IntersectionsOfHandWorkedPairs) {
    struct Case {
        const char* name;
        ConvexHexahedron a, b;
        bool empty;
        OracleBounds bounds;
        int points;  // -1: not pinned
    } cases[] = {
        {"inside", BodyOfAxisBox({0, 0, 0, 1}, {1, 1, 1, 1}), BodyOfAxisBox({-1, -1, -1, 1}, {2, 2, 2, 1}), false,
         Bounds(0, 0, 0, 1, 1, 1), 8},
        {"disjoint", BodyOfAxisBox({0, 0, 0, 1}, {1, 1, 1, 1}), BodyOfAxisBox({3, 0, 0, 1}, {4, 1, 1, 1}), true, {}, 0},
        // Touching faces at x = 1: each body's four corners there (>= 0 is inside), and A's
        // x edges end on B's face (t = 1, accepted) while B's start on A's (t = 0, refused).
        {"touching", BodyOfAxisBox({0, 0, 0, 1}, {1, 1, 1, 1}), BodyOfAxisBox({1, 0, 0, 1}, {2, 1, 1, 1}), false,
         Bounds(1, 0, 0, 1, 1, 1), 12},
        {"crossing", BodyOfAxisBox({0, 0, 0, 1}, {2, 2, 2, 1}), BodyOfAxisBox({1, -1, 0.5f, 1}, {3, 1, 1.5f, 1}), false,
         Bounds(1, 0, 0.5, 2, 1, 1.5), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipPointSet plain;
        plain.count = 0;
        IntersectHexahedra(&plain, c.a, c.b);
        ClipPointSet masked;
        masked.count = 17;  // the masked routine starts again from 0
        IntersectMaskedHexahedra(&masked, c.a, c.b);
        OracleBounds want = c.bounds;
        want.empty = c.empty;
        ExpectBoundsNear(shadowtest::PointSetBounds(plain), want, 1e-6);
        ExpectBoundsNear(shadowtest::PointSetBounds(masked), want, 1e-6);
        ExpectBoundsNear(shadowtest::OracleIntersectionBounds(c.a, c.b), want, 1e-6);
        if (c.points >= 0) {
            EXPECT_EQ(plain.count, static_cast<uint32_t>(c.points));
            EXPECT_EQ(masked.count, static_cast<uint32_t>(c.points));
        }
    }
}

TEST(Hexahedron, OpenBodyClipsItsSideEdgesAsRays) {
    // B sticks out of the prism's x = 1 side high above its floor: the right bound comes
    // only from the prism's vertical rays at x = 1, z = +-1 crossing B's floor and roof.
    const ConvexHexahedron prism = OpenPrism();
    const ConvexHexahedron b = BodyOfAxisBox({0.5f, 5, -3, 1}, {3, 6, 3, 1});
    ClipPointSet set;
    IntersectMaskedHexahedra(&set, prism, b);
    ExpectBoundsNear(shadowtest::PointSetBounds(set), Bounds(0.5, 5, -1, 1, 6, 1), 1e-5);
    // A box wholly inside the open side is found whole, far beyond the floor's corners.
    const ConvexHexahedron high = BodyOfAxisBox({-0.5f, 100, -0.5f, 1}, {0.5f, 101, 0.5f, 1});
    IntersectMaskedHexahedra(&set, prism, high);
    EXPECT_EQ(set.count, 8u);
    ExpectBoundsNear(shadowtest::PointSetBounds(set), Bounds(-0.5, 100, -0.5, 0.5, 101, 0.5), 1e-6);
    // Below the floor there is nothing.
    IntersectMaskedHexahedra(&set, prism, BodyOfAxisBox({-0.5f, -5, -0.5f, 1}, {0.5f, -4, 0.5f, 1}));
    EXPECT_EQ(set.count, 0u);
}

TEST(Hexahedron, NaNDistanceOnAnEnabledPlaneIsOutside) {
    const ConvexHexahedron cube = BodyOfAxisBox({0, 0, 0, 1}, {1, 1, 1, 1});
    ConvexHexahedron big = BodyOfAxisBox({-5, -5, -5, 1}, {5, 5, 5, 1});
    big.plane[0] = Vector4{NAN, 0, 0, 0};
    ClipPointSet set;
    IntersectMaskedHexahedra(&set, cube, big);
    EXPECT_EQ(set.count, 0u);
    // The same plane switched off no longer counts: the cube is wholly inside.
    big.planeMask = 62;
    IntersectMaskedHexahedra(&set, cube, big);
    EXPECT_EQ(set.count, 8u);
    for (uint32_t i = 0; i < set.count; ++i) EXPECT_TRUE(std::isfinite(set.point[i].x));
}

TEST(Hexahedron, UnmaskedAppendsButNeverPastCapacity) {
    const ConvexHexahedron cube = BodyOfAxisBox({0, 0, 0, 1}, {1, 1, 1, 1});
    const ConvexHexahedron big = BodyOfAxisBox({-1, -1, -1, 1}, {2, 2, 2, 1});
    ClipPointSet set;
    set.count = 5;
    IntersectHexahedra(&set, cube, big);
    EXPECT_EQ(set.count, 13u);
    set.count = kClipPointCapacity - 3;
    IntersectHexahedra(&set, cube, big);
    EXPECT_EQ(set.count, kClipPointCapacity);
    set.count = kClipPointCapacity;
    IntersectHexahedra(&set, cube, big);
    EXPECT_EQ(set.count, kClipPointCapacity);
}

TEST(Hexahedron, SeededRandomPairsMatchTheOracle) {
    std::mt19937 rng(145);
    int nonEmpty = 0;
    for (int n = 0; n < 10000; ++n) {
        const ConvexHexahedron a = shadowtest::BodyOfBox(shadowtest::RandomOrientedBox(rng));
        ConvexHexahedron b;
        if (n % 4 == 0) {
            // Every fourth pair clips a random camera frustum, as the focus steps do.
            const fzgl::OrientedBox frame = shadowtest::RandomOrientedBox(rng);
            const Vector4 r = shadowmath::Normalise3(frame.halfAxis0);
            const Vector4 u = shadowmath::Normalise3(frame.halfAxis1);
            const Vector4 f = shadowmath::Normalise3(frame.halfAxis2);
            BuildHexahedronFromFrustum(&b, frame.centre, f, u, r, 0.3f, 4.0f, 0.8f, 0.6f);
            SetAllMasks(&b);
        } else {
            b = shadowtest::BodyOfBox(shadowtest::RandomOrientedBox(rng));
        }
        const OracleBounds want = shadowtest::OracleIntersectionBounds(a, b);
        ClipPointSet plain;
        plain.count = 0;
        IntersectHexahedra(&plain, a, b);
        ClipPointSet masked;
        IntersectMaskedHexahedra(&masked, a, b);
        ASSERT_LE(plain.count, kClipPointCapacity);
        ASSERT_LE(masked.count, kClipPointCapacity);
        SCOPED_TRACE(n);
        ExpectBoundsNear(shadowtest::PointSetBounds(plain), want, 1e-4);
        ExpectBoundsNear(shadowtest::PointSetBounds(masked), want, 1e-4);
        if (HasFailure()) return;
        nonEmpty += want.empty ? 0 : 1;
    }
    EXPECT_GT(nonEmpty, 3000);  // the seed must exercise real crossings, not only misses
}

}  // namespace
