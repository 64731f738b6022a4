/*
 * Checks the helpers that build, move and measure shape records, using fixed numbers and one
 * seeded loop of random rotations. The tests fill records on the stack, apply a setter or
 * transform, then read back fields, planes, bounds or orientations; they share no state. Zero
 * tolerances mark results expected to be exact, small ones allow for rounding. ExpectNearV
 * compares only x, y and z, so a w that matters needs its own check.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/collision/ShapeOps.h"
#include "engine/math/Math.h"
#include "tests/engine/collision/PropertyTestSupport.h"

namespace collisiontest {
namespace {

// q and -q are the same rotation.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float tol) {
    // A negative dot product means the two carry opposite signs, so b is flipped before comparing.
    // For (0, 0, 0, 1) and (0, 0, 0, -1) it is -1, and w is then compared as 1 with 1.
    const float s = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(a.x, s * b.x, tol);
    EXPECT_NEAR(a.y, s * b.y, tol);
    EXPECT_NEAR(a.z, s * b.z, tol);
    EXPECT_NEAR(a.w, s * b.w, tol);
}

TEST(ShapeRecords, TrianglePlanesAndValidity) {
    const Vector4 a{0, 0, 0, 0}, b{1, 0, 0, 0}, c{0, 1, 0, 0};
    const S_PLANE p = MakePlaneFromPoints(a, b, c);
    const Vector4 up{0, 0, 1, 0};
    EXPECT_TRUE(Vector4Equal(&p.nd, &up));  // counter-clockwise seen from +z
    EXPECT_TRUE(IsValidTriangle(a, b, c));
    // Points on one line have a zero cross product. The result must be an all-zero plane, not the
    // NaN that normalising it would give.
    const S_PLANE collinear = MakePlaneFromPoints(a, b, Vector4{2, 0, 0, 0});
    const Vector4 zero{0, 0, 0, 0};
    EXPECT_TRUE(Vector4Equal(&collinear.nd, &zero));
    EXPECT_FALSE(IsValidTriangle(a, b, Vector4{2, 0, 0, 0}));
    // The product of the two edges, 9e76, is beyond float range and the plane turns into NaN. The
    // validity check has to reject that too, although NaN also compares unequal to zero.
    const Vector4 huge1{3e38f, 0, 0, 0}, huge2{0, 3e38f, 0, 0};
    const S_PLANE overflow = MakePlaneFromPoints(a, huge1, huge2);
    EXPECT_TRUE(std::isnan(overflow.nd.x) && std::isnan(overflow.nd.w));
    EXPECT_FALSE(IsValidTriangle(a, huge1, huge2));

    S_TRIANGLE t{{a, b, c}, {}};
    UpdateTrianglePlane(&t);
    const S_PLANE before = t.plane;
    ScaleTriangle(&t, Vector4{2, 3, 4, 0});
    EXPECT_TRUE(Vector4Equal(&t.plane.nd, &before.nd));  // scaling leaves the plane alone
    TranslateTriangle(&t, Vector4{0, 0, 5, 0});
    // Unlike scaling, a translation must update the plane: after moving 5 along the normal, the
    // height z = 5 is at distance 0.
    EXPECT_FLOAT_EQ(GetPlaneDistance(t.plane, Vector4{0, 0, 5, 0}), 0.0f);
}

TEST(ShapeRecords, BoundsEdgeCases) {
    S_AABB b{};
    GetSegmentAabb(S_SEGMENT{{1, 2, 3, 0}, {4, 2, 3, 0}}, &b);
    EXPECT_EQ(b.maximum.x, 4.0f);
    EXPECT_EQ(b.minimum.x, 1.0f);
    // The segment runs along x, so its box would be flat in y and z; those sides are padded while
    // x stays exact. The zero-radius sphere below gets no padding.
    EXPECT_EQ(b.minimum.y, 2.0f - COLLISION_EPSILON);
    EXPECT_EQ(b.minimum.z, 3.0f - COLLISION_EPSILON);
    GetSphereAabb(S_SPHERE{{1, 2, 3, 0}, 0.0f}, &b);
    EXPECT_EQ(b.maximum.y, b.minimum.y);
    S_CAPSULE cap;
    SetCapsule(&cap, Vector4{0, 0, 0, 0}, Vector4{0, 1, 0, 0}, 2.0f, 0.5f);
    GetCapsuleAabb(cap, &b);
    ExpectNearV(b.maximum, Vector4{0.5f, 2.5f, 0.5f, 0}, 0.0f);
    ExpectNearV(b.minimum, Vector4{-0.5f, -2.5f, -0.5f, 0}, 0.0f);
}

TEST(ShapeRecords, SettersAndTransforms) {
    S_SEGMENT seg{{0, 0, 0, 0}, {10, 0, 0, 0}};
    Quaternion q;
    const Vector4 axisZ{0, 0, 1, 0};
    QuaternionFromAxisAngle(&q, &axisZ, 0.7f);
    // The midpoint is kept but the length is not: a segment of length 10 comes out with length 1,
    // so a caller who needs the old length must restore it.
    SetSegmentRotation(&seg, q);
    EXPECT_NEAR(GetSegmentLength(seg), 1.0f, 1e-5f);
    ExpectNearV((seg.p0 + seg.p1) * 0.5f, Vector4{5, 0, 0, 0}, 1e-5f);

    // The first column's length is the scale, whatever the others are.
    S_ORIENTED_BOX box;
    SetOrientedBox(&box, Vector4{1, 0, 0, 0}, Vector4{1, 0, 0, 0}, Vector4{0, 1, 0, 0}, Vector4{0, 0, 1, 0},
                   Vector4{1, 2, 3, 0});
    Matrix44 m;
    Matrix44Identity(&m);
    m.m[0][0] = 2.0f;
    m.m[1][1] = 5.0f;
    m.Row(3) = Vector4{0, 0, 7, 1};
    TransformOrientedBox(&box, m);
    // All extents double, y to 4 and not 10, because the 5 in the second column is ignored.
    ExpectNearV(box.halfExtents, Vector4{2, 4, 6, 0}, 0.0f);
    // The centre goes through the full matrix: x = 1 * 2, and row 3 adds 7 to z.
    ExpectNearV(box.centre, Vector4{2, 0, 7, 0}, 0.0f);
    EXPECT_EQ(box.centre.w, 1.0f);
    ExpectNearV(box.axis[1], Vector4{0, 1, 0, 0}, 1e-6f);  // renormalised

    // A zero-length segment makes a sphere-like capsule, not NaN.
    S_CAPSULE cap;
    SetCapsuleFromSegment(&cap, S_SEGMENT{{1, 1, 1, 0}, {1, 1, 1, 0}}, 0.5f);
    EXPECT_EQ(cap.halfLength, 0.0f);
    EXPECT_TRUE(Finite(cap.axis));
    // The half length is half the distance between the endpoints, and the axis points from p0 to
    // p1.
    SetCapsuleFromSegment(&cap, S_SEGMENT{{0, 0, 0, 0}, {0, 4, 0, 0}}, 0.5f);
    EXPECT_EQ(cap.halfLength, 2.0f);
    ExpectNearV(cap.axis, Vector4{0, 1, 0, 0}, 0.0f);
}

TEST(ShapeRecords, IndexHelpers) {
    struct Case {
        float a, b, c;
        int max3, min3;
    };
    // The tie rules matter as much as the order: three equal values give index 2, while a tie for
    // the maximum between the first two gives 0.
    const Case cases[] = {{1, 1, 1, 2, 2}, {2, 2, 1, 0, 2}, {1, 2, 3, 2, 0}, {3, 2, 1, 0, 2}, {1, 3, 2, 1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetMaxIndex3(c.a, c.b, c.c), c.max3) << c.a << c.b << c.c;
        EXPECT_EQ(GetMinIndex3(c.a, c.b, c.c), c.min3) << c.a << c.b << c.c;
    }
    EXPECT_EQ(GetMaxIndex2(1, 1), 0);
    EXPECT_EQ(GetMinIndex2(1, 1), 0);
    EXPECT_EQ(GetMaxIndex2(1, 2), 1);
}

TEST(ShapeRecords, OrientationsRoundTrip) {
    ShapeRng rng(9);
    for (int i = 0; i < 500; ++i) {
        Quaternion q{rng.Uniform(-1, 1), rng.Uniform(-1, 1), rng.Uniform(-1, 1), rng.Uniform(-1, 1)};
        // Four random numbers are not yet a rotation; only a unit quaternion is.
        QuaternionNormalize(&q, &q);
        S_ORIENTED_BOX box;
        SetOrientedBoxFromRotation(&box, Vector4{1, 2, 3, 0}, q, Vector4{1, 2, 3, 0});
        ASSERT_TRUE(IsValidOrientedBox(box));
        Quaternion back;
        GetBoxOrientation(box, &back);
        ExpectSameRotation(back, q, 1e-5f);

        S_CAPSULE cap{};
        SetCapsuleRotation(&cap, q);
        GetAxisOrientation(cap, &back);
        // An axis does not record the spin around itself, so the recovered quaternion may differ
        // from q. Only the axes can be compared.
        const Vector4 axis = GetUpAxisFromRotation(back);
        ExpectNearV(axis, cap.axis, 1e-5f);

        // Setting a triangle's rotation makes that its orientation; shape and centroid stay.
        AnyShape t = MakeShape(rng, Prim::Triangle, false);
        // Near the origin, so that the check measures the rotation, not float spacing.
        TranslateTriangle(&t.triangle, WithW(-t.triangle.vertex[0] + Vector4{1, 2, 3, 0}, 0.0f));
        const Vector4 centroid = (t.triangle.vertex[0] + t.triangle.vertex[1] + t.triangle.vertex[2]) * (1.0f / 3.0f);
        const float edge = GetSegmentLength(S_SEGMENT{t.triangle.vertex[0], t.triangle.vertex[1]});
        SetTriangleRotation(&t.triangle, q);
        GetTriangleOrientation(t.triangle, &back);
        ExpectSameRotation(back, q, 5e-5f);
        ExpectNearV((t.triangle.vertex[0] + t.triangle.vertex[1] + t.triangle.vertex[2]) * (1.0f / 3.0f), centroid,
                    1e-4f * (1.0f + MaxAbs(centroid)));
        EXPECT_NEAR(GetSegmentLength(S_SEGMENT{t.triangle.vertex[0], t.triangle.vertex[1]}), edge, 1e-5f + 1e-6f * edge);
    }
    // The first two axes have a dot product of 0.1, so they are not perpendicular.
    S_ORIENTED_BOX sheared;
    SetOrientedBox(&sheared, Vector4{}, Vector4{1, 0, 0, 0}, Vector4{0.1f, 1, 0, 0}, Vector4{0, 0, 1, 0},
                   Vector4{1, 1, 1, 0});
    EXPECT_FALSE(IsValidOrientedBox(sheared));
}

TEST(ShapeRecords, BoxPlanesAndFrames) {
    S_ORIENTED_BOX box;
    // The box axes are the world axes in rotated order and the extents all differ, so mixing up
    // local and world axes changes the results.
    SetOrientedBox(&box, Vector4{1, 1, 1, 0}, Vector4{0, 1, 0, 0}, Vector4{0, 0, 1, 0}, Vector4{1, 0, 0, 0},
                   Vector4{1, 2, 3, 0});
    S_PLANE planes[6];
    GetOrientedBoxPlanes(box, planes);
    // Every corner is on or behind every face plane; the face centres are on theirs.
    for (int c = 0; c < 8; ++c) {
        // The three bits of c choose the signs: c = 5 gives (1, -2, 3).
        const Vector4 local{c & 1 ? 1.0f : -1.0f, c & 2 ? 2.0f : -2.0f, c & 4 ? 3.0f : -3.0f, 0};
        const Vector4 p = OrientedBoxLocalToWorld(box, local);
        ExpectNearV(OrientedBoxWorldToLocal(box, p), local, 1e-6f);
        for (const S_PLANE& pl : planes) EXPECT_LE(GetPlaneDistance(pl, p), 1e-6f);
    }
    // Planes 2 and 3 are the positive and negative faces of the second axis, whose half extent is
    // 2.
    EXPECT_NEAR(GetPlaneDistance(planes[2], OrientedBoxLocalToWorld(box, Vector4{0, 2, 0, 0})), 0.0f, 1e-6f);
    EXPECT_NEAR(GetPlaneDistance(planes[3], OrientedBoxLocalToWorld(box, Vector4{0, -2, 0, 0})), 0.0f, 1e-6f);
    S_CYLINDER cyl;
    SetCylinder(&cyl, Vector4{0, 0, 0, 0}, Vector4{0, 1, 0, 0}, 2.0f, 1.0f);
    // The upper cap is at y = 2, so y = 3 is 1 in front of it. The lower cap at y = -2 faces down,
    // which puts the same point 5 behind it.
    EXPECT_FLOAT_EQ(GetPlaneDistance(GetCylinderCapPlane(cyl, true), Vector4{0, 3, 0, 0}), 1.0f);
    EXPECT_FLOAT_EQ(GetPlaneDistance(GetCylinderCapPlane(cyl, false), Vector4{0, 3, 0, 0}), -5.0f);
}

}  // namespace
}  // namespace collisiontest
