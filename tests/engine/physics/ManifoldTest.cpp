// Contact set pieces: tangents, line and plane crossings, repeated feature pairs and
// the choice of the five contacts a pair keeps.
#include "engine/physics/Manifold.h"

#include <cmath>
#include <memory>
#include <vector>

#include "tests/engine/physics/PhysicsSceneTestSupport.h"

namespace physicstest {
namespace {

// The w components are left out of the product, so a tangent's w needs its own check.
float ManifoldTestDot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TEST(ManifoldGeometryTest, TangentBasisIsOrthonormal) {
    const float h = std::sqrt(1.0f / 3.0f);
    // All five have unit length: 3 * h * h = 1 and 0.36 + 0.64 = 1. The axis normals matter
    // because a basis built by crossing with one fixed axis would collapse for the normal along
    // that axis.
    const Vector4 normals[] = {{0, 1, 0, 0}, {0, 0, -1, 0}, {1, 0, 0, 0}, {h, h, h, 0}, {0.6f, 0, 0.8f, 0}};
    for (const Vector4& n : normals) {
        Vector4 t1;
        Vector4 t2;
        TangentBasis(n, &t1, &t2);
        EXPECT_NEAR(ManifoldTestDot(t1, t1), 1.0f, 1e-6f);
        EXPECT_NEAR(ManifoldTestDot(t2, t2), 1.0f, 1e-6f);
        EXPECT_NEAR(ManifoldTestDot(t1, n), 0.0f, 1e-6f);
        EXPECT_NEAR(ManifoldTestDot(t2, n), 0.0f, 1e-6f);
        EXPECT_NEAR(ManifoldTestDot(t1, t2), 0.0f, 1e-6f);
        EXPECT_EQ(t1.w, 0.0f);
    }
}

TEST(ManifoldGeometryTest, LineAndPlaneCrossings) {
    Vector4 onP;
    Vector4 onQ;
    float s = 0;
    float t = 0;
    // The x axis and the vertical line through (2, 1, 0): closest at x = 2 and z = 0.
    ASSERT_TRUE(LineClosestPoints(Vector4{0, 0, 0, 0}, Vector4{1, 0, 0, 0}, Vector4{2, 1, 3, 0}, Vector4{0, 0, 1, 0}, &onP,
                                  &onQ, &s, &t));
    EXPECT_FLOAT_EQ(s, 2.0f);
    // The second line starts at z = 3 and runs along +z, so reaching z = 0 takes t = -3. A
    // negative parameter is a valid answer because these are infinite lines, not segments.
    EXPECT_FLOAT_EQ(t, -3.0f);
    EXPECT_FLOAT_EQ(onQ.z, 0.0f);
    // Parallel directions, of lengths 1 and 2, have no single closest pair, so the call reports
    // failure.
    EXPECT_FALSE(LineClosestPoints(Vector4{0, 0, 0, 0}, Vector4{1, 0, 0, 0}, Vector4{0, 1, 0, 0}, Vector4{2, 0, 0, 0},
                                   &onP, &onQ, &s, &t));

    Vector4 hit;
    // The crossing lies at the fraction (1 - -1) / (3 - -1) = 0.5 of the segment, which gives y =
    // 1. The plane's point sits off to the side at x = z = 5, which changes nothing, as just its
    // height along the normal counts.
    ASSERT_TRUE(SegmentPlaneIntersection(Vector4{0, -1, 0, 1}, Vector4{0, 3, 0, 1}, Vector4{0, 1, 0, 0},
                                         Vector4{5, 1, 5, 1}, 1.1920929e-5f, &hit));
    EXPECT_FLOAT_EQ(hit.y, 1.0f);
    EXPECT_FLOAT_EQ(hit.w, 1.0f);
    // Here the segment runs at constant height 1 above the plane y = 0, so there is no crossing to
    // divide for.
    EXPECT_FALSE(SegmentPlaneIntersection(Vector4{0, 1, 0, 1}, Vector4{4, 1, 0, 1}, Vector4{0, 1, 0, 0},
                                          Vector4{0, 0, 0, 1}, 1.1920929e-5f, &hit));
}

TEST(ManifoldGeometryTest, RepeatedFeaturePairsKeepTheFirst) {
    S_PHYS_CONTACT_DESC records[5]{};
    // The order inside a pair counts: {2, 1} is not a repeat of {1, 2}. Entries 0, 1 and 3
    // survive.
    const uint64_t keys[5][2] = {{1, 2}, {1, 3}, {1, 2}, {2, 1}, {1, 3}};
    for (int i = 0; i < 5; ++i) {
        records[i].featureKey1 = keys[i][0];
        records[i].featureKey2 = keys[i][1];
        // The original index travels in pointA.x, which shows afterwards that the survivors moved
        // to the front in their old order.
        records[i].pointA.x = float(i);
    }
    ASSERT_EQ(RemoveDuplicates(records, 5), 3u);
    EXPECT_EQ(records[0].pointA.x, 0.0f);
    EXPECT_EQ(records[1].pointA.x, 1.0f);
    EXPECT_EQ(records[2].pointA.x, 3.0f);
}

class ManifoldTest : public SceneTest {};

// A face contact of four corners, a deep centre, a shallow extra point and a failed
// refresh far out: the corners and the deepest stay.
TEST_F(ManifoldTest, SevenContactsReduceToTheCornersAndTheDeepest) {
    scene = MakeScene(16, 4, 2);
    ASSERT_NE(scene, nullptr);
    CPhysEntity* a = AddSphere(scene, 0, 0.0f, 0);
    CPhysEntity* b = AddSphere(scene, 0, 3.0f, 0);
    ASSERT_TRUE(a && b);
    struct Point {
        float x, z, depth;
        uint8_t valid;
    };
    const Point points[] = {{-1, -1, 0.01f, 1}, {1, -1, 0.01f, 1}, {1, 1, 0.01f, 1}, {-1, 1, 0.01f, 1},
                            {0, 0, 0.05f, 1},   {0.5f, 0, 0.001f, 1}, {5, 5, 0.2f, 0}};
    std::vector<CPhysContactConstraint*> contacts;
    // This vector owns the contacts, while the raw pointers beside it are the borrowed array that
    // the selection takes.
    std::vector<std::unique_ptr<CPhysContactConstraint>> owned;
    for (const Point& p : points) {
        // pointB lies depth above pointA and the normal points down, so (pointB - pointA) along
        // the normal is -depth, for example -0.05 for the centre.
        S_PHYS_CONTACT_DESC desc{Vector4{p.x, 0, p.z, 1}, Vector4{p.x, p.depth, p.z, 1}, Vector4{0, -1, 0, 0}, 0, 0};
        owned.push_back(std::make_unique<CPhysContactConstraint>(a, b, desc));
        owned.back()->m_isValid = p.valid;
        contacts.push_back(owned.back().get());
    }
    uint8_t keep[7];
    EXPECT_EQ(SelectManifoldContacts(contacts.data(), 7, keep), 5u);
    // The last point is both the deepest (0.2) and the farthest out, so it would win a place if
    // m_isValid were ignored. The sixth lies inside the square and is the shallowest at 0.001.
    const uint8_t expected[7] = {1, 1, 1, 1, 1, 0, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(keep[i], expected[i]) << i;

    // Every contact failed its refresh: nothing stays.
    for (CPhysContactConstraint* c : contacts) c->m_isValid = 0;
    EXPECT_EQ(SelectManifoldContacts(contacts.data(), 7, keep), 0u);
}

}  // namespace
}  // namespace physicstest
