// Convex-hull queries: with the sampled octant tables, a box answers as the full loops
// do; the face search's ties; rays from outside and inside.

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "engine/collision/Frustum.h"
#include "engine/collision/Geometry.h"
#include "engine/collision/BoxBox.h"
#include "engine/collision/HullQueries.h"
#include "engine/collision/HullSupport.h"
#include "engine/collision/ShapeOps.h"
#include "engine/math/Math.h"
#include "tests/engine/collision/PropertyTestSupport.h"
#include "tools/collision/HullImageWriter.h"
#include "tools/collision/MeshImageWriter.h"
#include "tools/collision/PlacedCollisionData.h"

namespace collisiontest {
namespace {

using namespace fzgl;

void LoadBox(PlacedHull* hull, bool tables) {
    std::vector<Vector4> v;
    std::vector<HullFace> f;
    MakeHullBox(Vector4{1, 2, 0.5f, 0}, &v, &f);
    ASSERT_TRUE(hull->Load(WriteHullImage(v, f, tables))) << DescribeHullImageError(hull->error);
}

// (The contact face is left out: an octant's sampled face list may hold only one of the
// two coplanar triangles of a box face, which turns a tie into a single face.)
TEST(HullQueries, BoxTablesAnswerAsTheFullLoops) {
    PlacedHull tabled, plain;
    LoadBox(&tabled, true);
    LoadBox(&plain, false);
    ASSERT_TRUE(tabled.view.hasVertexTable);
    ASSERT_NE(tabled.view.faceTable, 0u);
    const float s = std::sqrt(0.5f);
    for (PlacedHull* h : {&tabled, &plain}) {
        SetInstanceTransform(&h->instance, Quaternion{s * 0.6f, 0, s * 0.8f, s}, 1.5f, Vector4{3, -1, 2, 0});
    }
    ShapeRng rng(11);
    for (int i = 0; i < 2000; ++i) {
        const std::string what = std::to_string(i);
        const Vector4 d = rng.UnitVector();
        Vector4 a, b;
        uint32_t va, vb;
        ConvexMeshSupport(tabled.instance, &a, d, &va);
        ConvexMeshSupport(plain.instance, &b, d, &vb);
        EXPECT_EQ(va, vb) << what;
        EXPECT_EQ(Dot3V(a, d), Dot3V(b, d)) << what;

        const Vector4 p = Vector4{3, -1, 2, 0} + rng.UnitVector() * rng.Uniform(0.0f, 5.0f);
        EXPECT_EQ(ConvexMeshContainsPoint(tabled.instance, p), ConvexMeshContainsPoint(plain.instance, p)) << what;
        Vector4 ca, cb;
        ConvexMeshClosestPoint(tabled.instance, &ca, p, nullptr);
        ConvexMeshClosestPoint(plain.instance, &cb, p, nullptr);
        EXPECT_NEAR(Length3(ca - p), Length3(cb - p), 1e-5f) << what;

    }
}

// Unit cube (half extents 1): the +Y face is two coplanar triangles over vertices 2
// (-1,1,-1), 6 (-1,1,1), 7 (1,1,1) and 3 (1,1,-1). Straight up, all four project alike:
// largest and smallest are both the first vertex met, 2, so one point. Tilted to
// (0.1, 1, 0.05), the projections 0.85, 0.95, 1.15, 1.05 make 7 the largest and 2 the
// smallest: two points. Along (1, 0.01, 0.02) the +X face's vertices 1, 3, 7, 5 project
// to 0.97, 0.99, 1.03, 1.01: vertices 7 and 1.
TEST(HullQueries, ContactFaceTiesGiveTheExtremeVertices) {
    for (bool tables : {false, true}) {
        PlacedHull hull;
        std::vector<Vector4> v;
        std::vector<HullFace> f;
        MakeHullBox(Vector4{1, 1, 1, 0}, &v, &f);
        ASSERT_TRUE(hull.Load(WriteHullImage(v, f, tables)));
        S_HULL_POINTS out;
        uint32_t ids[3];
        ConvexMeshContactFaceIndexed(hull.instance, &out, ids, Vector4{0, 1, 0, 0});
        ASSERT_EQ(out.count, 1u) << tables;
        EXPECT_EQ(ids[0], 2u);
        ConvexMeshContactFaceIndexed(hull.instance, &out, ids, Vector4{0.1f, 1, 0.05f, 0});
        ASSERT_EQ(out.count, 2u) << tables;
        EXPECT_EQ(ids[0], 7u);
        EXPECT_EQ(ids[1], 2u);
        ExpectNearV(out.points[0], Vector4{1, 1, 1, 0}, 0.0f);
        ConvexMeshContactFaceIndexed(hull.instance, &out, ids, Vector4{1, 0.01f, 0.02f, 0});
        ASSERT_EQ(out.count, 2u) << tables;
        EXPECT_EQ(ids[0], 7u);
        EXPECT_EQ(ids[1], 1u);
        // Straight down (0, -1, 0): an exact tie at the support too, the first vertex met.
        Vector4 s;
        uint32_t vertex;
        ConvexMeshSupportLocal(hull.instance, &s, Vector4{0, -1, 0, 0}, &vertex);
        EXPECT_EQ(s.y, -1.0f);
    }
}

TEST(HullQueries, RaysBoundsAndContainment) {
    PlacedHull hull;
    LoadBox(&hull, true);  // half extents (1, 2, 0.5)
    Vector4 p, n;
    // From outside along -x: enters the +x face at x = 1.
    ASSERT_TRUE(CastRayConvexMesh(&p, &n, hull.instance, S_RAY{{5, 0.5f, 0.1f, 0}, {-1, 0, 0, 0}}));
    ExpectNearV(p, Vector4{1, 0.5f, 0.1f, 0}, 1e-6f);
    ExpectNearV(n, Vector4{1, 0, 0, 0}, 1e-6f);
    // From inside along +y: leaves through the +y face at y = 2, its normal.
    ASSERT_TRUE(CastRayConvexMesh(&p, &n, hull.instance, S_RAY{{0.2f, 0, 0, 0}, {0, 1, 0, 0}}));
    ExpectNearV(p, Vector4{0.2f, 2, 0, 0}, 1e-6f);
    ExpectNearV(n, Vector4{0, 1, 0, 0}, 1e-6f);
    EXPECT_TRUE(RayHitsConvexMesh(hull.instance, S_RAY{{0, 0, 0, 0}, {0, 0, 1, 0}}));
    EXPECT_FALSE(RayHitsConvexMesh(hull.instance, S_RAY{{5, 0, 0, 0}, {1, 0, 0, 0}}));
    EXPECT_TRUE(ConvexMeshContainsPoint(hull.instance, Vector4{1, 2, 0.5f, 0}));  // a corner is inside
    EXPECT_FALSE(ConvexMeshContainsPoint(hull.instance, Vector4{1.001f, 0, 0, 0}));
    // Bounds widened by 0.1 % about the centre.
    S_AABB box;
    ConvexMeshWorldBounds(hull.instance, &box);
    EXPECT_NEAR(box.maximum.y, 2.002f, 1e-5f);
    EXPECT_NEAR(box.minimum.x, -1.001f, 1e-5f);
}

// The identity matrix's frustum is the cube [-1, 1]^3: a unit hull box (half 0.5) or a
// one-triangle mesh placed 1.4 along x reaches into it (nearest x 0.9), placed 1.6 it
// stays out (nearest x 1.1).
TEST(HullQueries, PlacedHullsAndMeshesAgainstAFrustum) {
    Matrix44 identity;
    Matrix44Identity(&identity);
    S_FRUSTUM f;
    BuildFrustum(&f, identity, true, 0);
    PlacedHull hull;
    std::vector<Vector4> v;
    std::vector<HullFace> faces;
    MakeHullBox(Vector4{0.5f, 0.5f, 0.5f, 0}, &v, &faces);
    ASSERT_TRUE(hull.Load(WriteHullImage(v, faces, true)));
    MeshImageLayout layout;
    layout.vertices = {{-0.5f, 0, -0.5f, 0}, {0.5f, 0, 0, 0}, {-0.5f, 0, 0.5f, 0}};
    layout.triangles = {{{0, 2, 1}}};
    layout.nodes = {MeshNodeLayout{{0.5f, 0, 0.5f, 0}, {-0.5f, 0, -0.5f, 0}, 0, 0, 1, 0}};
    PlacedMesh mesh;
    ASSERT_TRUE(mesh.Load(WriteMeshImage(layout), false, false));
    for (const float x : {1.4f, 1.6f}) {
        SetInstanceTransform(&hull.instance, Quaternion{0, 0, 0, 1}, 1.0f, Vector4{x, 0, 0, 0});
        SetInstanceTransform(&mesh.instance, Quaternion{0, 0, 0, 1}, 1.0f, Vector4{x, 0, 0, 0});
        EXPECT_EQ(IsConvexMeshInFrustum(hull.instance, f), x < 1.5f) << x;
        EXPECT_EQ(IsMeshInFrustum(mesh.instance, f), x < 1.5f) << x;
    }
}

// A hull built as a box and placed like an oriented box answers as that box does in the
// box-box queries (the portal solver stops within its tolerance, so near-touching cases
// are left out); the hull-first forms exchange the points and turn the normal round.
TEST(HullQueries, HullBoxAgainstPrimitivesMatchesTheBoxPair) {
    PlacedHull hull;
    std::vector<Vector4> v;
    std::vector<HullFace> faces;
    MakeHullBox(Vector4{1, 2, 0.5f, 0}, &v, &faces);
    ASSERT_TRUE(hull.Load(WriteHullImage(v, faces, true)));
    const float s = std::sqrt(0.5f);
    const Quaternion q{0, s, 0, s};  // 90 degrees about Y
    SetInstanceTransform(&hull.instance, q, 1.0f, Vector4{2, 0, 1, 0});
    S_ORIENTED_BOX same;
    SetOrientedBoxFromRotation(&same, Vector4{2, 0, 1, 0}, q, Vector4{1, 2, 0.5f, 0});
    ShapeRng rng(8);
    int hits = 0, apart = 0;
    for (int i = 0; i < 400; ++i) {
        S_ORIENTED_BOX box;
        Vector4 axes[3];
        rng.Frame(axes);
        SetOrientedBox(&box, Vector4{2, 0, 1, 0} + rng.UnitVector() * rng.Uniform(0.5f, 4.0f), axes[0], axes[1], axes[2],
                       Vector4{rng.Uniform(0.2f, 1), rng.Uniform(0.2f, 1), rng.Uniform(0.2f, 1), 0});
        Vector4 pA, pB;
        const bool boxApart = BoxBoxClosestPoints(&pA, &pB, box, same);
        const float gap = boxApart ? Length3(pA - pB) : 0.0f;
        Vector4 hA, hB, n;
        const bool overlap = OverlapShapeConvex(box, hull.instance);
        if (boxApart && gap < 1e-3f) continue;
        EXPECT_EQ(overlap, !boxApart) << i;
        if (boxApart) {
            ++apart;
            ASSERT_TRUE(ClosestPointsShapeConvex(&hA, &hB, box, hull.instance)) << i;
            // (The portal solver's closest points are its own estimate, above the true
            // gap at times for boxes too, so only the answer and the frame are checked.)
            Vector4 onSurface;
            ConvexMeshClosestPoint(hull.instance, &onSurface, hB, nullptr);
            EXPECT_LT(Length3(WithW(onSurface - hB, 0.0f)), 1e-3f) << "the hull point lies on the hull " << i;
            EXPECT_EQ(hA.w, 1.0f);
            EXPECT_FALSE(ContactShapeConvex(&hA, &hB, box, hull.instance, &n)) << i;
        } else {
            ++hits;
            ASSERT_TRUE(ContactShapeConvex(&hA, &hB, box, hull.instance, &n)) << i;
            EXPECT_NEAR(Length3(n), 1.0f, 1e-5f) << i;
            Vector4 rA, rB, m;
            ASSERT_TRUE(ContactConvexShape(&rB, &rA, hull.instance, box, &m)) << i;
            ExpectNearV(rA, hA, 0.0f);
            ExpectNearV(rB, hB, 0.0f);
            ExpectNearV(m, n * -1.0f, 0.0f);
        }
    }
    EXPECT_GT(hits, 50);
    EXPECT_GT(apart, 50);
}

}  // namespace
}  // namespace collisiontest
