// Shapes against a placed triangle mesh as lists of penetrated triangles, checked
// against a loop over every triangle of the lists the image was written from; point
// containment, the placed mesh's bounds and orientation, and the sweep entry.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/collision/BoxTriangle.h"
#include "engine/collision/HullSupport.h"
#include "engine/collision/ConvexPairQueries.h"
#include "engine/collision/MeshHitQueries.h"
#include "engine/collision/MeshQueries.h"
#include "engine/collision/PairQueries.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/SphereQueries.h"
#include "engine/collision/TrianglePairs.h"
#include "engine/math/Math.h"
#include "tools/collision/HullImageWriter.h"
#include "tools/collision/MeshHitOracle.h"
#include "tools/collision/MeshImageWriter.h"
#include "tools/collision/PlacedCollisionData.h"

namespace collisiontest {
namespace {

using namespace fzgl;

// A flat 16 x 16 grid (512 triangles, 4 m wide) scaled by 2 and turned a quarter about
// y: the surface is the plane y = 3 over x in [-3, 5], z in [-4, 4], cells of 0.5 m.
struct FlatPlacedGrid {
    std::vector<Vector4> vertices;
    std::vector<MeshTriangleIndices> triangles;
    PlacedMesh mesh;
    // The same triangles under the instance's placement, in list order. They are the reference
    // that tests loop over, so they must match the transform set in Load.
    std::vector<S_TRIANGLE> world;

    // Builds the flat grid, writes it as a mesh image, loads it and then places it. Returns false
    // if the image doesn't load, leaving the placement unset and `world` empty, so callers assert
    // on the result. `fanOut` and `leafSize` change the shape of the tree, not the triangles.
    bool Load(bool mirrored, uint32_t fanOut, uint32_t leafSize) {
        MakeTerrainGrid(16, 0.25f, 0.0f, 1, &vertices, &triangles);
        if (!mesh.Load(WriteMeshImage(BuildMeshTree(vertices, triangles, fanOut, leafSize)), true, mirrored)) return false;
        // A quaternion holds the sine and cosine of half the angle: both are sqrt(0.5) for 45
        // degrees, which makes the quarter turn.
        const float h = std::sqrt(0.5f);
        // Must come before `world` is built, because WorldMeshTriangles takes the placed instance.
        // The 4 m grid becomes 8 m wide, and the move by (1, 3, 0) puts x in [-3, 5].
        SetInstanceTransform(&mesh.instance, Quaternion{0, h, 0, h}, 2.0f, Vector4{1, 3, 0, 0});
        world = WorldMeshTriangles(vertices, triangles, mesh.instance);
        return true;
    }
};

using HitQuery = std::function<int(const S_SHAPE_INSTANCE&, S_MESH_HIT*, uint64_t)>;
using TriangleTest = std::function<bool(const S_TRIANGLE&)>;

// One shape seen two ways: `query` walks the mesh and fills a hit list, and `overlaps` tests the
// same shape against a single triangle. Both must hold the same shape for the comparison to mean
// anything.
struct HitCase {
    std::string name;
    HitQuery query;
    TriangleTest overlaps;  // the pair test on a world triangle
    // Stated by hand for each case and asserted against the real count, so a case that is meant to
    // compare complete lists can't silently become a truncated one.
    bool manyHits;          // more than the list holds
};

// `a` and `b` are the centres of the end caps, so the capsule reaches `radius` beyond each of
// them.
S_CAPSULE HitTestCapsule(const Vector4& a, const Vector4& b, float radius) {
    S_CAPSULE c;
    SetCapsuleFromSegment(&c, S_SEGMENT{a, b}, radius);
    return c;
}

// The lambdas capture by value, because the shapes are locals and the cases outlive this call.
// That also holds for `hull`: capturing a reference with [=] copies the instance it refers to, so
// the caller must place the hull before making the cases.
std::vector<HitCase> MakeHitCases(const S_SHAPE_INSTANCE& hull) {
    std::vector<HitCase> cases;
    // The lowest point is at 3.3 - 0.4 = 2.9, which is 0.1 under the plane.
    const S_SPHERE sphere{Vector4{0.3f, 3.3f, 0.2f, 0}, 0.4f};
    cases.push_back({"sphere", [=](auto& m, auto* o, uint64_t c) { return CollideMeshSphere(m, o, sphere, c); },
                     [=](const S_TRIANGLE& t) { return OverlapSphereTriangle(sphere, t); }, false});
    // Runs 4 m along x, across many 0.5 m cells, with its underside at 3.2 - 0.3 = 2.9.
    const S_CAPSULE capsule = HitTestCapsule(Vector4{-2, 3.2f, 0.1f, 0}, Vector4{2, 3.2f, 0.1f, 0}, 0.3f);
    cases.push_back({"capsule", [=](auto& m, auto* o, uint64_t c) { return CollideMeshCapsule(m, o, capsule, c); },
                     [=](const S_TRIANGLE& t) { return OverlapCapsuleTriangle(capsule, t); }, false});
    // Centred on the plane itself with its axis along the plane's normal, so the surface cuts it
    // through the middle.
    const S_CYLINDER cylinder{Vector4{0.4f, 3.0f, -0.6f, 0}, Vector4{0, 1, 0, 0}, 0.1f, 0.6f};
    cases.push_back({"cylinder", [=](auto& m, auto* o, uint64_t c) { return CollideMeshCylinder(m, o, cylinder, c); },
                     [=](const S_TRIANGLE& t) { return OverlapCylinderTriangle(cylinder, t); }, false});
    // Turns the box by 0.5 radians about y, so its sides don't line up with the grid. The three
    // axes stay unit length and at right angles to each other.
    const float cs = std::cos(0.5f), sn = std::sin(0.5f);
    const S_ORIENTED_BOX box{Vector4{0.2f, 3.0f, 0.3f, 0},
                             {Vector4{cs, 0, -sn, 0}, Vector4{0, 1, 0, 0}, Vector4{sn, 0, cs, 0}},
                             Vector4{0.7f, 0.1f, 0.4f, 0}};
    cases.push_back({"oriented box", [=](auto& m, auto* o, uint64_t c) { return CollideMeshOrientedBox(m, o, box, c); },
                     [=](const S_TRIANGLE& t) { return OverlapBoxTriangle(box, t); }, false});
    // The maximum corner comes first. The box spans x from -1.1 to 2.2 and z from -1.3 to 1.9,
    // which touches 8 x 7 cells of two triangles each, far more than the 64 hits a list holds.
    const S_AABB aabb{Vector4{2.2f, 3.05f, 1.9f, 0}, Vector4{-1.1f, 2.9f, -1.3f, 0}};
    // The pair test takes an oriented box, so the reference uses the converted box while the query
    // gets the original one.
    S_ORIENTED_BOX aabbAsBox;
    AabbToOrientedBox(&aabbAsBox, aabb);
    cases.push_back({"aabb", [=](auto& m, auto* o, uint64_t c) { return CollideMeshAabb(m, o, aabb, c); },
                     [=](const S_TRIANGLE& t) { return OverlapBoxTriangle(aabbAsBox, t); }, true});
    // Crosses y = 3 halfway along, at (0.2, 3, 0.175), clear of the grid lines, which lie at
    // multiples of 0.5.
    const S_SEGMENT segment{Vector4{0.1f, 2.5f, 0.1f, 0}, Vector4{0.3f, 3.5f, 0.25f, 0}};
    cases.push_back({"segment", [=](auto& m, auto* o, uint64_t c) { return CollideMeshSegment(m, o, segment, c); },
                     [=](const S_TRIANGLE& t) { return OverlapSegmentTriangle(segment, t); }, false});
    S_TRIANGLE triangle{};
    triangle.vertex[0] = Vector4{0.1f, 2.8f, 0.15f, 0};  // crossing y = 3 clear of grid corners
    triangle.vertex[1] = Vector4{1.1f, 3.2f, 0.1f, 0};
    triangle.vertex[2] = Vector4{0.6f, 3.2f, 1.2f, 0};
    // The plane is derived from the vertices, so this has to follow the three assignments and be
    // repeated if a vertex changes.
    UpdateTrianglePlane(&triangle);
    cases.push_back({"triangle", [=](auto& m, auto* o, uint64_t c) { return CollideMeshTriangle(m, o, triangle, c); },
                     [=](const S_TRIANGLE& t) { return OverlapTriangleTriangle(triangle, t); }, false});
    // A hexagonal prism (half height 0.2) tipped slightly, its base 0.1 under the plane.
    cases.push_back({"convex hull", [=](auto& m, auto* o, uint64_t c) { return CollideMeshConvexMesh(m, o, hull, c); },
                     [=](const S_TRIANGLE& t) { return OverlapConvexShape(hull, t); }, false});
    return cases;
}

// The reference is a plain loop over the world triangles with the pair test. The query may report
// hits in another order, so each hit is matched to a different expected triangle. With equal
// counts that proves the two sets are the same; for a truncated list it proves that the hits are
// distinct and valid.
TEST(MeshHitQueries, HitListsEqualALoopOverAllTriangles) {
    std::vector<Vector4> hullVertices;
    std::vector<HullFace> faces;
    MakeHullPrism(6, 0.8f, 0.2f, &hullVertices, &faces);
    PlacedHull hull;
    ASSERT_TRUE(hull.Load(WriteHullImage(hullVertices, faces, false)));
    // Used as a half angle, so the prism tips by 0.1 radians about x.
    const float tip = 0.05f;
    SetInstanceTransform(&hull.instance, Quaternion{std::sin(tip), 0, 0, std::cos(tip)}, 1.0f,
                         Vector4{-0.7f, 3.1f, 1.3f, 0});
    for (const bool mirrored : {false, true}) {
        FlatPlacedGrid grid;
        ASSERT_TRUE(grid.Load(mirrored, 4, 3));
        for (const HitCase& k : MakeHitCases(hull.instance)) {
            SCOPED_TRACE(k.name + (mirrored ? " mirrored" : ""));
            std::vector<S_TRIANGLE> expected;
            for (const S_TRIANGLE& t : grid.world) {
                if (k.overlaps(t)) expected.push_back(t);
            }
            // Without this, a shape that misses the mesh would pass by comparing two empty lists.
            ASSERT_FALSE(expected.empty());
            ASSERT_EQ(k.manyHits, expected.size() > kMeshHitCapacity) << expected.size();
            S_MESH_HIT hits[kMeshHitCapacity];
            const int n = k.query(grid.mesh.instance, hits, kMeshHitCapacity);
            // A full list is cut at its capacity. Below that the counts must agree exactly, which
            // catches missed triangles, since the matching below only catches wrong or repeated
            // ones.
            ASSERT_EQ(size_t(n), std::min<size_t>(expected.size(), kMeshHitCapacity));
            // Marks expected triangles that are already claimed, so a triangle reported twice
            // fails on its second match.
            std::vector<bool> used(expected.size(), false);
            for (int i = 0; i < n; ++i) {
                const S_MESH_HIT& h = hits[i];
                size_t j = 0;
                while (j < expected.size() && (used[j] || !SameWorldTriangle(h.triangle, expected[j], 1e-4f))) ++j;
                ASSERT_LT(j, expected.size()) << "hit " << i << " is no overlapping triangle, or a repeat";
                used[j] = true;
                // World plane, facing as the placement winds it; the triangle point on it.
                EXPECT_NEAR(h.triangle.plane.nd.y, mirrored ? -1.0f : 1.0f, 1e-5f);
                EXPECT_NEAR(h.pointTriangle.y, 3.0f, 1e-4f);
                EXPECT_EQ(h.pointShape.w, 0.0f);
            }
        }
    }
}

// Appends 66 contacts numbered 0 to 65. The first 63 keep their slots, while the last slot is
// overwritten by each later contact, so it ends up holding number 65.
TEST(MeshHitQueries, AFullListKeepsTheFirstSixtyThreeAndTheLatest) {
    S_MESH_HIT_LIST list;
    // The list is declared without an initialiser, and appending depends on the count.
    list.count = 0;
    S_TRIANGLE t{};
    for (int i = 0; i < 66; ++i) {
        t.vertex[0].x = float(i);
        // The points go in with w = 1 so that the check for w = 0 at the end shows that appending
        // clears it.
        AppendTriangleContact(&list, t, Vector4{float(i), 0, 0, 1}, Vector4{0, float(i), 0, 1});
    }
    ASSERT_EQ(list.count, kMeshHitCapacity);
    for (uint32_t i = 0; i < 63; ++i) EXPECT_EQ(list.hits[i].triangle.vertex[0].x, float(i));
    EXPECT_EQ(list.hits[63].triangle.vertex[0].x, 65.0f);
    EXPECT_EQ(list.hits[63].pointTriangle.y, 65.0f);
    EXPECT_EQ(list.hits[63].pointShape.w, 0.0f);  // points are kept with w 0
}

TEST(MeshHitQueries, SphereAcrossAFaceReportsItsDeepestPointAndCapacityCuts) {
    FlatPlacedGrid grid;
    ASSERT_TRUE(grid.Load(false, 2, 1));
    // Sunk 0.1 into the plane y = 3: the triangle under the centre is met along its
    // normal, so the shape point is the sphere's lowest point and the other its foot.
    const S_SPHERE sphere{Vector4{0.3f, 3.3f, 0.2f, 0}, 0.4f};
    S_MESH_HIT hits[kMeshHitCapacity];
    const int n = CollideMeshSphere(grid.mesh.instance, hits, sphere, kMeshHitCapacity);
    // The plane cuts the sphere in a circle of radius sqrt(0.16 - 0.09), about 0.26. That reaches
    // over the cell borders at x = 0.5 and z = 0, both 0.2 from the centre, so neighbouring cells
    // are hit too.
    ASSERT_GE(n, 3);
    int underCentre = 0;
    for (int i = 0; i < n; ++i) {
        const Vector4& p = hits[i].pointShape;
        // Picks out the triangle under the centre. Triangles off to the side are met at an edge or
        // corner, along a slanted direction, so their shape points have another x or z.
        if (std::fabs(p.x - 0.3f) < 1e-4f && std::fabs(p.z - 0.2f) < 1e-4f) {
            ++underCentre;
            EXPECT_NEAR(p.y, 2.9f, 1e-4f);
            EXPECT_NEAR(hits[i].pointTriangle.x, 0.3f, 1e-4f);
            EXPECT_NEAR(hits[i].pointTriangle.z, 0.2f, 1e-4f);
        }
    }
    EXPECT_GE(underCentre, 1);

    S_MESH_HIT few[2];
    EXPECT_EQ(CollideMeshSphere(grid.mesh.instance, few, sphere, 0), 0);
    // A smaller capacity must give the start of the full list, in the same order. The comparison
    // is exact and relies on `hits` still holding the full result, which the last query of this
    // test reuses as its buffer.
    ASSERT_EQ(CollideMeshSphere(grid.mesh.instance, few, sphere, 2), 2);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(SameWorldTriangle(few[i].triangle, hits[i].triangle, 0.0f));
    // Lifted clear: nothing.
    EXPECT_EQ(CollideMeshSphere(grid.mesh.instance, hits, S_SPHERE{Vector4{0.3f, 3.5f, 0.2f, 0}, 0.4f},
                                kMeshHitCapacity),
              0);
}

// The contact planes carry no triangle to compare, so order is checked through depth: plane i must
// have the depth given by the distance between the two points of hit i.
TEST(MeshHitQueries, CapsuleContactPlanesAreTheFirstFifteenHitsInOrder) {
    FlatPlacedGrid grid;
    ASSERT_TRUE(grid.Load(true, 3, 2));
    // Tilted along x, so every triangle under it has its own depth and order shows.
    const S_CAPSULE capsule = HitTestCapsule(Vector4{-2, 3.1f, 0.1f, 0}, Vector4{2, 3.25f, 0.1f, 0}, 0.3f);
    S_MESH_HIT hits[kMeshHitCapacity];
    const int n = CollideMeshCapsule(grid.mesh.instance, hits, capsule, kMeshHitCapacity);
    // At least 16 hits are needed to show that the result of 15 is a cut and not simply all there
    // was.
    ASSERT_GE(n, 16);
    S_MESH_CONTACT planes[kMeshCapsuleContactCapacity];
    ASSERT_EQ(GetCapsuleMeshContactPlanes(grid.mesh.instance, planes, capsule), 15);
    for (int i = 0; i < 15; ++i) {
        const Vector4 d{hits[i].pointShape.x - hits[i].pointTriangle.x, hits[i].pointShape.y - hits[i].pointTriangle.y,
                        hits[i].pointShape.z - hits[i].pointTriangle.z, 0};
        // Depth is stored as a negative distance: a shape point 0.2 behind the surface gives w =
        // -0.2.
        EXPECT_NEAR(planes[i].normalDepth.w, -std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1e-4f) << i;
    }
}

// A closed cube of side 2 (12 outward triangles) scaled by 2 and moved to x = 5.
void LoadCube(PlacedMesh* mesh, uint32_t leafSize, bool mirrored) {
    // ASSERT_TRUE returns from the function it stands in, which is why this helper returns void
    // and fills a mesh passed in by the caller.
    std::vector<Vector4> v;
    // The bits of i choose the signs of x, y and z in that order: i = 5 sets bits 0 and 2 and
    // gives (1, -1, 1).
    for (int i = 0; i < 8; ++i) v.push_back(Vector4{i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f, 0});
    // Two triangles for each face, in the order -z, +z, -y, +y, -x, +x. The winding matters: for
    // {0, 2, 3} the edge cross product points to -z, out of the cube. Swapping two indices would
    // turn that plane inward and break containment.
    const std::vector<MeshTriangleIndices> t = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                                {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    ASSERT_TRUE(mesh->Load(WriteMeshImage(BuildMeshTree(v, t, 2, leafSize)), true, mirrored));
    // No rotation. The placed cube spans x from 3 to 7, and y and z from -2 to 2, which the probe
    // points are chosen against.
    SetInstanceTransform(&mesh->instance, Quaternion{0, 0, 0, 1}, 2.0f, Vector4{5, 0, 0, 0});
}

TEST(MeshHitQueries, PointContainmentIsBehindOrOnEveryPlaneOfAReachedLeaf) {
    struct Probe {
        Vector4 point;
        bool inside;
    };
    // A point exactly on a face counts as inside, while one 1 cm beyond it doesn't. The last probe
    // lies far outside the mesh bounds.
    const Probe probes[] = {{{5, 0, 0, 0}, true},       {{6.9f, 1.5f, -1, 0}, true}, {{7, 0, 0, 0}, true},  // on a face
                            {{7.01f, 0, 0, 0}, false},  {{5, 2.5f, 0, 0}, false},     {{-40, 0, 0, 0}, false}};
    for (const uint32_t leafSize : {4000u, 6u}) {  // the root a leaf, then two leaves of a face-split tree
        PlacedMesh cube;
        LoadCube(&cube, leafSize, false);
        for (const Probe& p : probes) {
            EXPECT_EQ(IsPointInsideTriangleMesh(cube.instance, p.point), p.inside)
                << "leaf size " << leafSize << " at " << p.point.x << ", " << p.point.y;
        }
    }
    // Mirrored winding turns every plane inward: the centre is in front of them all.
    PlacedMesh inverted;
    LoadCube(&inverted, 4000, true);
    EXPECT_FALSE(IsPointInsideTriangleMesh(inverted.instance, Vector4{5, 0, 0, 0}));
}

TEST(MeshHitQueries, PlacedBoundsCentreAndOrientation) {
    FlatPlacedGrid grid;
    ASSERT_TRUE(grid.Load(false, 4, 3));
    S_AABB box;
    GetTriangleMeshAabb(grid.mesh.instance, &box);
    // The surface is flat, so its bounds have no thickness: minimum and maximum y are both 3.
    const float expectMin[3] = {-3, 3, -4}, expectMax[3] = {5, 3, 4};
    const float gotMin[3] = {box.minimum.x, box.minimum.y, box.minimum.z};
    const float gotMax[3] = {box.maximum.x, box.maximum.y, box.maximum.z};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(gotMin[k], expectMin[k], 1e-4f) << k;
        EXPECT_NEAR(gotMax[k], expectMax[k], 1e-4f) << k;
    }
    Vector4 centre;
    GetTriangleMeshCenter(grid.mesh.instance, &centre);
    EXPECT_NEAR(centre.x, 1.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 3.0f, 1e-4f);
    EXPECT_NEAR(centre.z, 0.0f, 1e-4f);
    Quaternion q;
    GetMeshOrientation(grid.mesh.instance, &q);
    // q and -q describe the same rotation, so the sign is normalised by w before comparing. The
    // expected w is about 0.707, far enough from zero for rounding not to flip the sign.
    const float h = std::sqrt(0.5f), sign = q.w < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * q.x, 0.0f, 1e-5f);
    EXPECT_NEAR(sign * q.y, h, 1e-5f);
    EXPECT_NEAR(sign * q.z, 0.0f, 1e-5f);
    EXPECT_NEAR(sign * q.w, h, 1e-5f);
}

TEST(MeshHitQueries, SweepEntryStopsOnTheFaceItMovesInto) {
    FlatPlacedGrid grid;
    ASSERT_TRUE(grid.Load(false, 4, 3));
    // Lowest point at y = 3.7: it meets the plane y = 3 after 0.7 of a 2 m drop.
    const S_CAPSULE capsule = HitTestCapsule(Vector4{-0.5f, 4, 0.1f, 0}, Vector4{0.5f, 4, 0.1f, 0}, 0.3f);
    // Starts outside the range 0 to 1, so a query that left the time unwritten would fail the
    // check below.
    float t = -1;
    Vector4 n{};
    ASSERT_TRUE(SweepCapsuleAgainstTriangleMesh(grid.mesh.instance, &t, &n, capsule, Vector4{0, -2, 0, 0}));
    // Time is a fraction of the motion, not a distance: 0.7 m of a 2 m drop is 0.35.
    EXPECT_NEAR(t, 0.35f, 0.01f);
    EXPECT_NEAR(n.y, 1.0f, 1e-4f);
    // Moving away meets nothing.
    EXPECT_FALSE(SweepCapsuleAgainstTriangleMesh(grid.mesh.instance, &t, &n, capsule, Vector4{0, 2, 0, 0}));
    // A miss reports the whole motion as free, with time exactly 1.
    EXPECT_EQ(t, 1.0f);
}

// The first time the capsule, stepped along the motion, overlaps the mesh: coarse steps,
// then fine ones inside the first overlapping coarse step. 2 when it never does.
float SteppedFirstContact(const S_SHAPE_INSTANCE& mesh, const S_CAPSULE& capsule, const Vector4& motion) {
    // Only the centre moves; axis, length and radius stay as they are, so this is a pure
    // translation like the sweep.
    auto overlapsAt = [&](float t) {
        S_CAPSULE moved = capsule;
        moved.centre = Vector4{capsule.centre.x + motion.x * t, capsule.centre.y + motion.y * t,
                               capsule.centre.z + motion.z * t, capsule.centre.w};
        return OverlapShapeMesh(moved, mesh);
    };
    // For a 7 m motion a coarse step is 1.75 cm and a fine one 0.35 mm. A contact that begins and
    // ends between two coarse steps goes unseen.
    const int coarse = 400, fine = 50;
    for (int k = 0; k <= coarse; ++k) {
        if (!overlapsAt(float(k) / coarse)) continue;
        // Already overlapping at the start, so there is no earlier clear step to refine from.
        if (k == 0) return 0.0f;
        for (int j = 1; j <= fine; ++j) {
            // Steps from the last clear coarse position towards the overlapping one: k = 200 and j
            // = 10 give (199 + 0.2) / 400 = 0.498.
            const float t = (float(k - 1) + float(j) / fine) / coarse;
            if (overlapsAt(t)) return t;
        }
        return float(k) / coarse;
    }
    return 2.0f;
}

// Compares the sweep with an independent answer found by stepping the overlap query. The tolerance
// is one-sided on purpose: stopping slightly early is accepted, passing the first overlap is not.
TEST(MeshHitQueries, SweepEntryAgreesWithSteppingTheCapsuleAlongTheMotion) {
    std::vector<Vector4> vertices;
    std::vector<MeshTriangleIndices> triangles;
    MakeTerrainGrid(12, 1.0f, 1.5f, 7, &vertices, &triangles);  // hills over [-6, 6]
    PlacedMesh mesh;
    ASSERT_TRUE(mesh.Load(WriteMeshImage(BuildMeshTree(vertices, triangles, 4, 3)), true, false));
    const float turn = 0.2f;
    // The hills become 18 m wide, turned by 0.4 radians and centred on x = 2, z = 3.
    SetInstanceTransform(&mesh.instance, Quaternion{0, std::sin(turn), 0, std::cos(turn)}, 1.5f, Vector4{2, -1, 3, 0});
    std::mt19937 random(41);
    // Start points lie at most about 7.1 m from the mesh centre and drift sideways by at most 1.4
    // m. That stays within the 9 m from the centre to the nearest border, so each drop ends over
    // terrain. Widening either range can break this.
    std::uniform_real_distribution<float> across(-5.0f, 5.0f), sideways(-1.0f, 1.0f), tilt(-0.5f, 0.5f);
    int hits = 0;
    for (int i = 0; i < 40; ++i) {
        // Braces evaluate their members from left to right, so x takes the first random number and
        // z the second. Function call arguments would give no such order.
        const Vector4 centre{2 + across(random), 3.5f, 3 + across(random), 0};
        S_CAPSULE capsule;
        // Normalises (ax, 1, az), so the axis has unit length and stays within about 35 degrees of
        // upright.
        const float ax = tilt(random), az = tilt(random), len = std::sqrt(ax * ax + az * az + 1.0f);
        SetCapsule(&capsule, centre, Vector4{ax / len, 1 / len, az / len, 0}, 0.6f, 0.3f);
        const Vector4 motion{sideways(random), -7.0f, sideways(random), 0};
        const float expected = SteppedFirstContact(mesh.instance, capsule, motion);
        float t = -1;
        Vector4 n{};
        const bool hit = SweepCapsuleAgainstTriangleMesh(mesh.instance, &t, &n, capsule, motion);
        // The stepping returns 2 when it finds no contact, so this also rejects a drop that misses
        // the hills.
        ASSERT_LE(expected, 1.0f) << i;  // every drop reaches the hills
        ASSERT_TRUE(hit) << i;
        ++hits;
        // Never past the first overlap; at most a few centimetres (of 7 m) short of it.
        EXPECT_LE(t, expected + 1e-3f) << i;
        // 0.006 of a 7 m motion is about 4 cm.
        EXPECT_GE(t, expected - 0.006f) << i;
        EXPECT_NEAR(Length3(n), 1.0f, 1e-5f);
        // The normal faces against the motion, out of the surface that was hit.
        EXPECT_LT(Dot3V(n, motion), 0.0f);
    }
    EXPECT_EQ(hits, 40);

    // Starting sunk into the surface and pushing on into it: time 0.
    S_CAPSULE sunk;
    const Vector4 on{2, 0, 3, 0};
    S_RAY down{Vector4{on.x, 10, on.z, 1}, Vector4{0, -1, 0, 0}};
    Vector4 ground, groundNormal;
    ASSERT_TRUE(CastRayTriangleMesh(&ground, &groundNormal, mesh.instance, down, nullptr));
    // The upright capsule reaches 0.6 + 0.3 = 0.9 m below its centre, so a centre 0.85 m above the
    // ground leaves it 5 cm deep.
    SetCapsule(&sunk, Vector4{on.x, ground.y + 0.85f, on.z, 0}, Vector4{0, 1, 0, 0}, 0.6f, 0.3f);
    float t = -1;
    Vector4 n{};
    ASSERT_TRUE(SweepCapsuleAgainstTriangleMesh(mesh.instance, &t, &n, sunk, Vector4{0, -1, 0, 0}));
    EXPECT_EQ(t, 0.0f);
    // A short motion that ends 1 m above the ground: no contact, time 1.
    SetCapsule(&sunk, Vector4{on.x, ground.y + 3.0f, on.z, 0}, Vector4{0, 1, 0, 0}, 0.6f, 0.3f);
    // The lowest point starts 3.0 - 0.9 = 2.1 m above the ground under the centre, and the motion
    // takes away 1.1 m of that.
    EXPECT_FALSE(SweepCapsuleAgainstTriangleMesh(mesh.instance, &t, &n, sunk, Vector4{0, -1.1f, 0, 0}));
    EXPECT_EQ(t, 1.0f);
}

}  // namespace
}  // namespace collisiontest
