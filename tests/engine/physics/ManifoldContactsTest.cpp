// Contact sets built from touching features: clipped faces, parallel rounded
// segments, persistence by feature identity and the refresh of untouched contacts.
#include "engine/collision/ContactRecord.h"
#include "engine/physics/Manifold.h"
#include "engine/physics/PairDispatch.h"
#include "tests/engine/physics/SolverSceneSupport.h"

namespace physicstest {
namespace {

class ManifoldContactsTest : public SolverSceneTest {};

S_FEATURE_GEOMETRY_QUERY SquareFace(float y, float half, float nx, float ny) {
    S_FEATURE_GEOMETRY_QUERY q{};
    q.vertices[0] = Vector4{-half, y, -half, 1};
    q.vertices[1] = Vector4{half, y, -half, 1};
    q.vertices[2] = Vector4{half, y, half, 1};
    q.vertices[3] = Vector4{-half, y, half, 1};
    for (uint16_t i = 0; i < 4; ++i) q.vertexIds[i] = uint16_t(10 + i);
    q.normal = Vector4{nx, ny, 0, 0};
    q.result = 4;
    q.feature = MakeFeature(FEATURE_FACE, 1);
    return q;
}

// A square of half size 1 clips a smaller, turned square: its corners inside stay
// with vertex features; crossings carry an edge of each side.
TEST(ManifoldClipTest, ClippingKeepsInsideCornersAndAddsCrossings) {
    const S_FEATURE_GEOMETRY_QUERY reference = SquareFace(0.0f, 1.0f, 0, 1);
    S_FEATURE_GEOMETRY_QUERY incident = SquareFace(-0.1f, 0.5f, 0, -1);
    S_PHYS_CONTACT_DESC out[16];
    ASSERT_EQ(ClipPolygon(reference, incident, 1e-3f, out), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(GetFeatureType(out[i].featureKey2), FEATURE_VERTEX);
        EXPECT_EQ(out[i].featureKey1, reference.feature);
    }
    // Shifted half out along +x: two corners stay, two crossings at x = 1.
    for (auto& v : incident.vertices) v.x += 1.0f;
    const uint32_t n = ClipPolygon(reference, incident, 1e-3f, out);
    ASSERT_EQ(n, 4u);
    int crossings = 0;
    for (uint32_t i = 0; i < n; ++i) {
        EXPECT_LE(out[i].pointB.x, 1.0f + 1e-5f);
        if (GetFeatureType(out[i].featureKey2) == FEATURE_EDGE) {
            ++crossings;
            EXPECT_FLOAT_EQ(out[i].pointB.x, 1.0f);
            EXPECT_EQ(GetFeatureType(out[i].featureKey1), FEATURE_EDGE);
        }
    }
    EXPECT_EQ(crossings, 2);
    // A rounded segment is moved by its radius toward the face and clipped once.
    S_FEATURE_GEOMETRY_QUERY segment{};
    segment.vertices[0] = Vector4{-3, 0.5f, 0, 1};
    segment.vertices[1] = Vector4{0.5f, 0.5f, 0, 1};
    segment.vertexIds[0] = 0;
    segment.vertexIds[1] = 1;
    segment.radius = 0.6f;
    segment.result = 2;
    ASSERT_EQ(ClipPolygon(reference, segment, 1e-3f, out), 2u);
    EXPECT_FLOAT_EQ(out[0].pointB.x, -1.0f);
    EXPECT_NEAR(out[0].pointB.y, -0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(out[1].pointB.x, 0.5f);
}

TEST(ManifoldClipTest, ParallelSegmentsMeetAtTheOverlapEnds) {
    S_FEATURE_GEOMETRY_QUERY a{};
    a.vertices[0] = Vector4{-1, 0, 0, 1};
    a.vertices[1] = Vector4{1, 0, 0, 1};
    a.vertexIds[1] = 1;
    a.radius = 0.5f;
    a.result = 2;
    S_FEATURE_GEOMETRY_QUERY b = a;
    b.vertices[0] = Vector4{2, 0.9f, 0, 1};  // reversed, and shifted by 0.5
    b.vertices[1] = Vector4{-0.5f, 0.9f, 0, 1};
    S_PHYS_CONTACT_DESC out[2];
    ASSERT_EQ(SegmentContacts(a, b, 1e-3f, out), 2u);
    // Low end: B's end at x = -0.5; high end: A's own end at x = 1.
    EXPECT_FLOAT_EQ(out[0].pointA.x, -0.5f);
    EXPECT_FLOAT_EQ(out[0].pointA.y, 0.5f);
    EXPECT_FLOAT_EQ(out[0].pointB.y, 0.4f);
    EXPECT_EQ(out[0].featureKey2, MakeFeature(FEATURE_VERTEX, 1));
    EXPECT_EQ(GetFeatureType(out[0].featureKey1), FEATURE_EDGE);
    EXPECT_FLOAT_EQ(out[1].pointA.x, 1.0f);
    EXPECT_EQ(out[1].featureKey1, MakeFeature(FEATURE_VERTEX, 1));
    EXPECT_NEAR(out[0].normal.w, -0.1f, 1e-6f);
    // No overlap along the axis: nothing.
    for (auto& v : b.vertices) v.x += 4.0f;
    EXPECT_EQ(SegmentContacts(a, b, 1e-3f, out), 0u);
}

TEST_F(ManifoldContactsTest, ABoxOnABoxKeepsFourContactsByTheirFeatures) {
    scene = MakeScene(16, 8, 2);
    ASSERT_NE(scene, nullptr);
    CPhysEntity* base = AddBox(1, Vector4{0, -0.5f, 0, 1}, 1, 0.5f, 1);
    CPhysEntity* box = AddBox(kPhysBodyDynamic, Vector4{0, 0.49f, 0, 1}, 0.5f, 0.5f, 0.5f);
    ASSERT_TRUE(base && box);
    UpdatePairs();
    ASSERT_EQ(ContactsBetween(base, box), 4u);
    S_PHYS_GRAPH_EDGE* link = scene->GetContactGraph()->FindContactEdge(base, box);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->rowCount, 12u);
    CPhysConstraint* first = link->constraint;
    // Moved a little: tested again, no new clipping (four already), every contact
    // kept, the untouched ones refreshed to the new height.
    box->SetPosition(Vector4{0.01f, 0.485f, 0, 1});
    UpdatePairs();
    ASSERT_EQ(ContactsBetween(base, box), 4u);
    EXPECT_EQ(link->constraint, first);
    Vector4 points[5];
    ASSERT_EQ(base->GetContactPoints(box, points), 4u);
    Vector4 onBox[5];
    ASSERT_EQ(box->GetContactPoints(base, onBox), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(points[i].y, 0.0f, 1e-5f) << i;
        EXPECT_NEAR(onBox[i].y, -0.015f, 1e-5f) << i;
        EXPECT_NEAR(std::fabs(onBox[i].x - 0.01f), 0.5f, 1e-5f) << i;
    }
}

TEST_F(ManifoldContactsTest, ParallelCapsulesGetTwoContactsAndTurnedOnesOne) {
    scene = MakeScene(16, 8, 2);
    ASSERT_NE(scene, nullptr);
    const struct {
        float angle;
        uint32_t contacts;
    } cases[] = {{0.0f, 2u}, {0.01f, 2u}, {0.2f, 1u}};
    float z = 0.0f;
    for (const auto& c : cases) {
        CPhysEntity* lower = AddRod(1, Vector4{0, 0, z, 1}, 0.0f, 1.0f, 0.5f);
        CPhysEntity* upper = AddRod(kPhysBodyDynamic, Vector4{0.2f, 0.95f, z, 1}, c.angle, 1.0f, 0.5f);
        ASSERT_TRUE(lower && upper);
        UpdatePairs();
        EXPECT_EQ(ContactsBetween(lower, upper), c.contacts) << c.angle;
        z += 10.0f;
    }
}

TEST_F(ManifoldContactsTest, NoContactsForABodyMarkedWithoutThem) {
    scene = MakeScene(16, 8, 2);
    ASSERT_NE(scene, nullptr);
    CPhysEntity* marked = AddBox(kPhysBodyStaticNoJoints, Vector4{0, -0.5f, 0, 1}, 1, 0.5f, 1);
    CPhysEntity* box = AddBox(kPhysBodyDynamic, Vector4{0, 0.49f, 0, 1}, 0.5f, 0.5f, 0.5f);
    ASSERT_TRUE(marked && box);
    UpdatePairs();
    EXPECT_EQ(ContactsBetween(marked, box), 0u);
}

TEST_F(ManifoldContactsTest, NewPointsAreMergedAndFailedRefreshesRemoved) {
    scene = MakeScene(16, 8, 2);
    ASSERT_NE(scene, nullptr);
    CPhysEntity* ground = AddBox(1, Vector4{0, -0.5f, 0, 1}, 5, 0.5f, 5);
    CPhysEntity* ball = AddBall(kPhysBodyDynamic, Vector4{0, 0.9f, 0, 1}, 1.0f);
    ASSERT_TRUE(ground && ball);
    UpdatePairs();
    ASSERT_EQ(ContactsBetween(ground, ball), 1u);
    S_PHYS_GRAPH_EDGE* link = scene->GetContactGraph()->FindContactEdge(ground, ball);
    ASSERT_NE(link, nullptr);
    auto* contact = static_cast<CPhysContactConstraint*>(link->constraint);
    // A record whose normal points the wrong way is turned round before it merges.
    S_PHYS_CONTACT_DESC record{};
    record.pointA = Vector4{0, 0, 0, 1};
    record.pointB = Vector4{0, -0.2f, 0, 1};
    record.normal = Vector4{0, -1, 0, 0.2f};
    record.featureKey1 = contact->m_featureKey1;
    record.featureKey2 = contact->m_featureKey2;
    MergeContacts(link, scene, &record, 1);
    EXPECT_EQ(contact->m_normal.y, 1.0f);
    EXPECT_EQ(contact->m_isTouched, 1);
    EXPECT_FLOAT_EQ(contact->m_localAnchorB.y, -0.2f);
    // An unknown feature pair becomes a second contact at the head.
    record.featureKey2 ^= 0x100;
    MergeContacts(link, scene, &record, 1);
    ASSERT_EQ(link->constraintCount, 2u);
    EXPECT_NE(link->constraint, contact);
    // Lifted clear: neither refresh succeeds and both go.
    ball->SetPosition(Vector4{0, 5, 0, 1});
    MergeContacts(link, scene, nullptr, 0);
    RefreshContacts(link, scene->m_contactTolerance);
    EXPECT_EQ(ReduceContacts(link, scene), 0u);
    EXPECT_EQ(link->constraint, nullptr);
    EXPECT_EQ(link->rowCount, 0u);
}

}  // namespace
}  // namespace physicstest
