// Mesh queries through the tree walks against a plain loop over every triangle with the
// same per-triangle routine: fan-outs 2, 5 and 8, mirrored or not, planes stored or
// computed, a mesh that is one leaf. The walk may only change how many triangles are
// visited, never the answer.

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "engine/collision/BoxTriangle.h"
#include "engine/collision/ConvexPairQueries.h"
#include "engine/collision/HullSupport.h"
#include "engine/collision/MeshQueries.h"
#include "engine/collision/PairQueries.h"
#include "engine/collision/RayCast.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/SphereQueries.h"
#include "engine/collision/TrianglePairs.h"
#include "engine/math/Math.h"
#include "tests/engine/collision/PropertyTestSupport.h"
#include "tools/collision/HullImageWriter.h"
#include "tools/collision/MeshImageWriter.h"
#include "tools/collision/PlacedCollisionData.h"

namespace collisiontest {
namespace {

using namespace fzgl;

struct MeshCase {
    uint32_t fanOut, leafSize;
    bool mirrored, planes;
};

std::string CaseName(const MeshCase& k) {
    return "fan " + std::to_string(k.fanOut) + " leaf " + std::to_string(k.leafSize) + (k.mirrored ? " mirrored" : "") +
           (k.planes ? " planes" : "");
}

const MeshCase kMeshCases[] = {{2, 1, false, false}, {5, 3, true, true},   {8, 8, false, true},
                               {4, 2, true, false},  {2, 4000, false, false}};  // the last: the root is a leaf

// A 12 x 12 terrain (288 triangles) of gentle hills.
void LoadTerrain(PlacedMesh* mesh, const MeshCase& k) {
    std::vector<Vector4> v;
    std::vector<MeshTriangleIndices> t;
    MakeTerrainGrid(12, 1.0f, 1.5f, 7, &v, &t);
    ASSERT_TRUE(mesh->Load(WriteMeshImage(BuildMeshTree(v, t, k.fanOut, k.leafSize)), k.planes, k.mirrored))
        << DescribeMeshImageError(mesh->error);
}

template <typename Step>
void ForEveryTriangle(const PlacedMesh& mesh, Step step) {
    for (uint32_t t = 0; t < mesh.view.triangleCount; ++t) {
        S_TRIANGLE tri;
        GetMeshTriangle(mesh.view, t, mesh.instance.mirrored != 0, &tri);
        step(tri);
    }
}

float Dist2(const Vector4& a, const Vector4& b) {
    const Vector4 d = WithW(a - b, 0.0f);
    return Dot3V(d, d);
}

// The queries move the shape into mesh space by the inverse placement, which for the
// identity still renormalises axes; the loop takes the shape as moved.
Matrix44 InverseOfIdentity() {
    Matrix44 m, inverse;
    Matrix44Identity(&m);
    Matrix44InverseCopy(&inverse, &m);
    return inverse;
}
S_SPHERE Moved(S_SPHERE s) { TransformSphere(&s, InverseOfIdentity()); return s; }
S_CAPSULE Moved(S_CAPSULE s) { TransformCapsule(&s, InverseOfIdentity()); return s; }
S_ORIENTED_BOX Moved(S_ORIENTED_BOX s) { TransformOrientedBox(&s, InverseOfIdentity()); return s; }
S_SEGMENT Moved(S_SEGMENT s) { TransformSegment(&s, InverseOfIdentity()); return s; }
S_TRIANGLE Moved(S_TRIANGLE s) { TransformTriangle(&s, InverseOfIdentity()); return s; }

template <typename Shape, typename Overlap, typename Closest>
void CompareShapeFamilies(const PlacedMesh& mesh, const Shape& given, Overlap overlapTriangle,
                          Closest closestTriangle, const std::string& what, int* hits) {
    const Shape shape = Moved(given);
    bool loopOverlap = false, loopTouch = false;
    float loopBest = FLT_MAX;
    ForEveryTriangle(mesh, [&](const S_TRIANGLE& t) {
        loopOverlap = loopOverlap || overlapTriangle(shape, t);
        Vector4 p, q;
        if (!closestTriangle(&p, &q, shape, t)) {
            loopTouch = true;
        } else if (Dist2(p, q) < loopBest) {
            loopBest = Dist2(p, q);
        }
    });
    EXPECT_EQ(OverlapShapeMesh(given, mesh.instance), loopOverlap) << what;
    Vector4 p{7, 7, 7, 7}, q = p;
    const bool apart = ClosestPointsShapeMesh(&p, &q, given, mesh.instance);
    EXPECT_EQ(apart, !loopTouch) << what;
    if (apart && !loopTouch) {
        EXPECT_EQ(Dist2(p, q), loopBest) << what;
        EXPECT_EQ(p.w, 1.0f);
    }
    if (!apart) {
        EXPECT_EQ(p.x, 7.0f) << "untouched when touching " << what;
    }
    *hits += loopOverlap ? 1 : 0;
}

TEST(MeshQueries, OverlapAndClosestPointsEqualALoopOverAllTriangles) {
    for (const MeshCase& k : kMeshCases) {
        PlacedMesh mesh;
        LoadTerrain(&mesh, k);
        ShapeRng rng(17);
        int hits = 0;
        for (int i = 0; i < 150; ++i) {
            const Vector4 c{rng.Uniform(-7, 7), rng.Uniform(-2.5f, 2.5f), rng.Uniform(-7, 7), 0};
            const std::string what = CaseName(k) + " case " + std::to_string(i);
            S_SPHERE sphere;
            SetSphere(&sphere, c, rng.Uniform(0.05f, 1.5f));
            CompareShapeFamilies(mesh, sphere, OverlapSphereTriangle, ClosestPointsSphereTriangle, "sphere " + what, &hits);
            S_CAPSULE capsule;
            SetCapsule(&capsule, c, rng.UnitVector(), rng.Uniform(0, 1.5f), rng.Uniform(0.05f, 0.8f));
            CompareShapeFamilies(mesh, capsule, OverlapCapsuleTriangle, ClosestPointsCapsuleTriangle, "capsule " + what,
                                 &hits);
            S_ORIENTED_BOX box;
            Vector4 axes[3];
            rng.Frame(axes);
            SetOrientedBox(&box, c, axes[0], axes[1], axes[2],
                           Vector4{rng.Uniform(0.1f, 1), rng.Uniform(0.1f, 1), rng.Uniform(0.1f, 1), 0});
            CompareShapeFamilies(mesh, box, OverlapBoxTriangle, ClosestPointsBoxTriangle, "box " + what, &hits);
            const S_SEGMENT segment{c, c + rng.UnitVector() * rng.Uniform(0.1f, 3)};
            CompareShapeFamilies(mesh, segment, OverlapSegmentTriangle, ClosestPointsSegmentTriangle, "segment " + what,
                                 &hits);
            S_TRIANGLE triangle{{c, c + rng.UnitVector(), c + rng.UnitVector()}, {}};
            UpdateTrianglePlane(&triangle);
            if (IsValidTriangle(triangle)) {
                CompareShapeFamilies(mesh, triangle, OverlapTriangleTriangle, ClosestPointsTriangleTriangle,
                                     "triangle " + what, &hits);
            }
        }
        EXPECT_GT(hits, 100) << CaseName(k);
    }
}

// Rays from above and from the side, short and long, culled or not: the hit distance
// of the nearest triangle and its normal (the first met of equal distances).
TEST(MeshQueries, RaysAndSupportEqualALoopOverAllTriangles) {
    for (const MeshCase& k : kMeshCases) {
        PlacedMesh mesh;
        LoadTerrain(&mesh, k);
        ShapeRng rng(29);
        int hits = 0;
        for (int i = 0; i < 300; ++i) {
            const std::string what = CaseName(k) + " case " + std::to_string(i);
            S_RAY ray{Vector4{rng.Uniform(-8, 8), rng.Uniform(-3, 4), rng.Uniform(-8, 8), 0}, rng.UnitVector()};
            if (i % 10 == 0) {
                // Steeply down, drifting 1 mm per metre across a grid line at x = 1: the
                // node test once took such a ray for parallel to the x slabs and lost
                // the cell it hits.
                const float z = rng.Uniform(-0.3f, 0.3f);
                ray = S_RAY{Vector4{1.002f, 6.0f, rng.Uniform(-5, 5), 0},
                            Vector4{-0.001f, -std::sqrt(1.0f - 0.000001f - z * z), z, 0}};
            }
            S_RAY_QUERY_OPTIONS options{static_cast<uint8_t>(i % 2), 0.0f};
            bool loopHit = false;
            float loopBest = FLT_MAX;
            S_RAY moved = ray;
            TransformRay(&moved, InverseOfIdentity());
            ForEveryTriangle(mesh, [&](const S_TRIANGLE& t) {
                if (options.cullBackFaces && Dot3V(t.plane.nd, moved.direction) > 0.0f) return;
                Vector4 hit;
                if (!IntersectRayTriangle(&hit, t, moved)) return;
                loopHit = true;
                loopBest = std::fmin(loopBest, Dist2(hit, moved.origin));
            });
            Vector4 point, normal;
            const bool hit = CastRayTriangleMesh(&point, &normal, mesh.instance, ray, &options);
            ASSERT_EQ(hit, loopHit) << what;
            EXPECT_EQ(RayHitsTriangleMesh(mesh.instance, ray, &options), loopHit) << what;
            if (hit) {
                ++hits;
                EXPECT_EQ(Dist2(point, moved.origin), loopBest) << what;
                EXPECT_NEAR(Length3(normal), 1.0f, 1e-6f) << what;
            }

            const Vector4 d = rng.UnitVector();
            float loopSupport = -FLT_MAX;
            ForEveryTriangle(mesh, [&](const S_TRIANGLE& t) {
                for (const Vector4& v : t.vertex) loopSupport = std::fmax(loopSupport, Dot3V(v, d));
            });
            Vector4 support;
            S_TRIANGLE holder;
            TriangleMeshSupport(mesh.instance, &support, &holder, d);
            EXPECT_EQ(Dot3V(support, d), loopSupport) << what;
            EXPECT_EQ(support.w, 0.0f);
            EXPECT_TRUE(Dist2(support, holder.vertex[0]) == 0 || Dist2(support, holder.vertex[1]) == 0 ||
                        Dist2(support, holder.vertex[2]) == 0)
                << what;
        }
        EXPECT_GT(hits, 30) << CaseName(k);
    }
}

// One triangle stored twice with opposite windings, each under its own inner node:
// the ray meets both at the same distance, and the answer is the copy the walk's order
// reaches first (the first inner child), whichever of the two boxes the ray enters first.
TEST(MeshQueries, RayTieGoesToTheFirstTriangleInWalkOrderWhateverTheBoxOrder) {
    for (const bool firstBoxIsNear : {false, true}) {
        MeshImageLayout layout;
        layout.vertices = {Vector4{0, 0, 0, 0}, Vector4{1, 0, 0, 0}, Vector4{0, 0, 1, 0}};
        layout.triangles = {{0, 1, 2}, {0, 2, 1}};  // normals down, then up
        const MeshNodeLayout tight{Vector4{1, 0, 1, 0}, Vector4{0, 0, 0, 0}};
        const MeshNodeLayout tall{Vector4{2, 1, 2, 0}, Vector4{-1, -5, -1, 0}};
        MeshNodeLayout root = tall, first = firstBoxIsNear ? tall : tight, second = firstBoxIsNear ? tight : tall;
        root.childCount = 2, root.firstChild = 1;
        first.childCount = 1, first.firstChild = 3;
        second.childCount = 1, second.firstChild = 4;
        MeshNodeLayout leafA = tight, leafB = tight;
        leafA.triangleCount = 1, leafA.firstTriangle = 0;
        leafB.triangleCount = 1, leafB.firstTriangle = 1;
        layout.nodes = {root, first, second, leafA, leafB};
        PlacedMesh mesh;
        ASSERT_TRUE(mesh.Load(WriteMeshImage(layout), true, false));
        const S_RAY ray{Vector4{0.25f, 3, 0.25f, 0}, Vector4{0, -1, 0, 0}};
        Vector4 point, normal;
        ASSERT_TRUE(CastRayTriangleMesh(&point, &normal, mesh.instance, ray, nullptr)) << firstBoxIsNear;
        EXPECT_EQ(point.y, 0.0f) << firstBoxIsNear;
        EXPECT_EQ(normal.y, -1.0f) << firstBoxIsNear;
    }
}

// A ray bounded by a maximum length answers as the unbounded cast cut at that length in
// world units, on a mesh placed with a scale below and above 1 (the bound is carried into
// mesh space, where the search prunes by it): bounds just past and just short of the hit,
// across the fan-outs, culled or not.
TEST(MeshQueries, ABoundedRayIsTheUnboundedHitWithinItsLength) {
    const float s = std::sqrt(0.5f);
    for (const MeshCase& k : kMeshCases) {
        for (const float scale : {1.0f, 0.5f, 2.0f}) {
            PlacedMesh mesh;
            LoadTerrain(&mesh, k);
            SetInstanceTransform(&mesh.instance, Quaternion{0, s, 0, s}, scale, Vector4{3, 1, -2, 0});
            ShapeRng rng(41);
            int cut = 0, kept = 0;
            for (int i = 0; i < 200; ++i) {
                const std::string what = CaseName(k) + " scale " + std::to_string(scale) + " case " + std::to_string(i);
                Vector4 d{rng.Uniform(-0.6f, 0.6f), -1.0f, rng.Uniform(-0.6f, 0.6f), 0};
                d = WithW(d * (1.0f / Length3(d)), 0.0f);
                // Above the placed terrain (local x, z within 6 of its middle).
                const Vector4 above{rng.Uniform(-6, 6), rng.Uniform(2, 6), rng.Uniform(-6, 6), 0};
                const S_RAY ray{Vector4{3, 1, -2, 0} + above * scale, d};
                const uint8_t cull = uint8_t(i % 2);
                const S_RAY_QUERY_OPTIONS unbounded{cull, 0.0f};
                Vector4 p0, n0;
                const bool hit = CastRayTriangleMesh(&p0, &n0, mesh.instance, ray, &unbounded);
                const float far = hit ? Length3(p0 - ray.origin) : 4.0f;
                for (const float length : {far * 1.001f, far * 0.999f, far * 0.5f, far * 3.0f}) {
                    const S_RAY_QUERY_OPTIONS bounded{cull, length};
                    Vector4 p1{9, 9, 9, 9}, n1{9, 9, 9, 9};
                    const bool within = hit && Length3(p0 - ray.origin) <= length;
                    ASSERT_EQ(CastRayTriangleMesh(&p1, &n1, mesh.instance, ray, &bounded), within)
                        << what << " length " << length;
                    if (within) {
                        ++kept;
                        EXPECT_EQ(Dist2(p1, p0), 0.0f) << what;
                        EXPECT_EQ(Dist2(n1, n0), 0.0f) << what;
                    } else {
                        cut += hit ? 1 : 0;
                        EXPECT_EQ(p1.x, 9.0f) << "untouched without a hit " << what;
                    }
                }
            }
            EXPECT_GT(kept, 50) << CaseName(k) << " scale " << scale;
            EXPECT_GT(cut, 50) << CaseName(k) << " scale " << scale;
        }
    }
}

// A mesh placed by a turn, a scale of 2 and a shift answers as the plain mesh does for
// the shape carried back: a sphere at the same place relative to the mesh.
TEST(MeshQueries, PlacedMeshAnswersInWorldSpace) {
    PlacedMesh mesh;
    LoadTerrain(&mesh, kMeshCases[1]);
    PlacedMesh placed;
    LoadTerrain(&placed, kMeshCases[1]);
    const float s = std::sqrt(0.5f);
    SetInstanceTransform(&placed.instance, Quaternion{0, s, 0, s}, 2.0f, Vector4{10, 0, 0, 0});
    // The instance turns +x to -z: local (x, y, z) -> world (2z + 10, 2y, -2x).
    ShapeRng rng(3);
    for (int i = 0; i < 100; ++i) {
        const Vector4 local{rng.Uniform(-6, 6), rng.Uniform(-2, 3), rng.Uniform(-6, 6), 0};
        const float r = rng.Uniform(0.1f, 1.0f);
        S_SPHERE a, b;
        SetSphere(&a, local, r);
        SetSphere(&b, Vector4{2 * local.z + 10, 2 * local.y, -2 * local.x, 0}, 2 * r);
        EXPECT_EQ(OverlapShapeMesh(a, mesh.instance), OverlapShapeMesh(b, placed.instance)) << i;
        Vector4 pa, qa, pb, qb;
        const bool apartA = ClosestPointsShapeMesh(&pa, &qa, a, mesh.instance);
        ASSERT_EQ(apartA, ClosestPointsShapeMesh(&pb, &qb, b, placed.instance)) << i;
        if (apartA) {
            EXPECT_NEAR(std::sqrt(Dist2(pb, qb)), 2 * std::sqrt(Dist2(pa, qa)), 1e-4f) << i;
        }
    }
}

// A placed prism hull against the terrain: the convex kind of the walks.
TEST(MeshQueries, ConvexHullAgainstAMeshEqualsALoopOverAllTriangles) {
    std::vector<Vector4> v;
    std::vector<HullFace> faces;
    MakeHullPrism(6, 0.8f, 0.4f, &v, &faces);
    PlacedHull hull;
    ASSERT_TRUE(hull.Load(WriteHullImage(v, faces, false)));
    for (const MeshCase& k : {kMeshCases[0], kMeshCases[1], kMeshCases[4]}) {
        PlacedMesh mesh;
        LoadTerrain(&mesh, k);
        ShapeRng rng(23);
        int hits = 0;
        for (int i = 0; i < 60; ++i) {
            const Vector4 at{rng.Uniform(-5, 5), rng.Uniform(-2, 2.5f), rng.Uniform(-5, 5), 0};
            const Vector4 axis = rng.UnitVector();
            const float angle = rng.Uniform(0, 3), s = std::sin(angle * 0.5f);
            SetInstanceTransform(&hull.instance, Quaternion{axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)},
                                 1.0f, at);
            S_SHAPE_INSTANCE moved = hull.instance;
            const Matrix44 inverse = InverseOfIdentity();
            Matrix44Product(&moved.matrix, &hull.instance.matrix, &inverse);
            bool loopOverlap = false, loopTouch = false;
            float loopBest = FLT_MAX;
            ForEveryTriangle(mesh, [&](const S_TRIANGLE& t) {
                loopOverlap = loopOverlap || OverlapConvexShape(moved, t);
                Vector4 p, q;
                if (!ClosestPointsConvexShape(&p, &q, moved, t)) {
                    loopTouch = true;
                } else {
                    loopBest = std::fmin(loopBest, Dist2(p, q));
                }
            });
            const std::string what = CaseName(k) + " case " + std::to_string(i);
            EXPECT_EQ(OverlapConvexMesh(hull.instance, mesh.instance), loopOverlap) << what;
            Vector4 p, q;
            const bool apart = ClosestPointsConvexMesh(&p, &q, hull.instance, mesh.instance);
            EXPECT_EQ(apart, !loopTouch) << what;
            if (apart && !loopTouch) {
                EXPECT_EQ(Dist2(p, q), loopBest) << what;
            }
            hits += loopOverlap ? 1 : 0;
        }
        EXPECT_GT(hits, 10) << CaseName(k);
    }
}

}  // namespace
}  // namespace collisiontest
