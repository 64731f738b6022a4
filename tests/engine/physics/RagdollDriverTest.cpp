// The ragdoll driver: velocity mode brings every part onto a held target pose; motor
// mode only writes the joints' drives; the root's drift is capped; a driver without a
// good Initialize does nothing.
#include <cmath>

#include "engine/math/MathQuaternion.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RagdollDriver.h"
#include "tests/engine/physics/RagdollTestSupport.h"

namespace physicstest {
namespace {

class RagdollDriverTest : public JointIslandTest {
protected:
    void SetUp() override {
        JointIslandTest::SetUp();
        pose = MakeChainPose(&sceneHeap);
        target = CPose::Create(4, &sceneHeap);
        ASSERT_TRUE(pose && target);
        ASSERT_TRUE(target->CopyFrom(*pose));
        MakeChainParts(parts);
        ragdoll = CreateRagdoll(scene);
        ASSERT_NE(ragdoll, nullptr);
        ASSERT_TRUE(ragdoll->Build(3, bones, pose, parts, placement));
        driver = CPhysRagdollDriver::Create(&sceneHeap);
        ASSERT_NE(driver, nullptr);
    }
    void TearDown() override {
        if (driver != nullptr) ReleaseRefLocked(driver);
        ReleaseRefLocked(pose);
        ReleaseRefLocked(target);
        JointIslandTest::TearDown();
    }
    bool StepRagdoll() {
        std::vector<CPhysEntity*> bodies{ragdoll->GetAnchor()};
        std::vector<CPhysConstraint*> joints;
        for (int i = 0; i < ragdoll->GetPartCount(); ++i) {
            bodies.push_back(ragdoll->GetBody(i));
            joints.push_back(ragdoll->GetJoint(i));
        }
        return StepIsland(bodies, joints, scene->m_timeStep, Vector4{0, 0, 0, 0});
    }
    // Angle between a part body's rotation and where the target pose puts it.
    float PartError(int i) {
        const Quaternion qW = RagdollPlacementRotation(placement);
        Quaternion want;
        QuaternionMultiply(&want, &qW, &target->GetWorldTransform(bones[i])->rotation);
        const Quaternion& got = ragdoll->GetBody(i)->GetRotation();
        const float dot = std::fabs(want.x * got.x + want.y * got.y + want.z * got.z + want.w * got.w);
        return 2.0f * std::acos(dot < 1.0f ? dot : 1.0f);
    }

    CPose* pose = nullptr;
    CPose* target = nullptr;
    S_PHYS_RAGDOLL_PART parts[3];
    const uint32_t bones[3] = {0, 1, 2};
    Matrix44 placement = ChainPlacement();
    CPhysRagdoll* ragdoll = nullptr;
    CPhysRagdollDriver* driver = nullptr;
};

TEST_F(RagdollDriverTest, VelocityModeTakesEveryPartToAHeldTarget) {
    ASSERT_TRUE(driver->Initialize(ragdoll, placement, pose, true));
    // Root turned 0.2 about Y and lifted; the hinge bends 0.3 about its axis; the ball 0.2 about X.
    target->SetLocalTransform(0, RagdollBone(0, 1.2f, 0, AboutY(0.2f)));
    target->SetLocalTransform(1, RagdollBone(0, 0.5f, 0, AboutZ(0.3f)));
    target->SetLocalTransform(2, RagdollBone(0, 0.5f, 0, Quaternion{std::sin(0.1f), 0, 0, std::cos(0.1f)}));
    for (int step = 0; step < 180; ++step) {
        Vector4 linear, angular;
        driver->Drive(ragdoll, placement, target, kRagdollDriveVelocities, &linear, &angular);
        ASSERT_TRUE(StepRagdoll());
    }
    for (int i = 0; i < 3; ++i) EXPECT_LT(PartError(i), 0.02f) << "part " << i;
    const Vector4 c = RagdollPartCentre(*target->GetWorldTransform(0), parts[0].offset, placement);
    EXPECT_NEAR(ragdoll->GetBody(0)->GetPosition().y, c.y, 0.01f);
    // Held still on the target, the commands and the momenta fall to zero.
    Vector4 linear, angular;
    driver->Drive(ragdoll, placement, target, kRagdollDriveVelocities, &linear, &angular);
    EXPECT_LT(std::fabs(linear.y), 0.05f);
    EXPECT_LT(std::fabs(angular.y), 0.05f);
}

TEST_F(RagdollDriverTest, MotorModeWritesDrivesAndLeavesBodiesAlone) {
    ASSERT_TRUE(driver->Initialize(ragdoll, placement, pose, true));
    target->SetLocalTransform(1, RagdollBone(0, 0.5f, 0, AboutZ(0.3f)));
    ragdoll->GetBody(1)->SetLinearVelocity(Vector4{0.25f, 0, 0, 0});
    Vector4 linear{9, 9, 9, 9}, angular{9, 9, 9, 9};
    driver->Drive(ragdoll, placement, target, kRagdollDriveMotors, &linear, &angular);
    EXPECT_EQ(ragdoll->GetBody(1)->m_linearVelocity.x, 0.25f);
    EXPECT_EQ(ragdoll->GetBody(2)->m_angularVelocity.z, 0.0f);
    // The hinge's command: 0.3 rad in one step of 1/60 s at gain 0.4472136 about bone Z,
    // which the quarter turn of the placement carries onto scene X.
    const auto* hinge = static_cast<const CPhysActuatorJoint*>(ragdoll->GetJoint(1));
    EXPECT_NEAR(hinge->m_driveVelocity[0], 0.3f * 60.0f * 0.4472136f, 1e-3f);
    EXPECT_NEAR(hinge->m_driveVelocity[1], 0.0f, 1e-4f);
    // Velocity mode leaves every joint drive as it was.
    const float before = hinge->m_driveVelocity[0];
    driver->Drive(ragdoll, placement, target, kRagdollDriveVelocities, &linear, &angular);
    EXPECT_EQ(hinge->m_driveVelocity[0], before);
}

TEST_F(RagdollDriverTest, RootDriftIsCappedAndMomentaRestart) {
    ASSERT_TRUE(driver->Initialize(ragdoll, placement, pose, true));
    // The root body far from the stored target: the drift term alone is 1000 units/s.
    ragdoll->GetBody(0)->SetPosition(Vector4{5, 1.1f - 500.0f, 2, 0});
    Vector4 linear, angular;
    driver->Drive(ragdoll, placement, pose, kRagdollDriveMotors, &linear, &angular);
    EXPECT_NEAR(driver->GetPart(0).commandLinearVelocity.y, 1000.0f, 0.5f);
    // Outputs start from zero on every call: a second call at rest answers the same.
    Vector4 again, againAngular;
    ragdoll->GetBody(0)->SetPosition(Vector4{5, 1.1f, 2, 0});
    driver->Drive(ragdoll, placement, pose, kRagdollDriveMotors, &linear, &angular);
    driver->Drive(ragdoll, placement, pose, kRagdollDriveMotors, &again, &againAngular);
    EXPECT_NEAR(again.x, linear.x, 1e-3f);
    EXPECT_NEAR(again.y, linear.y, 1e-3f);
}

TEST_F(RagdollDriverTest, WithoutAGoodInitializeNothingMoves) {
    Vector4 linear{1, 1, 1, 1}, angular{1, 1, 1, 1};
    driver->Drive(ragdoll, placement, target, kRagdollDriveVelocities, &linear, &angular);
    EXPECT_EQ(linear.x, 0.0f);
    EXPECT_EQ(angular.y, 0.0f);
    // A ragdoll whose first part is not the root is refused.
    const uint32_t upsideDown[3] = {1, 0, 2};
    MakeChainParts(parts);
    ASSERT_TRUE(ragdoll->Build(3, upsideDown, pose, parts, placement));
    EXPECT_FALSE(driver->Initialize(ragdoll, placement, pose, true));
    ragdoll->GetBody(0)->SetLinearVelocity(Vector4{0.5f, 0, 0, 0});
    driver->Drive(ragdoll, placement, target, kRagdollDriveVelocities, &linear, &angular);
    EXPECT_EQ(ragdoll->GetBody(0)->m_linearVelocity.x, 0.5f);
    // A refused allocation leaves no block.
    ASSERT_TRUE(ragdoll->Build(3, bones, pose, parts, placement));
    sceneHeap.RefuseAfter(0);
    EXPECT_FALSE(driver->Initialize(ragdoll, placement, pose, true));
    sceneHeap.RefuseAfter(-1);
    EXPECT_EQ(driver->m_parts, nullptr);
    EXPECT_TRUE(driver->Initialize(ragdoll, placement, pose, false));
}

}  // namespace
}  // namespace physicstest
