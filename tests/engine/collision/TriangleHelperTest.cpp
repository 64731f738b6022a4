/*
 * Checks the triangle and box helpers on small shapes whose results can be worked out by hand.
 * Triangles are built by HelperTriangle, which relies on TransformTriangle to fill the plane, so
 * an error there also shows up in the edge normal and closest point tests. Box planes come from
 * three calls that share one builder, and the remaining cases compare returned values with tables.
 */
#include "engine/collision/TriangleHelpers.h"

#include <gtest/gtest.h>

#include "engine/collision/ClosestPoint.h"
#include "engine/collision/ShapeOps.h"
#include "engine/math/Math.h"

namespace collisiontest {
namespace {

using fzgl::S_TRIANGLE;

// The plane starts as zeros and is filled only by the transform. The identity matrix keeps x, y
// and z, but w does not survive: corners go in with w = 1 and come out with 0.
S_TRIANGLE HelperTriangle(const Vector4& a, const Vector4& b, const Vector4& c) {
    S_TRIANGLE t{};
    t.vertex[0] = a;
    t.vertex[1] = b;
    t.vertex[2] = c;
    Matrix44 identity;
    Matrix44Identity(&identity);
    fzgl::TransformTriangle(&t, identity);  // rewrites the plane
    return t;
}

TEST(TriangleHelperTest, EdgeNormalsPointInwardAndAreAsLongAsTheirEdges) {
    const S_TRIANGLE t = HelperTriangle(Vector4{0, 0, 0, 1}, Vector4{2, 0, 0, 1}, Vector4{0, 2, 0, 1});
    Vector4 n[3];
    fzgl::GetTriangleEdgeNormals(n, t);
    // n = (0, 0, 1): (0,0,1) x (2,0,0) = (0,2,0); x (-2,2,0) = (-2,-2,0); x (0,-2,0) = (2,0,0).
    const float expected[3][3] = {{0, 2, 0}, {-2, -2, 0}, {2, 0, 0}};
    // Edge k runs from vertex k to the next one, wrapping after the last. Because n has length
    // one, the cross product keeps the edge's length: edge 1, (-2, 2, 0), gives (-2, -2, 0), both
    // of length sqrt(8).
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(n[k].x, expected[k][0]) << k;
        EXPECT_FLOAT_EQ(n[k].y, expected[k][1]) << k;
        EXPECT_FLOAT_EQ(n[k].z, expected[k][2]) << k;
        EXPECT_EQ(n[k].w, 0.0f);
    }
    // The overload with its arguments in the other order must agree; one non-zero component, -2,
    // is compared.
    Vector4 swapped[3];
    fzgl::GetTriangleEdgeNormals(t, swapped);
    EXPECT_EQ(swapped[1].x, n[1].x);
}

TEST(TriangleHelperTest, BoxFacePlanesOfTheUnitAxisBox) {
    fzgl::S_ORIENTED_BOX box{};
    box.axis[0] = Vector4{1, 0, 0, 0};
    box.axis[1] = Vector4{0, 1, 0, 0};
    box.axis[2] = Vector4{0, 0, 1, 0};
    Vector4 planes[6];
    fzgl::S_BOX_FACE_PLANE_BUILDER builder{&box, nullptr, Vector4{1, 1, 1, 1}, Vector4{-1, -1, -1, 1}, planes};
    fzgl::SetBoxFacePlanesX(&builder);
    fzgl::SetBoxFacePlanesY(&builder);
    fzgl::SetBoxFacePlanesZ(&builder);
    // Normals point out of the box, and a point on a face gives zero: (1, 0, 0) on the first plane
    // is 1 * 1 - 1 = 0, while the centre gives -1 on all six.
    const float expected[6][4] = {{1, 0, 0, -1}, {-1, 0, 0, -1}, {0, 1, 0, -1},
                                  {0, -1, 0, -1}, {0, 0, 1, -1}, {0, 0, -1, -1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(planes[i].x, expected[i][0]) << i;
        EXPECT_EQ(planes[i].y, expected[i][1]) << i;
        EXPECT_EQ(planes[i].z, expected[i][2]) << i;
        EXPECT_EQ(planes[i].w, expected[i][3]) << i;
    }
}

TEST(TriangleHelperTest, LargestComponentTies) {
    struct Case {
        float a, b, c;
        int32_t index;
    };
    // A tie between the first two goes to the first, but a tie with the third goes to the third.
    const Case cases[] = {{1, 1, 0, 0}, {0, 1, 1, 2}, {1, 0, 1, 2}, {3, 1, 2, 0}, {0, 2, 1, 1}};
    for (const Case& c : cases) EXPECT_EQ(fzgl::GetLargestComponentIndex(c.a, c.b, c.c), c.index) << c.a << c.b << c.c;
}

TEST(TriangleHelperTest, TransformBoundsAndClosestPointCases) {
    S_TRIANGLE t = HelperTriangle(Vector4{0, 0, 0, 1}, Vector4{1, 0, 0, 1}, Vector4{0, 1, 0, 1});
    EXPECT_EQ(t.plane.nd.z, 1.0f);
    EXPECT_EQ(t.plane.nd.w, 0.0f);
    EXPECT_EQ(t.vertex[0].w, 0.0f);
    Matrix44 move;
    Matrix44Identity(&move);
    // Translation sits in row 3, so this moves the triangle to z = 5. The plane equation n.p + w =
    // 0 then needs w = -5, even though the vertices already carry w = 0.
    move.m[3][2] = 5.0f;
    fzgl::TransformTriangle(&t, move);
    EXPECT_EQ(t.plane.nd.z, 1.0f);
    EXPECT_EQ(t.plane.nd.w, -5.0f);

    // The extremes are spread over the vertices: each one supplies one maximum, and the minimums
    // come from the second and third.
    const S_TRIANGLE b = HelperTriangle(Vector4{1, 2, 3, 1}, Vector4{-1, 5, 0, 1}, Vector4{0, 0, 4, 1});
    fzgl::S_AABB box{};
    fzgl::GetTriangleAabb(b, &box);
    EXPECT_EQ(box.maximum.x, 1.0f);
    EXPECT_EQ(box.maximum.y, 5.0f);
    EXPECT_EQ(box.maximum.z, 4.0f);
    EXPECT_EQ(box.minimum.x, -1.0f);
    EXPECT_EQ(box.minimum.y, 0.0f);
    EXPECT_EQ(box.minimum.z, 0.0f);

    const S_TRIANGLE c = HelperTriangle(Vector4{0, 0, 0, 1}, Vector4{2, 0, 0, 1}, Vector4{0, 2, 0, 1});
    struct Case {
        Vector4 p;
        float x, y, z;
    };
    // Above the interior, beyond a corner, beside an edge (clamped onto it).
    const Case cases[] = {{Vector4{0.5f, 0.5f, 3, 1}, 0.5f, 0.5f, 0},
                          {Vector4{-1, -1, 1, 1}, 0, 0, 0},
                          {Vector4{1, -2, 0, 1}, 1, 0, 0},
                          {Vector4{5, 0, 0, 1}, 2, 0, 0}};
    for (const Case& k : cases) {
        Vector4 out;
        fzgl::GetClosestPointOnTriangle(c, &out, k.p);
        EXPECT_NEAR(out.x, k.x, 1e-6f);
        EXPECT_NEAR(out.y, k.y, 1e-6f);
        EXPECT_NEAR(out.z, k.z, 1e-6f);
    }
}

}  // namespace
}  // namespace collisiontest
