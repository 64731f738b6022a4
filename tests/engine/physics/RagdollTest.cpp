// Ragdolls: building parts and joints from a pose, the round trip pose -> bodies -> pose,
// clean failure, velocities from two poses, and the mass-weighted queries.
#include <cmath>
#include <vector>

#include "engine/math/MathQuaternion.h"
#include "engine/physics/PhysicsScene.h"
#include "tests/engine/physics/RagdollTestSupport.h"

namespace physicstest {
namespace {

class RagdollTest : public JointIslandTest {
protected:
    void SetUp() override {
        JointIslandTest::SetUp();
        pose = MakeChainPose(&sceneHeap);
        ASSERT_NE(pose, nullptr);
        MakeChainParts(parts);
        ragdoll = CreateRagdoll(scene);
        ASSERT_NE(ragdoll, nullptr);
    }
    void TearDown() override {
        if (pose != nullptr) ReleaseRefLocked(pose);
        JointIslandTest::TearDown();  // the scene takes the ragdoll down with it
    }
    bool Build() { return ragdoll->Build(3, bones, pose, parts, placement); }
    uint64_t Bodies() { return scene->GetEntityList().Count() + scene->GetDetachedEntityList().Count(); }
    uint64_t Constraints() { return scene->GetConstraintList().Count(); }

    CPose* pose = nullptr;
    S_PHYS_RAGDOLL_PART parts[3];
    const uint32_t bones[3] = {0, 1, 2};
    Matrix44 placement = ChainPlacement();
    CPhysRagdoll* ragdoll = nullptr;
};

void ExpectNear(const Vector4& v, float x, float y, float z, float tolerance, const char* what) {
    EXPECT_NEAR(v.x, x, tolerance) << what;
    EXPECT_NEAR(v.y, y, tolerance) << what;
    EXPECT_NEAR(v.z, z, tolerance) << what;
}

TEST_F(RagdollTest, BuildMakesPartsAndJointsWhereThePosePlacesThem) {
    const uint64_t bodies = Bodies(), constraints = Constraints();
    ASSERT_TRUE(Build());
    ASSERT_EQ(ragdoll->GetPartCount(), 3);
    EXPECT_EQ(Bodies(), bodies + 4) << "three parts and the anchor";
    EXPECT_EQ(Constraints(), constraints + 3);
    // Bones on the Y axis stay put under the quarter turn; the placement moves them by (5, 0, 2).
    ExpectNear(ragdoll->GetBody(0)->GetPosition(), 5, 1.1f, 2, 1e-5f, "box");
    ExpectNear(ragdoll->GetBody(1)->GetPosition(), 5, 1.75f, 2, 1e-5f, "capsule");
    ExpectNear(ragdoll->GetBody(2)->GetPosition(), 5, 2.1f, 2, 1e-5f, "sphere");
    // The caller's first record now asks for a free joint with an identity frame.
    EXPECT_EQ(parts[0].jointKind, kRagdollJointFree);
    EXPECT_EQ(parts[0].jointFrame.w, 1.0f);
    EXPECT_EQ(ragdoll->GetJoint(0)->m_kind, kPhysFreeJoint);
    EXPECT_EQ(ragdoll->GetJoint(0)->m_bodyA, ragdoll->GetAnchor());
    EXPECT_EQ(ragdoll->GetJoint(1)->m_kind, kPhysHingeJoint);
    EXPECT_EQ(static_cast<CPhysHingeJoint*>(ragdoll->GetJoint(1))->m_friction, 0.5f);
    EXPECT_EQ(static_cast<CPhysHingeJoint*>(ragdoll->GetJoint(1))->m_linearErp, 0.8f);
    EXPECT_EQ(ragdoll->GetJoint(2)->m_kind, kPhysBallJoint);
    EXPECT_EQ(ragdoll->GetParentPartIndex(0), kRagdollNoPart);
    EXPECT_EQ(ragdoll->GetParentPartIndex(2), 1u);
    // The hinge sits at bone 1 (0.25 below the capsule's centre); the root's free joint
    // at the box's own centre.
    ExpectNear(ragdoll->GetJoint(1)->m_localAnchorB, 0, -0.25f, 0, 1e-5f, "hinge anchor");
    ExpectNear(ragdoll->GetJoint(0)->m_localAnchorB, 0, 0, 0, 1e-5f, "root anchor");
    EXPECT_TRUE(ragdoll->ContainsBody(ragdoll->GetBody(2)));
    EXPECT_FALSE(ragdoll->ContainsBody(ragdoll->GetAnchor()));

    // A rebuild takes every earlier body and joint away first.
    ASSERT_TRUE(Build());
    EXPECT_EQ(Bodies(), bodies + 4);
    EXPECT_EQ(Constraints(), constraints + 3);
}

TEST_F(RagdollTest, RefusedBuildsLeaveNothingBehind) {
    // One build first, so the scene's lists have grown to what a ragdoll needs.
    ASSERT_TRUE(Build());
    ragdoll->Teardown();
    const uint64_t bodies = Bodies(), constraints = Constraints(), blocks = sceneHeap.CountUsedBlocks();
    auto expectEmpty = [&](const char* what) {
        EXPECT_EQ(ragdoll->GetPartCount(), 0) << what;
        EXPECT_EQ(ragdoll->m_partBlock, nullptr) << what;
        EXPECT_EQ(ragdoll->m_reference, nullptr) << what;
        EXPECT_EQ(Bodies(), bodies) << what;
        EXPECT_EQ(Constraints(), constraints) << what;
        EXPECT_EQ(sceneHeap.CountUsedBlocks(), blocks) << what;
    };
    int failures = 0;
    for (int64_t allowed = 0; allowed < 40; ++allowed) {
        sceneHeap.RefuseAfter(allowed);
        const bool built = Build();
        sceneHeap.RefuseAfter(-1);
        if (built) break;
        ++failures;
        expectEmpty("refused allocation");
    }
    EXPECT_GE(failures, 7) << "the part block and three poses of two blocks each";
    ASSERT_TRUE(Build());
    ragdoll->Teardown();
    expectEmpty("torn down");

    const uint32_t outside[3] = {0, 1, 4}, twice[3] = {0, 1, 1};
    EXPECT_FALSE(ragdoll->Build(3, outside, pose, parts, placement));
    expectEmpty("bone past the pose");
    EXPECT_FALSE(ragdoll->Build(3, twice, pose, parts, placement));
    expectEmpty("two parts on one bone");
    parts[2].shapeKind = 3;
    EXPECT_FALSE(Build());
    expectEmpty("unknown shape");
}

TEST_F(RagdollTest, PoseToBodiesAndBackRoundTrips) {
    ASSERT_TRUE(Build());
    CPose* target = CPose::Create(4, &sceneHeap);
    CPose* back = CPose::Create(4, &sceneHeap);
    ASSERT_TRUE(target && back);
    ASSERT_TRUE(target->CopyFrom(*pose));
    const float s = std::sin(0.1f), c = std::cos(0.1f);
    target->SetLocalTransform(0, RagdollBone(0.3f, 1.2f, -0.1f, Quaternion{s, 0, 0, c}));
    target->SetLocalTransform(1, RagdollBone(0, 0.5f, 0, Quaternion{0, 0, std::sin(0.2f), std::cos(0.2f)}));
    ragdoll->SetPose(target, placement);
    ragdoll->GetPose(placement, back);
    for (uint32_t j = 0; j < 4; ++j) {
        const Transform& want = *target->GetWorldTransform(j);
        const Transform& got = *back->GetWorldTransform(j);
        ExpectNear(got.position, want.position.x, want.position.y, want.position.z, 1e-4f, "position");
        const float dot = got.rotation.x * want.rotation.x + got.rotation.y * want.rotation.y +
                          got.rotation.z * want.rotation.z + got.rotation.w * want.rotation.w;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << "bone " << j;
    }
    // The capsule's centre: bone 1 of the target placed, plus its offset along the bone.
    const Transform& b1 = *target->GetWorldTransform(1);
    const Vector4 centre = RagdollPartCentre(b1, parts[1].offset, placement);
    ExpectNear(ragdoll->GetBody(1)->GetPosition(), centre.x, centre.y, centre.z, 1e-5f, "capsule");
    ReleaseRefLocked(target);
    ReleaseRefLocked(back);
}

TEST_F(RagdollTest, VelocitiesFromTwoPoses) {
    ASSERT_TRUE(Build());
    CPose* next = CPose::Create(4, &sceneHeap);
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->CopyFrom(*pose));
    // Identical poses: every part at rest.
    ragdoll->GetBody(1)->SetLinearVelocity(Vector4{3, 0, 0, 0});
    ragdoll->SetVelocitiesFromPoses(pose, next, placement, placement, 1.0f / 60.0f);
    for (int i = 0; i < 3; ++i) {
        ExpectNear(ragdoll->GetBody(i)->m_linearVelocity, 0, 0, 0, 1e-6f, "still");
        ExpectNear(ragdoll->GetBody(i)->m_angularVelocity, 0, 0, 0, 1e-6f, "still");
    }
    // Ten degrees about Y at the root, written with the quaternion's sign flipped: the
    // parts turn at 10 degrees x 60 = 10.472 rad/s about Y, not most of a turn the other way.
    const float h = 0.5f * 0.17453293f;
    next->SetLocalTransform(0, RagdollBone(0, 1, 0, Quaternion{0, -std::sin(h), 0, -std::cos(h)}));
    ragdoll->SetVelocitiesFromPoses(pose, next, placement, placement, 1.0f / 60.0f);
    for (int i = 0; i < 3; ++i) {
        ExpectNear(ragdoll->GetBody(i)->m_angularVelocity, 0, 10.471976f, 0, 2e-3f, "turning");
        ExpectNear(ragdoll->GetBody(i)->m_linearVelocity, 0, 0, 0, 1e-4f, "on the axis");
    }
    Vector4 linear, angular;
    ragdoll->ComputeMomentumFromPoses(pose, pose, placement, placement, 1.0f / 60.0f, &linear, &angular);
    ExpectNear(linear, 0, 0, 0, 0.0f, "no motion");
    ExpectNear(angular, 0, 0, 0, 0.0f, "no motion");
    // dt <= 0 changes nothing and answers zero.
    ragdoll->SetVelocitiesFromPoses(pose, next, placement, placement, 0.0f);
    ExpectNear(ragdoll->GetBody(0)->m_angularVelocity, 0, 10.471976f, 0, 2e-3f, "unchanged");
    ragdoll->ComputeMomentumFromPoses(pose, next, placement, placement, -1.0f, &linear, &angular);
    ExpectNear(angular, 0, 0, 0, 0.0f, "no time");
    ReleaseRefLocked(next);
}

TEST_F(RagdollTest, MassWeightedQueries) {
    ASSERT_TRUE(Build());
    Vector4 c;
    // Masses 2, 1, 1 at heights 1.1, 1.75, 2.1: (2.2 + 1.75 + 2.1) / 4 = 1.5125.
    ragdoll->GetCenterOfMass(&c);
    ExpectNear(c, 5, 1.5125f, 2, 1e-5f, "centre");
    ragdoll->GetPoseCenterOfMass(pose, placement, &c);
    ExpectNear(c, 5, 1.5125f, 2, 1e-5f, "pose centre");
    ragdoll->GetBody(0)->SetLinearVelocity(Vector4{1, 0, 0, 0});
    ragdoll->GetBody(2)->SetLinearVelocity(Vector4{0, 0, 3, 0});
    Vector4 momentum;
    ragdoll->GetLinearMomentum(&momentum);
    ExpectNear(momentum, 2, 0, 3, 1e-5f, "linear");
    // About the centre: box 0.4125 below moving +x: r x p = (0, -0.4125, 0) x (2, 0, 0) =
    // (0, 0, 0.825); sphere 0.5875 above moving +z: (0, 0.5875, 0) x (0, 0, 3) = (1.7625, 0, 0).
    ragdoll->GetAngularMomentum(&momentum);
    ExpectNear(momentum, 1.7625f, 0, 0.825f, 1e-4f, "angular");
    // A kinematic part outweighs the rest and adds no spin.
    ragdoll->GetBody(2)->m_kinematic = 1;
    ragdoll->GetCenterOfMass(&c);
    ExpectNear(c, 5, 2.1f, 2, 1e-5f, "kinematic centre");
    ragdoll->GetAngularMomentum(&momentum);
    // About the sphere now: only the box moves with an arm, (0, -1, 0) x (2, 0, 0) = (0, 0, 2).
    ExpectNear(momentum, 0, 0, 2.0f, 1e-3f, "no spin, no sphere arm");
    ragdoll->GetBody(2)->m_kinematic = 0;

    // The support polygon: nothing without contacts; with four feet on the ground, their hull.
    CPhysEntity* ground = AddBody(1, Vector4{0, 0, 0, 1}, Quaternion{0, 0, 0, 1});
    ASSERT_NE(ground, nullptr);
    Vector4 points[8];
    EXPECT_EQ(ragdoll->GetSupportPolygon(ground, points, 8), 0);
    S_PHYS_CONTACT_DESC feet[5]{};
    const float corners[5][2] = {{1, 1}, {0, 0}, {0.5f, 0.5f}, {1, 0}, {0, 1}};
    for (int k = 0; k < 5; ++k) {
        feet[k].pointA = Vector4{corners[k][0], 0, corners[k][1], 1};
        feet[k].pointB = Vector4{corners[k][0], 0.01f, corners[k][1], 1};
        feet[k].normal = Vector4{0, 1, 0, 0};
    }
    CPhysContactConstraint* newest = scene->AddContactConstraints(ground, ragdoll->GetBody(0), feet, 5);
    ASSERT_NE(newest, nullptr);
    ASSERT_EQ(ragdoll->GetSupportPolygon(ground, points, 8), 4);
    float corners2 = 0.0f;
    for (int k = 0; k < 4; ++k) {
        EXPECT_NE(points[k].x, 0.5f) << "the middle foot is inside";
        EXPECT_EQ(points[k].y, 0.01f) << "the point on the part's side";
        corners2 += points[k].x * 2.0f + points[k].z;
    }
    EXPECT_EQ(corners2, 6.0f) << "each corner once";
    scene->DestroyConstraints(newest, 5);
}

TEST(RagdollHullTest, HullTable) {
    struct Case {
        std::vector<Vector4> in;
        std::vector<Vector4> hull;
    };
    auto p = [](float x, float z) { return Vector4{x, 0, z, 0}; };
    const Case cases[] = {
        {{p(0, 0), p(0, 1), p(1, 1), p(1, 0)}, {p(0, 0), p(0, 1), p(1, 1), p(1, 0)}},
        {{p(0, 0), p(1, 0), p(1, 1), p(0, 1)}, {p(0, 0), p(0, 1), p(1, 1), p(1, 0)}},
        {{p(2, 1), p(0, 0), p(2, 0), p(0, 1), p(1, 0.5f)}, {p(0, 0), p(0, 1), p(2, 1), p(2, 0)}},
        {{p(0, 0), p(1, 0), p(2, 0)}, {p(0, 0), p(2, 0)}},
        {{p(1, 1), p(0, 0), p(1, 1), p(0, 0), p(1, 0)}, {p(0, 0), p(1, 1), p(1, 0)}},
        {{p(3, 3)}, {p(3, 3)}},
    };
    for (const Case& c : cases) {
        std::vector<Vector4> points = c.in;
        const int32_t n = RagdollHullXZ(points.data(), int32_t(points.size()));
        ASSERT_EQ(n, int32_t(c.hull.size())) << c.in.size();
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(points[i].x, c.hull[i].x) << i;
            EXPECT_EQ(points[i].z, c.hull[i].z) << i;
        }
    }
}

}  // namespace
}  // namespace physicstest
