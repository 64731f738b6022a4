// Convex hull contacts with features (the portal's hull vertices named as a vertex, an
// edge or a hull face; collinear "faces" become their longest edge), hulls and meshes
// against planes and spheres, and a hull's deepest contact with a mesh.

#include <gtest/gtest.h>

#include <vector>

#include "engine/collision/ContactRecord.h"
#include "engine/collision/ClosestPoint.h"
#include "engine/collision/ConvexContacts.h"
#include "engine/collision/HullFeatures.h"
#include "engine/collision/HullQueries.h"
#include "engine/collision/HullImage.h"
#include "engine/collision/InstanceFeatureGeometry.h"
#include "engine/collision/MeshContactQueries.h"
#include "engine/collision/PlaneQueries.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/SphereQueries.h"
#include "engine/math/Math.h"
#include "tests/engine/collision/PropertyTestSupport.h"
#include "tools/collision/HullImageWriter.h"
#include "tools/collision/MeshImageWriter.h"
#include "tools/collision/PlacedCollisionData.h"

namespace collisiontest {
namespace {

using namespace fzgl;

void LoadCube(PlacedHull* hull) {
    std::vector<Vector4> v;
    std::vector<HullFace> f;
    MakeHullBox(Vector4{1, 1, 1, 0}, &v, &f);
    ASSERT_TRUE(hull->Load(WriteHullImage(v, f, true))) << DescribeHullImageError(hull->error);
}

S_SPHERE Ball(const Vector4& c, float r) {
    S_SPHERE s;
    SetSphere(&s, c, r);
    return s;
}

// Vertices 0, 1, 2 lie on one line at 0, 1 and 3 along x (the writer only moves the
// whole hull, so their distances stay 1, 3 and 2).
TEST(ConvexContactFeatures, PortalRule) {
    const std::vector<Vector4> v = {{0, 0, 0, 0}, {1, 0, 0, 0}, {3, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}};
    const std::vector<HullFace> f = {{0, 3, 2}, {0, 2, 4}, {0, 4, 3}, {2, 3, 4}};
    PlacedHull hull;
    ASSERT_TRUE(hull.Load(WriteHullImage(v, f, false))) << DescribeHullImageError(hull.error);
    const uint32_t unset = kPortalIdUnset;
    struct Case {
        uint32_t s0, s1, s2;
        uint64_t want;
    };
    const Case cases[] = {
        {4, 3, 2, MakeHullFaceFeature(2, 4, 3)},  // a proper triangle, smallest first, cycle kept
        {3, 3, 4, MakeEdgeFeature(3, 4)},
        {3, 4, 3, MakeEdgeFeature(3, 4)},
        {4, 3, 3, MakeEdgeFeature(4, 3)},  // portal order kept
        {3, 3, 3, MakeFeature(FEATURE_VERTEX, 3)},
        {3, unset, unset, MakeFeature(FEATURE_VERTEX, 3)},
        {3, unset, 4, MakeEdgeFeature(3, 4)},
        {0, 1, 2, MakeEdgeFeature(0, 2)},  // collinear: the longest edge (first to third)
        {1, 2, 0, MakeEdgeFeature(0, 2)},  // rotated to (0, 1, 2) first
        {2, 1, 0, MakeEdgeFeature(0, 2)},  // (0, 2, 1): first to second is the longest
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakePortalFeature(hull.view, c.s0, c.s1, c.s2), c.want) << c.s0 << " " << c.s1 << " " << c.s2;
    }
}

TEST(ConvexContacts, SphereOnACubeNamesTheTopOfTheHull) {
    PlacedHull cube;
    LoadCube(&cube);
    SetInstanceTransform(&cube.instance, Quaternion{0, 0, 0, 1}, 1.0f, Vector4{5, 0, 0, 0});
    S_CONTACT_MANIFOLD m{};
    const S_SPHERE ball = Ball({5.1f, 1.3f, -0.2f, 0}, 0.5f);
    ASSERT_EQ(ContactManifoldShapeConvex(&m, ball, cube.instance), 1);
    EXPECT_EQ(m.count, 1);
    const S_CONTACT& c = m.contacts[0];
    ExpectNearV(c.pointA, Vector4{5.1f, 0.8f, -0.2f, 1}, 2e-3f);
    ExpectNearV(c.pointB, Vector4{5.1f, 1.0f, -0.2f, 1}, 2e-3f);
    ExpectNearV(c.normal, Vector4{0, -1, 0, 0}, 2e-3f);
    EXPECT_EQ(c.featureA, MakeFeature(FEATURE_VERTEX, 0));
    // Whatever the portal ended on, the hull side names vertices of the top face.
    const uint8_t type = GetFeatureType(c.featureB);
    ASSERT_TRUE(type == FEATURE_HULL_FACE || type == FEATURE_EDGE || type == FEATURE_VERTEX) << int(type);
    std::vector<uint32_t> ids;
    if (type == FEATURE_HULL_FACE) {
        for (int k = 0; k < 3; ++k) ids.push_back(uint32_t((c.featureB >> (8 + 16 * k)) & 0xFFFF));
    } else {
        ids.push_back(GetFeatureId(c.featureB));
        if (type == FEATURE_EDGE) ids.push_back(GetFeatureSecondId(c.featureB));
    }
    for (uint32_t id : ids) {
        ASSERT_LT(id, cube.view.vertexCount);
        EXPECT_GT(ReadHullVertex(cube.view, id).y, 0.0f) << id;
    }
    // Hull first: sides swapped, normal negated. Apart: 0 and the count untouched.
    S_CONTACT_MANIFOLD swapped{};
    ASSERT_EQ(ContactManifoldConvexShape(&swapped, cube.instance, ball), 1);
    EXPECT_EQ(swapped.contacts[0].pointA.y, c.pointB.y);
    EXPECT_EQ(swapped.contacts[0].normal.y, -c.normal.y);
    EXPECT_EQ(swapped.contacts[0].featureB, c.featureA);
    S_CONTACT_MANIFOLD apart{};
    apart.count = 5;
    EXPECT_EQ(ContactManifoldShapeConvex(&apart, Ball({5, 2.0f, 0, 0}, 0.5f), cube.instance), 0);
    EXPECT_EQ(apart.count, 5);
}

TEST(ConvexContacts, HullAgainstHullNamesBothSides) {
    PlacedHull a, b;
    LoadCube(&a);
    LoadCube(&b);
    SetInstanceTransform(&b.instance, Quaternion{0, 0, 0, 1}, 1.0f, Vector4{0.3f, 1.8f, 0.2f, 0});
    S_CONTACT_MANIFOLD m{};
    ASSERT_EQ(ContactManifoldShapeConvex(&m, a.instance, b.instance), 1);
    EXPECT_NEAR(Dot3V(m.contacts[0].pointA - m.contacts[0].pointB, m.contacts[0].normal), 0.2f, 2e-3f);
    for (uint64_t f : {m.contacts[0].featureA, m.contacts[0].featureB}) {
        const uint8_t type = GetFeatureType(f);
        EXPECT_TRUE(type == FEATURE_HULL_FACE || type == FEATURE_EDGE || type == FEATURE_VERTEX) << int(type);
        if (type == FEATURE_VERTEX) {
            EXPECT_EQ(f >> 22, 0u);  // vertex words keep only their id
        }
    }
}

TEST(HullAndMeshPairs, PlanesAndSpheres) {
    PlacedHull cube;
    LoadCube(&cube);
    SetInstanceTransform(&cube.instance, Quaternion{0, 0, 0, 1}, 2.0f, Vector4{0, 0, 5, 0});  // z from 3 to 7
    const S_PLANE ground{{0, 0, 1, 0}};
    Vector4 p, q, n;
    EXPECT_TRUE(ClosestPointsConvexPlane(&p, &q, cube.instance, ground));
    EXPECT_EQ(p.z, 3.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_FALSE(ContactConvexPlane(&p, &q, cube.instance, ground, &n));
    EXPECT_TRUE(OverlapConvexPlane(cube.instance, S_PLANE{{0, 0, 1, -4}}));  // z = 4 cuts it
    ASSERT_TRUE(ContactPlaneConvex(&q, &p, S_PLANE{{0, 0, 1, -4}}, cube.instance, &n));
    EXPECT_EQ(p.z, 3.0f);
    EXPECT_EQ(q.z, 4.0f);
    ExpectNearV(n, Vector4{0, 0, -1, 0}, 0.0f);
    // A sphere over the top face, then touching it exactly (not apart, no overlap).
    EXPECT_TRUE(ClosestPointsConvexSphere(&p, &q, cube.instance, Ball({0.5f, 0, 8, 0}, 0.5f)));
    ExpectNearV(p, Vector4{0.5f, 0, 7, 1}, 1e-5f);
    ExpectNearV(q, Vector4{0.5f, 0, 7.5f, 1}, 1e-5f);
    EXPECT_FALSE(OverlapSphereConvex(Ball({0.5f, 0, 7.5f, 0}, 0.5f), cube.instance));
    ASSERT_TRUE(ContactSphereConvex(&q, &p, Ball({0.5f, 0, 7.25f, 0}, 0.5f), cube.instance, &n));
    ExpectNearV(n, Vector4{0, 0, -1, 0}, 1e-5f);  // from the sphere toward the hull
    ExpectNearV(q, Vector4{0.5f, 0, 6.75f, 1}, 1e-5f);

    // A mesh against a plane takes its lowest vertex.
    std::vector<Vector4> v;
    std::vector<MeshTriangleIndices> t;
    MakeTerrainGrid(4, 1.0f, 0.0f, 1, &v, &t);
    PlacedMesh mesh;
    ASSERT_TRUE(mesh.Load(WriteMeshImage(BuildMeshTree(v, t, 2, 2)), false, false));
    EXPECT_TRUE(OverlapMeshPlane(mesh.instance, S_PLANE{{0, 1, 0, 0}}));
    EXPECT_TRUE(ClosestPointsMeshPlane(&p, &q, mesh.instance, S_PLANE{{0, 1, 0, 1}}));  // y = -1 below it
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(q.y, -1.0f);
}

// The hull kind of the deepest contact: a cube sunk 0.25 into the ground triangle.
TEST(HullAndMeshPairs, HullDeepestContactAndPushOut) {
    PlacedHull cube;
    LoadCube(&cube);
    SetInstanceTransform(&cube.instance, Quaternion{0, 0, 0, 1}, 1.0f, Vector4{1, 0.75f, 2, 0});
    const std::vector<Vector4> v = {{-10, 0, -10, 0}, {-10, 0, 20, 0}, {20, 0, -10, 0}};
    PlacedMesh mesh;
    ASSERT_TRUE(mesh.Load(WriteMeshImage(BuildMeshTree(v, {{0, 1, 2}}, 2, 1)), true, false));
    S_CONTACT_MANIFOLD m{};
    ASSERT_EQ(ContactManifoldConvexMesh(&m, cube.instance, mesh.instance), 1);
    EXPECT_NEAR(m.contacts[0].pointA.y, -0.25f, 2e-3f);
    EXPECT_NEAR(m.contacts[0].pointB.y, 0.0f, 2e-3f);
    ExpectNearV(m.contacts[0].normal, Vector4{0, -1, 0, 0}, 2e-3f);
    EXPECT_EQ(GetFeatureType(m.contacts[0].featureB), FEATURE_FACE);
    Vector4 a, b, n;
    ASSERT_TRUE(ContactConvexMesh(&a, &b, cube.instance, mesh.instance, &n));
    EXPECT_NEAR(b.y - a.y, 0.25f, 2e-3f);
    ExpectNearV(n, Vector4{0, -1, 0, 0}, 2e-3f);
}

}  // namespace
}  // namespace collisiontest

namespace collisiontest {
namespace {

// The ids a feature word names on a hull (face words name the triangle's three).
std::vector<Vector4> HullFeaturePoints(const PlacedHull& hull, uint64_t f) {
    std::vector<Vector4> out;
    switch (GetFeatureType(f)) {
        case FEATURE_VERTEX: out.push_back(ReadHullVertex(hull.view, GetFeatureId(f))); break;
        case FEATURE_EDGE:
            out.push_back(ReadHullVertex(hull.view, GetFeatureId(f)));
            out.push_back(ReadHullVertex(hull.view, GetFeatureSecondId(f)));
            break;
        case FEATURE_FACE: {
            uint16_t ids[3];
            ReadHullFace(hull.view, GetFeatureTriangle(f), ids);
            for (uint16_t i : ids) out.push_back(ReadHullVertex(hull.view, i));
            break;
        }
        default: break;
    }
    return out;
}

// Placed at (5, 0, 0) with scale 2: the corners lie at 5 +- 2, +-2, +-2.
TEST(HullFeatureSearch, VertexEdgeAndFaceOfACube) {
    for (bool tables : {false, true}) {
        std::vector<Vector4> v;
        std::vector<HullFace> f;
        MakeHullBox(Vector4{1, 1, 1, 0}, &v, &f);
        PlacedHull cube;
        ASSERT_TRUE(cube.Load(WriteHullImage(v, f, tables)));
        SetInstanceTransform(&cube.instance, Quaternion{0, 0, 0, 1}, 2.0f, Vector4{5, 0, 0, 0});
        const Vector4 up{0, 1, 0, 0};
        uint64_t out;
        // A corner: the vertex (hull space (1, 1, 1)).
        FindHullFeature(&out, cube.instance, Vector4{7, 2, 2, 1}, Vector4{0.5f, 0.5f, 0.7f, 0}, nullptr);
        ASSERT_EQ(GetFeatureType(out), FEATURE_VERTEX) << tables;
        ExpectNearV(HullFeaturePoints(cube, out)[0], Vector4{1, 1, 1, 0}, 1e-6f);
        // The middle of the top edge at +z, the direction up (across the edge): that edge.
        FindHullFeature(&out, cube.instance, Vector4{5, 2, 2, 1}, up, nullptr);
        ASSERT_EQ(GetFeatureType(out), FEATURE_EDGE) << tables;
        for (const Vector4& p : HullFeaturePoints(cube, out)) EXPECT_TRUE(p.y == 1 && p.z == 1);
        EXPECT_LT(GetFeatureId(out), GetFeatureSecondId(out));  // canonical
        // Inside the top face, off its diagonal, along its normal: the triangle holding it.
        uint64_t hint = MakeFeature(FEATURE_NONE, 0);
        FindHullFeature(&out, cube.instance, Vector4{5.6f, 2, -1.2f, 1}, up, &hint);
        ASSERT_EQ(GetFeatureType(out), FEATURE_FACE) << tables;
        S_TRIANGLE t;
        GetHullFaceTriangle(cube.view, GetFeatureTriangle(out), &t);
        EXPECT_TRUE(IsPointOnTriangle(t, Vector4{0.3f, 1, -0.6f, 0}));
        // A face hint prefers the face at the normal; a point off every plane falls back
        // to the triangle of the nearest surface point.
        hint = MakeFeature(FEATURE_FACE, 0);
        FindHullFeature(&out, cube.instance, Vector4{5.6f, 2, -1.2f, 1}, up, &hint);
        EXPECT_EQ(GetFeatureType(out), FEATURE_FACE);
        hint = MakeEdgeFeature(0, 1);
        FindHullFeature(&out, cube.instance, Vector4{5.6f, 2.5f, -1.2f, 1}, up, &hint);
        ASSERT_EQ(GetFeatureType(out), FEATURE_FACE);
        for (const Vector4& p : HullFeaturePoints(cube, out)) EXPECT_EQ(p.y, 1.0f);
    }
}

// An edge hint turns a vertex found into an edge word (payload kept); any other hint
// follows it.
TEST(HullFeatureSearch, HintsFollowWhatIsFound) {
    std::vector<Vector4> v;
    std::vector<HullFace> f;
    MakeHullBox(Vector4{1, 1, 1, 0}, &v, &f);
    PlacedHull cube;
    ASSERT_TRUE(cube.Load(WriteHullImage(v, f, false)));
    uint64_t out, hint = MakeFeature(FEATURE_CAP, 3);
    FindHullFeature(&out, cube.instance, Vector4{1, 1, 1, 1}, Vector4{0.5f, 0.5f, 0.7f, 0}, &hint);
    EXPECT_EQ(GetFeatureType(out), FEATURE_EDGE);
    EXPECT_EQ(GetFeatureType(hint), FEATURE_EDGE);
    ExpectNearV(ReadHullVertex(cube.view, GetFeatureId(out)), Vector4{1, 1, 1, 0}, 1e-6f);
}

}  // namespace
}  // namespace collisiontest

namespace collisiontest {
namespace {

TEST(InstanceFeatureGeometry, MeshAndHullWords) {
    const std::vector<Vector4> v = {{0, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}};
    for (bool mirrored : {false, true}) {
        PlacedMesh mesh;
        ASSERT_TRUE(mesh.Load(WriteMeshImage(BuildMeshTree(v, {{0, 1, 2}}, 2, 1)), false, mirrored));
        SetInstanceTransform(&mesh.instance, Quaternion{0, 0, 0, 1}, 2.0f, Vector4{10, 0, 0, 0});
        Vector4 out[4], n;
        uint16_t ids[4];
        float r = 5;
        ASSERT_EQ(GetMeshFeatureGeometry(out, ids, &n, &r, mesh.instance, MakeTriangleFeature(FEATURE_FACE, 0)), 3);
        ExpectNearV(out[1], Vector4{10, 0, 2, 1}, 0.0f);
        EXPECT_EQ(ids[2], 2u);
        EXPECT_EQ(r, 0.0f);
        ExpectNearV(n, Vector4{0, mirrored ? -1.0f : 1.0f, 0, 0}, 1e-6f);
        ASSERT_EQ(GetMeshFeatureGeometry(out, ids, &n, &r, mesh.instance, MakeEdgeFeature(0, 2)), 2);
        ExpectNearV(out[1], Vector4{12, 0, 0, 1}, 0.0f);
        ASSERT_EQ(GetMeshFeatureGeometry(out, ids, &n, &r, mesh.instance, MakeFeature(FEATURE_VERTEX, 1)), 1);
        EXPECT_EQ(ids[0], 1u);
        // Words naming nothing in the data.
        EXPECT_EQ(GetMeshFeatureGeometry(out, ids, &n, &r, mesh.instance, MakeTriangleFeature(FEATURE_FACE, 1)), 0);
        EXPECT_EQ(GetMeshFeatureGeometry(out, ids, &n, &r, mesh.instance, MakeFeature(FEATURE_VERTEX, 3)), 0);
        EXPECT_EQ(GetMeshFeatureGeometry(out, ids, &n, &r, mesh.instance, MakeFeature(FEATURE_NONE, 0)), 0);
    }
    PlacedHull cube;
    LoadCube(&cube);
    uint16_t face[3];
    ReadHullFace(cube.view, 0, face);
    Vector4 out[4], n;
    uint16_t ids[4];
    float r;
    ASSERT_EQ(GetConvexFeatureGeometry(out, ids, &n, &r, cube.instance, MakeHullFaceFeature(face[0], face[1], face[2])), 3);
    S_TRIANGLE t;
    GetHullFaceTriangle(cube.view, 0, &t);
    ExpectNearV(n, WithW(t.plane.nd, 0.0f), 1e-6f);
    ASSERT_EQ(GetConvexFeatureGeometry(out, ids, &n, &r, cube.instance, MakeTriangleFeature(FEATURE_FACE, 0)), 3);
    EXPECT_EQ(ids[0], face[0]);
    EXPECT_EQ(GetConvexFeatureGeometry(out, ids, &n, &r, cube.instance, MakeFeature(FEATURE_VERTEX, 8)), 0);
}

}  // namespace
}  // namespace collisiontest
