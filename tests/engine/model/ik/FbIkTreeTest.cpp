// The link tree over the hand-built humanoid: build checks, Jacobian columns against
// finite differences, reaching targets, the solve step's edge cases and joint limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/math/MathQuaternion.h"
#include "engine/model/ik/FbIkLinkTree.h"
#include "engine/model/ik/Pose.h"
#include "tests/engine/model/ik/IkSkeleton.h"
#include "tests/engine/model/ik/IkTestSupport.h"

namespace {

using namespace fzgl;
using iktest::kSkeletonLinks;

FbIkTarget TreeTarget(int32_t link, uint32_t kind, const Vector4& value, uint8_t mask = 7) {
    FbIkTarget t{};
    t.localRotation = Quaternion{0, 0, 0, 1};
    t.linkIndex = link;
    t.value = value;
    t.frame.axisMask = mask;
    t.kind = kind;
    t.weight = 1.0f;
    t.gain = 1.0f;
    return t;
}

class FbIkTreeTest : public iktest::IkHeapTest {
protected:
    void SetUp() override {
        IkHeapTest::SetUp();
        pose = iktest::MakeSkeletonPose(&heap);
        ASSERT_NE(pose, nullptr);
        iktest::MakeSkeletonTree(&setup);
        tree = CFbIkLinkTree::Create(&heap);
        ASSERT_NE(tree, nullptr);
    }
    void TearDown() override {
        if (tree != nullptr) ReleaseRefLocked(tree);
        if (pose != nullptr) ReleaseRefLocked(pose);
        IkHeapTest::TearDown();
    }
    bool BuildSkeleton() {
        return tree->Build(pose, setup.bones, kSkeletonLinks, setup.params, setup.descs);
    }
    Vector4 HandPoint(const Vector4& offset) {
        const Transform& w = *pose->GetWorldTransform(iktest::kSkeletonLeftHand);
        Vector4 r;
        QuaternionRotateVector(&r, &w.rotation, &offset);
        return Vector4{w.position.x + r.x, w.position.y + r.y, w.position.z + r.z, 0};
    }
    void DisableRoot() {
        for (int k = 0; k < 6; ++k) tree->m_dofEnabled[k] = 0;
        tree->m_activeDofCount = tree->m_dofCount - 6;
    }
    CPose* pose = nullptr;
    CFbIkLinkTree* tree = nullptr;
    iktest::SkeletonTreeSetup setup;
};

TEST_F(FbIkTreeTest, BuildsLinksFromDescriptorsInAnyOrder) {
    ASSERT_TRUE(BuildSkeleton());
    // 6 root + 3 balls x 7 + 4 universals x 2 + 4 hinges... : 6 + 21 + 12 + 4 = 43.
    EXPECT_EQ(tree->m_dofCount, 43);
    EXPECT_EQ(tree->m_activeDofCount, 43);
    EXPECT_EQ(tree->GetLink(13)->m_parentLinkIndex, 12);
    EXPECT_EQ(tree->GetLink(12)->m_parentLinkIndex, 0);
    EXPECT_EQ(tree->GetLink(0)->m_parentLinkIndex, -1);
    EXPECT_EQ(tree->m_boneToLink[18], -1);
    // The longest link is the thigh to shin (45 cm).
    EXPECT_FLOAT_EQ(tree->m_invMaxLinkLength, 1.0f / 45.0f);
    EXPECT_STREQ(tree->GetTypeName(), "CFbIkLinkTree");
    EXPECT_EQ(tree->GetWorkBufferSize(), (12u * 18u + 4u * 20u + 5u * 43u + 15u) & ~15u);

    // Links 16 and 17 both on bone 17: the later one owns the bone; the shin bone 16 has no
    // link, so both hang from the thigh's link.
    setup.bones[16] = 17;
    ASSERT_TRUE(BuildSkeleton());
    EXPECT_EQ(tree->m_boneToLink[17], 17);
    EXPECT_EQ(tree->m_boneToLink[16], -1);
    EXPECT_EQ(tree->GetLink(16)->m_parentLinkIndex, 15);
    EXPECT_EQ(tree->GetLink(17)->m_parentLinkIndex, 15);
    // A link on a bone with no linked ancestor starts a chain of its own: the two thighs,
    // the left one the root link.
    iktest::MakeSkeletonTree(&setup);
    const int32_t thighs[2] = {12, 15};
    const FbIkJointDesc second = setup.descs[kSkeletonLinks - 2];  // link 1's ball
    ASSERT_TRUE(tree->Build(pose, thighs, 2, setup.params, &second));
    EXPECT_EQ(tree->GetLink(1)->m_parentLinkIndex, -1);
    EXPECT_EQ(tree->m_dofCount, 9);

    // One link: six DOFs, no descriptor needed, and no link length to scale rows by.
    ASSERT_TRUE(tree->Build(pose, setup.bones, 1, setup.params, nullptr));
    EXPECT_EQ(tree->m_dofCount, 6);
    EXPECT_EQ(tree->m_invMaxLinkLength, 1.0f);
}

TEST_F(FbIkTreeTest, BuildRefusesBadDescriptions) {
    struct Case {
        const char* what;
        void (*spoil)(iktest::SkeletonTreeSetup&);
    };
    const Case cases[] = {
        {"bone outside the pose", [](iktest::SkeletonTreeSetup& s) { s.bones[5] = 20; }},
        {"negative bone", [](iktest::SkeletonTreeSetup& s) { s.bones[5] = -1; }},
        {"zero DOF weight", [](iktest::SkeletonTreeSetup& s) { s.descs[3].description.dofWeight = 0.0f; }},
        {"NaN DOF weight", [](iktest::SkeletonTreeSetup& s) { s.descs[3].description.dofWeight = std::nanf(""); }},
        {"zero root weight", [](iktest::SkeletonTreeSetup& s) { s.params.rootTranslationWeights[1] = 0.0f; }},
        {"unknown joint type", [](iktest::SkeletonTreeSetup& s) { s.descs[2].type = 4; }},
        {"missing descriptor", [](iktest::SkeletonTreeSetup& s) { s.descs[0].description.linkIndex = 99; }},
        // Link 1 drives the shin and link 13 the spine: the shin's parent link comes later.
        {"parent link after its child", [](iktest::SkeletonTreeSetup& s) {
             s.bones[1] = 13;
             s.bones[13] = 1;
         }},
    };
    for (const Case& c : cases) {
        iktest::MakeSkeletonTree(&setup);
        c.spoil(setup);
        EXPECT_FALSE(BuildSkeleton()) << c.what;
        EXPECT_EQ(tree->m_linkCount, 0) << c.what;
        EXPECT_EQ(tree->m_pose, nullptr) << c.what;
    }
    EXPECT_EQ(pose->m_refCount, 1u);
}

TEST_F(FbIkTreeTest, JacobianColumnsMatchFiniteDifferences) {
    ASSERT_TRUE(BuildSkeleton());
    const Vector4 offset{5, 1, 2, 0};
    FbIkTarget target = TreeTarget(iktest::kSkeletonLeftHand, kFbIkTargetPosition, Vector4{0, 0, 0, 0});
    target.localOffset = offset;
    // Bend the arm a little so that no axis lines up with the lever arm by accident.
    pose->SetLocalTransform(6, Transform{Vector4{28, 0, 0, 0}, Quaternion{0, 0, -0.3f, 0.9539392f}, Vector4{1, 1, 1, 1}});
    pose->SetLocalTransform(5, Transform{Vector4{10, 0, 0, 0}, Quaternion{0, 0.3f, 0.1f, 0.9486833f}, Vector4{1, 1, 1, 1}});
    int32_t r0 = 0;
    ASSERT_TRUE(tree->AddRows(6, &r0));
    tree->FillLinearRows(r0, target, target.frame, 1.0f);
    tree->FillAngularRows(r0 + 3, target, target.frame, 1.0f);
    CPose* saved = CPose::Create(iktest::kSkeletonJoints, &heap);
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(saved->CopyFrom(*pose));
    const Vector4 before = HandPoint(offset);
    const Quaternion rotationBefore = pose->GetWorldTransform(iktest::kSkeletonLeftHand)->rotation;
    const float h = 1e-3f;
    tree->m_timeStep = h;
    int checked = 0;
    for (int32_t c = 0; c < tree->m_dofCount; ++c) {
        ASSERT_TRUE(pose->CopyFrom(*saved));
        tree->m_dofVelocity.SetZero();
        tree->m_dofVelocity.Set(c, 0, 1.0f);
        tree->IntegrateToPose();
        const Vector4 after = HandPoint(offset);
        const float moved[3] = {(after.x - before.x) / h, (after.y - before.y) / h, (after.z - before.z) / h};
        Quaternion d, inv{-rotationBefore.x, -rotationBefore.y, -rotationBefore.z, rotationBefore.w};
        QuaternionMultiply(&d, &pose->GetWorldTransform(iktest::kSkeletonLeftHand)->rotation, &inv);
        const float turned[3] = {2 * d.x / h, 2 * d.y / h, 2 * d.z / h};
        float size = 0.0f;
        for (int k = 0; k < 3; ++k) size += std::fabs(tree->m_jacobian.Get(r0 + k, c));
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(tree->m_jacobian.Get(r0 + k, c), moved[k], 0.02f * size + 0.05f) << "column " << c;
            EXPECT_NEAR(tree->m_jacobian.Get(r0 + 3 + k, c), turned[k], 0.02f) << "column " << c;
        }
        checked += size > 0.0f ? 1 : 0;
    }
    // Root 6, spine, chest 3 each, clavicle 2, upper arm 3, forearm 1, hand 2.
    EXPECT_EQ(checked, 20);
    ReleaseRefLocked(saved);
}

TEST_F(FbIkTreeTest, ArmReachesATargetWithinItsLimits) {
    ASSERT_TRUE(BuildSkeleton());
    DisableRoot();
    // The rest springs pull against the reach (and raise the damping with them): off here.
    tree->m_useRestSpring = 0;
    // In front of the chest, 35 cm from the shoulder: reachable with a bent elbow.
    const Vector4 goal{20, 120, 25, 0};
    FbIkTarget target = TreeTarget(iktest::kSkeletonLeftHand, kFbIkTargetPosition, goal);
    target.gain = 0.5f;
    tree->SetTargets(&target, 1);
    for (int frame = 0; frame < 300; ++frame) ASSERT_TRUE(tree->Update());
    const Vector4 hand = HandPoint(Vector4{0, 0, 0, 0});
    EXPECT_NEAR(hand.x, goal.x, 0.5f);
    EXPECT_NEAR(hand.y, goal.y, 0.5f);
    EXPECT_NEAR(hand.z, goal.z, 0.5f);
    float values[6];
    uint8_t outside[6];
    ASSERT_EQ(tree->GetLinkLimitState(tree->GetLink(6), values, outside), 1);
    // Not beyond the elbow's limits by more than a degree.
    EXPECT_TRUE(outside[0] == 0 || std::fabs(values[0]) < 0.0175f) << values[0];
    // The root did not move: its DOFs were disabled.
    EXPECT_FLOAT_EQ(pose->GetWorldTransform(0)->position.y, 100.0f);
}

TEST_F(FbIkTreeTest, UpdatesAllocateNothingOnceWarm) {
    ASSERT_TRUE(BuildSkeleton());
    FbIkTarget targets[2] = {TreeTarget(iktest::kSkeletonLeftHand, kFbIkTargetPosition, Vector4{20, 120, 25, 0}),
                             TreeTarget(14, kFbIkTargetPosition, Vector4{9, 10, 5, 0})};
    tree->SetTargets(targets, 2);
    ASSERT_TRUE(tree->Update());
    const uint64_t used = heap.GetUsedBytes();
    heap.ResetPeak();
    // Row counts that change between frames reuse the storage of the largest.
    for (int frame = 0; frame < 6; ++frame) {
        tree->SetTargets(targets, frame % 2 == 0 ? 1u : 2u);
        ASSERT_TRUE(tree->Update());
    }
    tree->m_solverMode = 0;
    for (int frame = 0; frame < 2; ++frame) ASSERT_TRUE(tree->Update());
    EXPECT_EQ(heap.GetUsedBytes(), used);
    EXPECT_EQ(heap.GetPeakUsedBytes(), used);
}

TEST_F(FbIkTreeTest, UpdateWithoutTargetsFailsAndLeavesThePose) {
    ASSERT_TRUE(BuildSkeleton());
    CPose* saved = CPose::Create(iktest::kSkeletonJoints, &heap);
    ASSERT_TRUE(saved != nullptr && saved->CopyFrom(*pose));
    tree->SetTargets(nullptr, 0);
    EXPECT_FALSE(tree->Update());
    for (uint32_t j = 0; j < uint32_t(iktest::kSkeletonJoints); ++j)
        EXPECT_EQ(std::memcmp(pose->GetWorldTransform(j), saved->GetWorldTransform(j), sizeof(Transform)), 0);
    // A target of an unknown kind or link clears the rows, so the step fails as well.
    FbIkTarget bad = TreeTarget(3, 9, Vector4{0, 0, 0, 0});
    EXPECT_FALSE(tree->BuildRows(&bad, 1));
    bad = TreeTarget(kSkeletonLinks, kFbIkTargetPosition, Vector4{0, 0, 0, 0});
    EXPECT_FALSE(tree->BuildRows(&bad, 1));
    EXPECT_EQ(tree->m_jacobian.Rows(), 0);
    ReleaseRefLocked(saved);
}

TEST_F(FbIkTreeTest, OrientationRowsTakeTheShorterArc) {
    ASSERT_TRUE(BuildSkeleton());
    tree->m_useLimitBias = 0;
    tree->m_useRestSpring = 0;
    const Quaternion hand = pose->GetWorldTransform(3)->rotation;  // identity
    struct Case {
        Quaternion value;
        float rate;  // |omega| x dt
    };
    const Case cases[] = {
        {Quaternion{-hand.x, -hand.y, -hand.z, -hand.w}, 0.0f},  // the same rotation, negated
        {Quaternion{0, 1, 0, 0}, 3.1415927f},                     // half a turn about y
        {Quaternion{0, 0, std::sin(0.25f), std::cos(0.25f)}, 0.5f},
    };
    for (const Case& c : cases) {
        FbIkTarget t = TreeTarget(3, kFbIkTargetOrientation, Vector4{c.value.x, c.value.y, c.value.z, c.value.w});
        ASSERT_TRUE(tree->BuildRows(&t, 1));
        ASSERT_EQ(tree->m_taskVelocity.Rows(), 3);
        EXPECT_NEAR(tree->m_taskVelocity.Norm() * tree->m_timeStep, c.rate, 1e-4f) << c.rate;
    }
    // A position target whose mask selects nothing adds no rows.
    FbIkTarget none = TreeTarget(3, kFbIkTargetPosition, Vector4{1, 2, 3, 0}, 0);
    ASSERT_TRUE(tree->BuildRows(&none, 1));
    EXPECT_EQ(tree->m_taskVelocity.Rows(), 0);
    // An angular speed cap halves a request twice as fast, and -1 caps nothing.
    FbIkTarget spin = TreeTarget(3, kFbIkTargetAngularVelocity, Vector4{0, 4, 0, 0});
    tree->m_maxAngularSpeed = 2.0f;
    ASSERT_TRUE(tree->BuildRows(&spin, 1));
    EXPECT_FLOAT_EQ(tree->m_taskVelocity.Get(1, 0), 2.0f);
    tree->m_maxAngularSpeed = -1.0f;
    ASSERT_TRUE(tree->BuildRows(&spin, 1));
    EXPECT_FLOAT_EQ(tree->m_taskVelocity.Get(1, 0), 4.0f);
}

TEST_F(FbIkTreeTest, BiasAlwaysAppliesAndRowsCancelWhatTheyDoNotWant) {
    ASSERT_TRUE(BuildSkeleton());
    tree->ResetJointsFromOwnPose();
    // Turn the forearm away from rest: the rest spring now pulls it back.
    pose->SetLocalTransform(6, Transform{Vector4{28, 0, 0, 0}, Quaternion{0, 0, -0.2f, 0.9797959f}, Vector4{1, 1, 1, 1}});
    const Vector4 here = HandPoint(Vector4{0, 0, 0, 0});
    FbIkTarget stay = TreeTarget(iktest::kSkeletonLeftHand, kFbIkTargetPosition, here);
    ASSERT_TRUE(tree->BuildRows(&stay, 1));
    float jb = 0.0f;
    for (int32_t c = 0; c < tree->m_dofCount; ++c) jb += tree->m_jacobian.Get(0, c) * tree->m_dofBias.Get(c, 0);
    EXPECT_NE(jb, 0.0f);
    EXPECT_NEAR(tree->m_taskVelocity.Get(0, 0), -jb, 1e-4f * std::fabs(jb));
    ASSERT_TRUE(tree->Solve());
    // With the bias added the hand stays put along the rows (up to the damping).
    for (int k = 0; k < 3; ++k) {
        float jdq = 0.0f;
        for (int32_t c = 0; c < tree->m_dofCount; ++c) jdq += tree->m_jacobian.Get(k, c) * tree->m_dofVelocity.Get(c, 0);
        EXPECT_NEAR(jdq, 0.0f, 0.01f * std::fabs(jb) + 1e-4f) << k;
    }
    // With every DOF disabled the solve leaves exactly the bias.
    for (int32_t c = 0; c < tree->m_dofCount; ++c) tree->m_dofEnabled[c] = 0;
    tree->m_activeDofCount = 0;
    ASSERT_TRUE(tree->Solve());
    for (int32_t c = 0; c < tree->m_dofCount; ++c)
        EXPECT_EQ(tree->m_dofVelocity.Get(c, 0), tree->m_dofBias.Get(c, 0)) << c;
}

TEST_F(FbIkTreeTest, IterativeModeAndSubTreesSolveToo) {
    ASSERT_TRUE(BuildSkeleton());
    tree->m_solverMode = 0;
    DisableRoot();
    const Vector4 goal = HandPoint(Vector4{0, -3, 2, 0});
    FbIkTarget target = TreeTarget(iktest::kSkeletonLeftHand, kFbIkTargetPosition, goal);
    target.gain = 0.3f;
    tree->SetTargets(&target, 1);
    const float start = std::fabs(HandPoint(Vector4{0, 0, 0, 0}).y - goal.y);
    for (int frame = 0; frame < 40; ++frame) ASSERT_TRUE(tree->Update());
    EXPECT_LT(std::fabs(HandPoint(Vector4{0, 0, 0, 0}).y - goal.y), 0.2f * start);

    // A sub-tree over the left arm holds only the arm's DOFs and moves the master's pose.
    CFbIkLinkTree* arm = CFbIkLinkTree::CreateSubTree(tree, 4);
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->m_dofCount, 2 + 3 + 1 + 2);
    EXPECT_EQ(arm->GetLink(1), nullptr);
    EXPECT_EQ(arm->m_boneToLink[1], -2);
    EXPECT_EQ(arm->m_boneToLink[6], 6);
    EXPECT_FLOAT_EQ(arm->m_restSpringGain, tree->m_restSpringGain * 1.5f);
    const Vector4 armGoal = HandPoint(Vector4{0, 4, 0, 0});
    target.value = armGoal;
    arm->SolveAsync(&target, 1);
    arm->WaitSolver();
    EXPECT_GT(HandPoint(Vector4{0, 0, 0, 0}).y, armGoal.y - 4.0f);
    ReleaseRefLocked(arm);
    // An unbuilt master gives an empty sub-tree.
    CFbIkLinkTree* unbuilt = CFbIkLinkTree::Create(&heap);
    CFbIkLinkTree* empty = CFbIkLinkTree::Create(&heap);
    ASSERT_TRUE(unbuilt != nullptr && empty != nullptr);
    EXPECT_FALSE(empty->BuildSubTree(unbuilt, 0));
    EXPECT_EQ(empty->m_linkCount, 0);
    ReleaseRefLocked(empty);
    ReleaseRefLocked(unbuilt);
}

TEST(FbIkJointTest, HingeAndFreeJointAnswers) {
    FbIkJointDescription d{};
    d.parentFrame = d.childFrame = Quaternion{0, 0, 0, 1};
    d.dofWeight = 1.0f;
    d.limits[0] = 2.8f;
    d.limits[1] = -2.8f;
    const Transform id{Vector4{0, 0, 0, 0}, Quaternion{0, 0, 0, 1}, Vector4{1, 1, 1, 1}};
    CFbIkHingeJoint hinge(d, id, id);
    Quaternion q;
    EXPECT_FALSE(hinge.CorrectWorldRotation(id, id, &q));
    // Angle 0 lies outside [2.8, -2.8] (through pi); the nearer limit is 2.8 - 2 pi away.
    EXPECT_TRUE(hinge.UpdateLimits(id, id, 1.0f, 1.0f, false));
    float values[6];
    uint8_t flags[6];
    EXPECT_EQ(hinge.GetLimitState(values, flags), 1);
    EXPECT_NEAR(values[0], -2.8f, 1e-6f);
    // At pi the joint is inside.
    const Transform half{Vector4{0, 0, 0, 0}, Quaternion{0, 0, 1, 0}, Vector4{1, 1, 1, 1}};
    EXPECT_FALSE(hinge.UpdateLimits(half, id, 1.0f, 1.0f, false));
    // A 2 radian margin at 1/60 s asks for 120 rad/s; the clamp holds it at 62.831856.
    FbIkJointDescription n = d;
    n.limits[0] = 2.0f;
    n.limits[1] = 2.5f;
    CFbIkHingeJoint narrow(n, id, id);
    ASSERT_TRUE(narrow.UpdateLimits(id, id, 1.0f, 1.0f / 60.0f, true));
    narrow.GetLimitState(values, flags);
    EXPECT_FLOAT_EQ(values[0], 62.831856f);
    // A hinge tilted off its axis is turned back.
    const Transform tilted{Vector4{0, 0, 0, 0}, Quaternion{0.2f, 0, 0, 0.9797959f}, Vector4{1, 1, 1, 1}};
    ASSERT_TRUE(hinge.CorrectWorldRotation(tilted, id, &q));
    Quaternion fixed;
    QuaternionMultiply(&fixed, &q, &tilted.rotation);
    EXPECT_NEAR(fixed.x, 0.0f, 1e-6f);

    CFbIkFreeJoint free(d, tilted, id);
    for (int k = 0; k < 6; ++k) {
        bool rotational = true;
        Vector4 axis{};
        free.GetDofAxis(tilted, id, k, &rotational, &axis);
        EXPECT_EQ(rotational, k >= 3);
        if (k < 3) {
            EXPECT_EQ((&axis.x)[k], 1.0f);
        }
    }
    EXPECT_FALSE(free.UpdateLimits(tilted, id, 1.0f, 1.0f, true));
}

TEST(FbIkJointTest, BallTwistLimitsFollowTheSwing) {
    FbIkJointDescription d{};
    d.parentFrame = d.childFrame = Quaternion{0, 0, 0, 1};
    for (int k = 0; k < 4; ++k) d.limits[k] = 0.5f;
    d.limits[4] = -0.1f;  // centre twist [-0.1, 0.1]
    d.limits[9] = 0.1f;
    for (int k = 1; k < 5; ++k) {
        d.limits[4 + k] = -1.0f;  // boundary twist [-1, 1]
        d.limits[9 + k] = 1.0f;
    }
    d.directionalTwist = 1;
    const Transform id{Vector4{0, 0, 0, 0}, Quaternion{0, 0, 0, 1}, Vector4{1, 1, 1, 1}};
    CFbIkBallJoint ball(d, id, id);
    // Twist 0.5 about x without swing: the centre limits hold it outside.
    const Transform twisted{Vector4{0, 0, 0, 0}, Quaternion{std::sin(0.25f), 0, 0, std::cos(0.25f)}, Vector4{1, 1, 1, 1}};
    float values[6];
    uint8_t flags[6];
    EXPECT_TRUE(ball.UpdateLimits(twisted, id, 1.0f, 1.0f, false));
    EXPECT_EQ(ball.GetLimitState(values, flags), 1);
    EXPECT_EQ(flags[0], 1);
    EXPECT_NEAR(values[0], -0.4f, 1e-5f);
    // Swung to the cone's edge (0.5 about z), the same twist lies within the boundary limits.
    Quaternion swing{0, 0, std::sin(0.25f), std::cos(0.25f)}, both;
    QuaternionMultiply(&both, &swing, &twisted.rotation);
    const Transform swung{Vector4{0, 0, 0, 0}, both, Vector4{1, 1, 1, 1}};
    ball.UpdateLimits(swung, id, 1.0f, 1.0f, false);
    ball.GetLimitState(values, flags);
    EXPECT_EQ(flags[0], 0);
    // Swung past the cone: both swing rows active, the twist row not.
    Quaternion far{0, 0, std::sin(0.4f), std::cos(0.4f)};
    const Transform beyond{Vector4{0, 0, 0, 0}, far, Vector4{1, 1, 1, 1}};
    EXPECT_TRUE(ball.UpdateLimits(beyond, id, 1.0f, 1.0f, false));
    EXPECT_EQ(ball.GetLimitState(values, flags), 2);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(flags[2], 1);
    // The swing speed is -0.3 rad about z: it lands on the child's z row (the child turned about z).
    EXPECT_NEAR(values[2], -0.3f, 1e-4f);
}

}  // namespace
