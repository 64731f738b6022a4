// Contact queries against triangle meshes: the contact buffers, the deepest contact with
// its features and thick-triangle retry, the combined push-out, and the answers of
// different trees over one mesh agreeing.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/collision/ContactRecord.h"
#include "engine/collision/MeshContactQueries.h"
#include "engine/collision/MeshContactRecords.h"
#include "engine/collision/ShapeOps.h"
#include "engine/math/Math.h"
#include "tests/engine/collision/PropertyTestSupport.h"
#include "engine/collision/MeshQueries.h"
#include "engine/collision/MeshWalk.h"
#include "tools/collision/HullImageWriter.h"
#include "tools/collision/MeshImageWriter.h"
#include "tools/collision/PlacedCollisionData.h"

namespace collisiontest {
namespace {

using namespace fzgl;

const Vector4 kUp{0, 1, 0, 0};

// One large triangle facing +y in the plane y = 0 (the root is a leaf).
void LoadGroundTriangle(PlacedMesh* mesh, bool mirrored = false) {
    const std::vector<Vector4> v = {{-10, 0, -10, 0}, {-10, 0, 20, 0}, {20, 0, -10, 0}};
    ASSERT_TRUE(mesh->Load(WriteMeshImage(BuildMeshTree(v, {{0, 1, 2}}, 2, 1)), false, mirrored));
}

S_SPHERE Sphere(const Vector4& c, float r) {
    S_SPHERE s;
    SetSphere(&s, c, r);
    return s;
}

TEST(MeshContactBuffers, AFullBufferOverwritesItsLastEntry) {
    S_MESH_PENETRATION_BUFFER penetrations;
    S_MESH_CONTACT_BUFFER contacts;
    S_TRIANGLE t{};
    const uint16_t ids[3] = {4, 5, 6};
    for (int i = 0; i < 65; ++i) {
        const Vector4 p{float(i), 0, 0, 1};
        AddMeshPenetrationEntry(&penetrations, t, p, p);
        AddMeshContactEntry(&contacts, t, p, p, ids, uint64_t(i), 0);
    }
    ASSERT_EQ(penetrations.count, 64u);
    ASSERT_EQ(contacts.count, 64u);
    for (int i = 0; i < 63; ++i) EXPECT_EQ(penetrations.entries[i].p.x, float(i));
    EXPECT_EQ(penetrations.entries[63].p.x, 64.0f);
    EXPECT_EQ(contacts.entries[63].triangleIndex, 64u);
    EXPECT_EQ(contacts.entries[62].triangleIndex, 62u);
    EXPECT_EQ(contacts.entries[0].p.w, 0.0f);  // stored with w 0
    EXPECT_EQ(contacts.entries[0].vertexIds[2], 6u);
}

TEST(MeshContactBuffers, ShapeExtents) {
    S_CAPSULE capsule;
    SetCapsule(&capsule, Vector4{}, kUp, 2.0f, 0.5f);
    EXPECT_EQ(GetQueryShapeExtent(capsule), 2.0f);
    EXPECT_EQ(GetQueryShapeExtent(S_SEGMENT{{0, 0, 0, 0}, {0, 1.9f, 0, 0}}), 1.0f);
    EXPECT_EQ(GetQueryShapeExtent(S_SEGMENT{{0, 0, 0, 0}, {0, 6, 0, 0}}), 3.0f);
    EXPECT_EQ(GetQueryShapeExtent(S_TRIANGLE{}), 1.0f);
    S_ORIENTED_BOX box;
    SetOrientedBox(&box, Vector4{}, Vector4{1, 0, 0, 0}, kUp, Vector4{0, 0, 1, 0}, Vector4{0.5f, 3, 1, 0});
    EXPECT_EQ(GetQueryShapeExtent(box), 3.0f);
}

TEST(MeshContactFeatures, MergeRulesAndVertexTrim) {
    S_MESH_CONTACT_ENTRY entry{};
    entry.triangleIndex = 77;
    const uint64_t vertex5 = MakeFeature(FEATURE_VERTEX, 5) | (uint64_t(3) << 22);  // with its following vertex
    const uint64_t edge53 = MakeEdgeFeature(5, 3);
    const uint64_t face = MakeTriangleFeature(FEATURE_FACE, 9);
    struct Case {
        uint64_t shape, triangle, wantShape, wantTriangle;
    };
    const Case cases[] = {
        {vertex5, edge53, MakeEdgeFeature(3, 5), edge53},                       // shape vertex meets an edge
        {MakeFeature(FEATURE_FACE, 1), edge53, MakeFeature(FEATURE_FACE, 1), MakeFeature(FEATURE_VERTEX, 5)},
        {edge53, vertex5, edge53, MakeEdgeFeature(3, 5)},                       // triangle vertex meets an edge
        {vertex5, vertex5, MakeFeature(FEATURE_VERTEX, 5), MakeTriangleFeature(FEATURE_FACE, 77)},
        {edge53, face, MakeFeature(FEATURE_VERTEX, 5), face},                   // an edge against a face
        {face, face, face, face},
    };
    for (const Case& c : cases) {
        uint64_t s = c.shape, t = c.triangle;
        MergeContactFeatures(&s, &t, entry);
        EXPECT_EQ(s, c.wantShape) << std::hex << c.shape << " " << c.triangle;
        EXPECT_EQ(t, c.wantTriangle) << std::hex << c.shape << " " << c.triangle;
    }
}

TEST(MeshContactFeatures, HullFeatureAfterTheRetry) {
    const uint64_t start = MakeFeature(FEATURE_VERTEX, 1) | (uint64_t(1) << 60);  // bits above the fields are kept
    const uint64_t face = ApplyRetryHullFeature(start, 7, 3, 5);
    EXPECT_EQ(face & 0xFF, uint64_t(FEATURE_HULL_FACE));
    EXPECT_EQ((face >> 8) & 0xFFFF, 3u);
    EXPECT_EQ((face >> 24) & 0xFFFF, 7u);
    EXPECT_EQ((face >> 40) & 0xFFFF, 5u);
    EXPECT_EQ(face >> 60, 1u);
    const uint64_t edge = ApplyRetryHullFeature(start, 4, 4, 9);
    EXPECT_EQ(GetFeatureType(edge), FEATURE_EDGE);
    EXPECT_EQ(GetFeatureId(edge), 4u);
    EXPECT_EQ(GetFeatureSecondId(edge), 9u);
    EXPECT_EQ(ApplyRetryHullFeature(start, 4, 9, 4), start);  // a = c
    EXPECT_EQ(ApplyRetryHullFeature(start, 4, 9, -1), start);  // c unset
}

TEST(MeshDeepestContact, SphereResting) {
    PlacedMesh mesh;
    LoadGroundTriangle(&mesh);
    S_CONTACT_MANIFOLD m{};
    ASSERT_EQ(ContactManifoldShapeMesh(&m, Sphere({1, 0.4f, 2, 0}, 0.5f), mesh.instance), 1);
    EXPECT_EQ(m.count, 1);
    ExpectNearV(m.contacts[0].pointA, Vector4{1, -0.1f, 2, 1}, 1e-5f);
    ExpectNearV(m.contacts[0].pointB, Vector4{1, 0, 2, 1}, 1e-5f);
    ExpectNearV(m.contacts[0].normal, Vector4{0, -1, 0, 0}, 1e-6f);
    EXPECT_EQ(m.contacts[0].featureA, MakeFeature(FEATURE_VERTEX, 0));
    EXPECT_EQ(m.contacts[0].featureB, MakeTriangleFeature(FEATURE_FACE, 0));
    // Apart: nothing.
    S_CONTACT_MANIFOLD none{};
    none.count = 9;
    EXPECT_EQ(ContactManifoldShapeMesh(&none, Sphere({1, 0.6f, 2, 0}, 0.5f), mesh.instance), 0);
    EXPECT_EQ(none.count, 9);  // an empty buffer writes nothing
}

// A centre behind the face meets the bare triangle along its normal; the thick
// triangle measures the way out through the front (0.3 behind, radius 0.5: 0.8).
TEST(MeshDeepestContact, ThickTriangleRetryBehindTheFace) {
    PlacedMesh mesh;
    LoadGroundTriangle(&mesh);
    S_CONTACT_MANIFOLD m{};
    ASSERT_EQ(ContactManifoldShapeMesh(&m, Sphere({1, -0.3f, 2, 0}, 0.5f), mesh.instance), 1);
    // The portal solver stops within its tolerance of the exact answer.
    ExpectNearV(m.contacts[0].pointA, Vector4{1, -0.8f, 2, 1}, 3e-3f);
    ExpectNearV(m.contacts[0].pointB, Vector4{1, 0, 2, 1}, 3e-3f);
    ExpectNearV(m.contacts[0].normal, Vector4{0, -1, 0, 0}, 3e-3f);
}

TEST(MeshDeepestContact, TranslatedMeshShiftsTheAnswer) {
    PlacedMesh mesh;
    LoadGroundTriangle(&mesh);
    S_CONTACT_MANIFOLD here{}, there{};
    ASSERT_EQ(ContactManifoldShapeMesh(&here, Sphere({0, 0.3f, 0, 0}, 0.5f), mesh.instance), 1);
    SetInstanceTransform(&mesh.instance, Quaternion{0, 0, 0, 1}, 1.0f, Vector4{10, 0, 0, 0});
    ASSERT_EQ(ContactManifoldShapeMesh(&there, Sphere({10, 0.3f, 0, 0}, 0.5f), mesh.instance), 1);
    ExpectNearV(there.contacts[0].pointA, here.contacts[0].pointA + Vector4{10, 0, 0, 0}, 1e-5f);
    ExpectNearV(there.contacts[0].pointB, here.contacts[0].pointB + Vector4{10, 0, 0, 0}, 1e-5f);
    EXPECT_EQ(there.contacts[0].featureB, here.contacts[0].featureB);
}

TEST(MeshCombinedPenetration, OneFaceAndTheRetryAlongItsNormal) {
    PlacedMesh mesh;
    LoadGroundTriangle(&mesh);
    // Q - P = 0.1 n: N and D agree, A = Q - 0.1 n, the normal -n.
    Vector4 a, b, n;
    ASSERT_TRUE(ContactShapeMesh(&a, &b, Sphere({1, 0.4f, 2, 0}, 0.5f), mesh.instance, &n));
    ExpectNearV(a, Vector4{1, -0.1f, 2, 1}, 1e-5f);
    ExpectNearV(b, Vector4{1, 0, 2, 1}, 1e-5f);
    ExpectNearV(n, Vector4{0, -1, 0, 0}, 1e-6f);
    // Centre 0.3 behind the face: the plane contact gives the full depth 0.8.
    ASSERT_TRUE(ContactShapeMesh(&a, &b, Sphere({1, -0.3f, 2, 0}, 0.5f), mesh.instance, &n));
    ExpectNearV(a, Vector4{1, -0.8f, 2, 1}, 1e-5f);
    ExpectNearV(b, Vector4{1, 0, 2, 1}, 1e-5f);
    // Mesh first: outputs exchanged, normal negated.
    Vector4 a2, b2, n2;
    ASSERT_TRUE(ContactMeshShape(&b2, &a2, mesh.instance, Sphere({1, 0.4f, 2, 0}, 0.5f), &n2));
    ExpectNearV(a2, Vector4{1, -0.1f, 2, 1}, 1e-5f);
    ExpectNearV(n2, Vector4{0, 1, 0, 0}, 1e-6f);
    // Apart: false, outputs untouched.
    Vector4 keep{7, 7, 7, 7};
    EXPECT_FALSE(ContactShapeMesh(&keep, &keep, Sphere({1, 0.6f, 2, 0}, 0.5f), mesh.instance, nullptr));
    EXPECT_EQ(keep.x, 7.0f);
}

// Two faces of a wedge with opposite normals and equal depths cancel: N is near zero,
// the direction is D, and with D near zero too there is no push-out.
TEST(MeshCombinedPenetration, OppositeFacesOfEqualDepth) {
    const std::vector<Vector4> v = {{-5, 0, -5, 0}, {-5, 0, 5, 0}, {5, 0, -5, 0},
                                    {-5, 1, -5, 0}, {5, 1, -5, 0}, {-5, 1, 5, 0}};
    PlacedMesh mesh;
    ASSERT_TRUE(mesh.Load(WriteMeshImage(BuildMeshTree(v, {{0, 1, 2}, {3, 4, 5}}, 2, 2)), false, false));
    Vector4 a, b, n;
    // Centred between the faces: both penetrations equal and opposite.
    EXPECT_FALSE(ContactShapeMesh(&a, &b, Sphere({-1, 0.5f, -1, 0}, 0.6f), mesh.instance, &n));
}

TEST(MeshCombinedPenetration, BoxAndAabbFormsAgree) {
    PlacedMesh mesh;
    LoadGroundTriangle(&mesh);
    const S_AABB aabb{{1.5f, 0.3f, 2.5f, 0}, {0.5f, -0.2f, 1.5f, 0}};
    S_ORIENTED_BOX box;
    AabbToOrientedBox(&box, aabb);
    Vector4 a1, b1, n1, a2, b2, n2;
    ASSERT_TRUE(ContactShapeMesh(&a1, &b1, aabb, mesh.instance, &n1));
    ASSERT_TRUE(ContactShapeMesh(&a2, &b2, box, mesh.instance, &n2));
    ExpectNearV(a1, a2, 0.0f);
    ExpectNearV(n1, Vector4{0, -1, 0, 0}, 1e-5f);
    EXPECT_NEAR(b1.y - a1.y, 0.2f, 1e-5f);  // the box's depth below the face
}

// One terrain, trees of different fan-outs, windings and plane sources: the tree only
// changes the order in which triangles are met, so the deepest depth, the combined
// push-out and their presence agree for shapes that meet fewer than 64 triangles.
TEST(MeshContactQueries, EveryTreeOfOneMeshAgrees) {
    struct Tree {
        uint32_t fanOut, leafSize;
        bool planes;
    };
    const Tree trees[] = {{2, 1, false}, {5, 3, true}, {8, 8, false}, {2, 4000, true}};
    std::vector<Vector4> v;
    std::vector<MeshTriangleIndices> t;
    MakeTerrainGrid(12, 1.0f, 1.5f, 7, &v, &t);
    PlacedMesh meshes[4];
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(meshes[i].Load(WriteMeshImage(BuildMeshTree(v, t, trees[i].fanOut, trees[i].leafSize)),
                                   trees[i].planes, false));
    }
    ShapeRng rng(23);
    int hits = 0;
    for (int k = 0; k < 120; ++k) {
        const Vector4 c{rng.Uniform(-5, 5), rng.Uniform(-1.5f, 1.5f), rng.Uniform(-5, 5), 0};
        S_CAPSULE capsule;
        SetCapsule(&capsule, c, rng.UnitVector(), rng.Uniform(0, 0.8f), rng.Uniform(0.1f, 0.6f));
        Vector4 axes[3];
        rng.Frame(axes);
        S_ORIENTED_BOX box;
        SetOrientedBox(&box, c, axes[0], axes[1], axes[2], Vector4{0.4f, 0.3f, 0.5f, 0});
        const std::string what = "case " + std::to_string(k);
        S_CONTACT_MANIFOLD first{};
        const int count = ContactManifoldShapeMesh(&first, capsule, meshes[0].instance);
        Vector4 a0, b0, n0;
        const bool pushed = ContactShapeMesh(&a0, &b0, box, meshes[0].instance, &n0);
        hits += count + (pushed ? 1 : 0);
        for (int i = 1; i < 4; ++i) {
            S_CONTACT_MANIFOLD m{};
            ASSERT_EQ(ContactManifoldShapeMesh(&m, capsule, meshes[i].instance), count) << what;
            if (count == 1) {
                EXPECT_NEAR(Length3(m.contacts[0].pointA - m.contacts[0].pointB),
                            Length3(first.contacts[0].pointA - first.contacts[0].pointB), 1e-5f)
                    << what;
            }
            Vector4 a, b, n;
            ASSERT_EQ(ContactShapeMesh(&a, &b, box, meshes[i].instance, &n), pushed) << what;
            if (pushed) ExpectNearV(n, n0, 1e-4f);
        }
    }
    EXPECT_GT(hits, 40);
}

}  // namespace
}  // namespace collisiontest

namespace collisiontest {
namespace {

Quaternion RandomRotation(ShapeRng& rng) {
    const Vector4 axis = rng.UnitVector();
    const float half = rng.Uniform(-1.5f, 1.5f);
    const float s = std::sin(half);
    return Quaternion{axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

// Hull and mesh kinds under the pair properties: the families agree on whether a shape
// touches (overlap, closest points, deepest contact, push-out), and a rigid motion of
// both shapes moves every answer with them.
TEST(MeshAndHullPairProperties, FamiliesAgreeAndRigidMotionCarriesAnswers) {
    std::vector<Vector4> v;
    std::vector<MeshTriangleIndices> t;
    MakeTerrainGrid(10, 1.0f, 1.2f, 5, &v, &t);
    PlacedMesh mesh;
    ASSERT_TRUE(mesh.Load(WriteMeshImage(BuildMeshTree(v, t, 4, 2)), true, false));
    std::vector<Vector4> hv;
    std::vector<HullFace> hf;
    MakeHullGeodesicSphere(1, 0.6f, &hv, &hf);
    PlacedHull hull;
    ASSERT_TRUE(hull.Load(WriteHullImage(hv, hf, true)));
    ShapeRng rng(41);
    int touching = 0;
    for (int k = 0; k < 150; ++k) {
        const std::string what = "case " + std::to_string(k);
        const Vector4 c{rng.Uniform(-4, 4), rng.Uniform(-1.2f, 1.2f), rng.Uniform(-4, 4), 0};
        S_SPHERE sphere;
        SetSphere(&sphere, c, rng.Uniform(0.2f, 0.7f));
        SetInstanceTransform(&hull.instance, RandomRotation(rng), 1.0f, c + Vector4{0.4f, 0, 0, 0});
        // Whole families: a shape touches the mesh in all of them or in none (shapes
        // that just graze a triangle are left out).
        Vector4 p, q, n;
        const bool overlap = OverlapShapeMesh(sphere, mesh.instance);
        const bool apart = ClosestPointsShapeMesh(&p, &q, sphere, mesh.instance);
        if (apart && Length3(p - q) < 1e-3f) continue;
        EXPECT_EQ(overlap, !apart) << what;
        S_CONTACT_MANIFOLD m{};
        EXPECT_EQ(ContactShapeMesh(&p, &q, sphere, mesh.instance, &n), overlap) << what;
        const int count = ContactManifoldShapeMesh(&m, sphere, mesh.instance);
        if (!overlap) {
            EXPECT_EQ(count, 0) << what;
        }
        const bool hullOverlap = OverlapConvexMesh(hull.instance, mesh.instance);
        const bool hullPushed = ContactConvexMesh(&p, &q, hull.instance, mesh.instance, &n);
        if (!hullOverlap) {
            EXPECT_FALSE(hullPushed) << what;
        }
        touching += overlap ? 1 : 0;

        // Rigid motion of the mesh, the sphere and the hull together.
        const Quaternion r = RandomRotation(rng);
        const Vector4 move{rng.Uniform(-20, 20), rng.Uniform(-20, 20), rng.Uniform(-20, 20), 0};
        Matrix44 motion;
        Matrix44FromQuaternionTranslation(&motion, &r, &move);
        S_SHAPE_INSTANCE movedMesh = mesh.instance, movedHull = hull.instance;
        movedMesh.matrix = motion;
        Matrix44Product(&movedHull.matrix, &hull.instance.matrix, &motion);
        S_SPHERE movedSphere = sphere;
        TransformSphere(&movedSphere, motion);
        EXPECT_EQ(OverlapShapeMesh(movedSphere, movedMesh), overlap) << what;
        S_CONTACT_MANIFOLD mm{};
        ASSERT_EQ(ContactManifoldShapeMesh(&mm, movedSphere, movedMesh), count) << what;
        if (count == 1) {
            Vector4 expected;
            Vector4Transform(&expected, &motion, &m.contacts[0].pointA);
            // A retry through the portal solver lands within its tolerance, frame by frame.
            ExpectNearV(mm.contacts[0].pointA, expected, 1e-2f);
            EXPECT_EQ(mm.contacts[0].featureB, m.contacts[0].featureB) << what;
        }
        Vector4 mp, mq, mn;
        EXPECT_EQ(ContactConvexMesh(&mp, &mq, movedHull, movedMesh, &mn), hullPushed) << what;
    }
    EXPECT_GT(touching, 30);
}

}  // namespace
}  // namespace collisiontest

namespace collisiontest {
namespace {

// Leaves are skipped by their boxes only when every leaf box holds its triangles: a
// written box that leaves its triangle outside must not hide that triangle.
TEST(MeshLeafBoxes, ALeafBoxMissingItsTriangleIsStillScanned) {
    const std::vector<Vector4> v = {{0, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {5, 0, 0, 0}, {5, 0, 1, 0}, {6, 0, 0, 0}};
    const std::vector<MeshTriangleIndices> t = {{0, 1, 2}, {3, 4, 5}};
    MeshImageLayout layout = BuildMeshTree(v, t, 2, 1);
    PlacedMesh exact;
    ASSERT_TRUE(exact.Load(WriteMeshImage(layout), false, false));
    EXPECT_TRUE(exact.view.leafBoxesHoldTriangles);
    for (MeshNodeLayout& node : layout.nodes) {
        if (node.childCount == 0) node.maximum.y = node.minimum.y = -3.0f;  // boxes well below their triangles
    }
    PlacedMesh shifted;
    ASSERT_TRUE(shifted.Load(WriteMeshImage(layout), false, false));
    EXPECT_FALSE(shifted.view.leafBoxesHoldTriangles);
    S_SPHERE s;
    SetSphere(&s, Vector4{5.2f, 0.1f, 0.2f, 0}, 0.3f);
    EXPECT_TRUE(OverlapShapeMesh(s, exact.instance));
    EXPECT_TRUE(OverlapShapeMesh(s, shifted.instance));
    S_CONTACT_MANIFOLD m{};
    EXPECT_EQ(ContactManifoldShapeMesh(&m, s, shifted.instance), 1);
}

}  // namespace
}  // namespace collisiontest

namespace collisiontest {
namespace {

// The point walk reaches the leaf of every triangle the point lies on (the boxes on its
// path hold it), stops at the first leaf that says so, and enters no inner node the
// point lies outside of.
TEST(MeshPointWalk, ReachesTheLeafOfATriangleUnderThePointAndStopsWhenAsked) {
    std::vector<Vector4> v;
    std::vector<MeshTriangleIndices> t;
    MakeTerrainGrid(8, 1.0f, 1.0f, 3, &v, &t);
    for (uint32_t fan : {2u, 5u}) {
        PlacedMesh mesh;
        ASSERT_TRUE(mesh.Load(WriteMeshImage(BuildMeshTree(v, t, fan, 2)), false, false));
        for (uint32_t k = 0; k < mesh.view.triangleCount; k += 7) {
            S_TRIANGLE tri;
            GetMeshTriangle(mesh.view, k, false, &tri);
            const Vector4 centroid = (tri.vertex[0] + tri.vertex[1] + tri.vertex[2]) * 0.33333334f;
            bool found = false;
            int visited = 0;
            WalkMeshTreeForPoint(mesh.view, centroid, [&](const S_MESH_NODE& leaf) {
                ++visited;
                found = found || (k >= leaf.firstTriangle && k < leaf.firstTriangle + leaf.triangleCount);
                return true;
            });
            EXPECT_TRUE(found) << "fan " << fan << " triangle " << k;
            EXPECT_LT(visited, 40) << "the walk culls";
            int afterStop = 0;
            EXPECT_TRUE(WalkMeshTreeForPoint(mesh.view, centroid, [&](const S_MESH_NODE&) {
                ++afterStop;
                return false;
            }));
            EXPECT_EQ(afterStop, 1);
        }
        // Far above everything: only the root's own leaf children, if any, are visited.
        int far = 0;
        EXPECT_FALSE(WalkMeshTreeForPoint(mesh.view, Vector4{0, 100, 0, 0}, [&](const S_MESH_NODE&) {
            ++far;
            return true;
        }));
        const S_MESH_NODE root = ReadMeshNode(mesh.view, mesh.view.root);
        int rootLeaves = 0;
        for (uint32_t c = 0; c < root.childCount; ++c) {
            rootLeaves += ReadMeshNode(mesh.view, mesh.view.root + (root.firstChild + c) * kMeshNodeSize).childCount == 0;
        }
        EXPECT_EQ(far, rootLeaves);
    }
}

}  // namespace
}  // namespace collisiontest
