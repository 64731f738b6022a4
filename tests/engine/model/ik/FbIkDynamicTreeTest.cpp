// The dynamic link tree: mass properties, momentum Jacobians and dynamic targets.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/model/ik/FbIkDynamicLinkTree.h"
#include "engine/model/ik/Pose.h"
#include "tests/engine/model/ik/IkSkeleton.h"
#include "tests/engine/model/ik/IkTestSupport.h"

namespace {

using namespace fzgl;

// Checks the dynamic link tree's mass, momentum and task-row results against numbers worked out by
// hand, then runs a full solve on a skeleton. The fixture builds a pose first and then the tree on
// it, either as a short straight chain or as the shared skeleton, and each test reads the tree's
// results back. Where a test edits the built pose directly, it calls OnPoseModified before asking
// for mass properties. The pose and tree are shared fixture members, released after each test.
FbIkDynamicTarget DynTarget(int32_t kind, uint8_t mask) {
    FbIkDynamicTarget t{};
    t.kind = kind;
    t.axisMask = mask;
    t.weight = 1.0f;
    t.gain = 1.0f;
    return t;
}

class FbIkDynamicTreeTest : public iktest::IkHeapTest {
protected:
    // Both objects are allocated from the base fixture's heap, so they go back before its own
    // teardown. The null checks cover a test that stopped before creating them.
    void TearDown() override {
        if (tree != nullptr) ReleaseRefLocked(tree);
        if (pose != nullptr) ReleaseRefLocked(pose);
        IkHeapTest::TearDown();
    }
    // A chain of up to three bones along y, 10 apart, each link's centre halfway along.
    void BuildChain(int32_t links, const float* masses, uint32_t secondJoint = kFbIkHingeJoint) {
        pose = CPose::Create(uint32_t(links), &heap);
        ASSERT_NE(pose, nullptr);
        for (int32_t j = 0; j < links; ++j) {
            // The root gets parent -1. With local offsets of 0, 10 and 10, the bones stand at
            // world y 0, 10 and 20.
            pose->SetParent(uint32_t(j), j - 1);
            pose->SetLocalTransform(uint32_t(j), Transform{Vector4{0, j == 0 ? 0.0f : 10.0f, 0, 0}, Quaternion{0, 0, 0, 1},
                                                           Vector4{1, 1, 1, 1}});
        }
        for (int32_t i = 0; i < links; ++i) {
            bones[i] = i;
            // The centre is 5 up from the bone in its own space. The three inertia values differ
            // so that a rotation that swaps axes shows in the result.
            table[i] = FbIkLinkMass{uint32_t(i), masses[i], Vector4{0, 5, 0, 0}, Vector4{1, 2, 3, 0}};
            if (i > 0) {
                // Joint i - 1 drives link i, so a chain of n links has n - 1 joints and the root
                // has none. The entry is cleared first because a test may build more than one
                // chain from the same arrays.
                descs[i - 1] = FbIkJointDesc{};
                descs[i - 1].type = secondJoint;
                descs[i - 1].description.linkIndex = i;
                descs[i - 1].description.parentFrame = descs[i - 1].description.childFrame = Quaternion{0, 0, 0, 1};
                descs[i - 1].description.dofWeight = 1.0f;
                descs[i - 1].description.limits[0] = -3.0f;
                descs[i - 1].description.limits[1] = 3.0f;
            }
        }
        // Only the parameters are taken from the skeleton setup; bones, joints and masses are the
        // chain's own.
        iktest::SkeletonTreeSetup setup;
        iktest::MakeSkeletonTree(&setup);
        tree = CFbIkDynamicLinkTree::Create(&heap);
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(tree->Build(pose, bones, links, setup.params, descs, table));
    }
    void BuildSkeleton() {
        pose = iktest::MakeSkeletonPose(&heap);
        ASSERT_NE(pose, nullptr);
        iktest::SkeletonTreeSetup setup;
        iktest::MakeSkeletonTree(&setup);
        iktest::MakeSkeletonMasses(skeletonMasses);
        tree = CFbIkDynamicLinkTree::Create(&heap);
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(tree->Build(pose, setup.bones, iktest::kSkeletonLinks, setup.params, setup.descs, skeletonMasses));
    }
    CPose* pose = nullptr;
    CFbIkDynamicLinkTree* tree = nullptr;
    int32_t bones[3];
    FbIkLinkMass table[3];
    FbIkJointDesc descs[2];
    FbIkLinkMass skeletonMasses[iktest::kSkeletonLinks];
};

TEST_F(FbIkDynamicTreeTest, SubtreeCentresAndMassesOfAChain) {
    const float masses[3] = {2, 5, 4};
    BuildChain(3, masses);
    EXPECT_STREQ(tree->GetTypeName(), "CFbIkDynamicLinkTree");
    EXPECT_EQ(tree->GetTreeKind(), 2);
    // The heaviest link weighs 5, and 1 / 5 = 0.2.
    EXPECT_FLOAT_EQ(tree->m_invMaxLinkMass, 0.2f);
    tree->UpdateMassProperties(false);
    // Centres at y 5, 15, 25.
    EXPECT_FLOAT_EQ(tree->GetDynamicLink(0)->m_subtreeMass, 11.0f);
    // A subtree holds the link itself and all below it: 5 + 4 = 9 here, and 2 + 5 + 4 = 11 at the
    // root.
    EXPECT_FLOAT_EQ(tree->GetDynamicLink(1)->m_subtreeMass, 9.0f);
    // Mass-weighted mean of the centres: 2 x 5 + 5 x 15 + 4 x 25 = 185, over 11, is about 16.8.
    EXPECT_FLOAT_EQ(tree->GetDynamicLink(0)->m_subtreeCenterOfMass.y, (10.0f + 75.0f + 100.0f) / 11.0f);
    EXPECT_FLOAT_EQ(tree->GetDynamicLink(1)->m_subtreeCenterOfMass.y, (75.0f + 100.0f) / 9.0f);
    Vector4 c;
    float m = 0.0f;
    tree->GetCenterOfMass(&c, &m);
    EXPECT_FLOAT_EQ(m, 11.0f);
    EXPECT_FLOAT_EQ(c.y, 185.0f / 11.0f);
    // The root's translations give the total mass along their axes; a hinge about z turns
    // the mass above it sideways; the angular rows have nothing for translations.
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 3; ++r) {
            EXPECT_FLOAT_EQ(tree->m_linearMomentumJacobian.Get(r, k), r == k ? 11.0f : 0.0f);
        }
    // The angular Jacobian is read only after this call, made with true.
    tree->UpdateMassProperties(true);
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 3; ++r) EXPECT_EQ(tree->m_angularMomentumJacobian.Get(r, k), 0.0f);
    // Hinge at y 10 about z, subtree centre at y 175/9: column z x (0, 9.44, 0) x 9 = (-85, 0, 0).
    EXPECT_NEAR(tree->m_linearMomentumJacobian.Get(0, 6), -(175.0f / 9.0f - 10.0f) * 9.0f, 1e-4f);
    // A rotation about y passes through every centre: no linear momentum.
    EXPECT_NEAR(tree->m_linearMomentumJacobian.Get(0, 4), 0.0f, 1e-5f);
    EXPECT_NEAR(tree->m_linearMomentumJacobian.Get(2, 4), 0.0f, 1e-5f);
}

TEST_F(FbIkDynamicTreeTest, InertiaOfATurnedLinkAndMasslessLinks) {
    const float masses[1] = {1.0f};
    BuildChain(1, masses);
    // A quarter turn about z swaps the link's x and y axes, so the local inertia (1, 2, 3) reads
    // (2, 1, 3) in world axes, with nothing off the diagonal.
    pose->SetWorldRotation(0, Quaternion{0, 0, 0.70710677f, 0.70710677f});
    // The pose was changed behind the tree's back, so the tree must be told before it computes
    // from it.
    tree->OnPoseModified();
    tree->UpdateMassProperties(true);
    const Vector4* inertia = tree->GetDynamicLink(0)->m_subtreeInertia;
    EXPECT_NEAR(inertia[0].x, 2.0f, 1e-5f);
    EXPECT_NEAR(inertia[1].y, 1.0f, 1e-5f);
    EXPECT_NEAR(inertia[2].z, 3.0f, 1e-5f);
    EXPECT_NEAR(inertia[0].y, 0.0f, 1e-5f);
    // The first pair is released here because BuildChain overwrites both pointers. The tree
    // pointer is also cleared: BuildChain assigns the pose first and could stop before it assigns
    // the tree, and TearDown would then release the old tree a second time.
    ReleaseRefLocked(tree);
    ReleaseRefLocked(pose);
    tree = nullptr;

    // No mass anywhere: finite answers, the root bone's position, and rows of scale 1.
    const float none[2] = {0.0f, 0.0f};
    BuildChain(2, none);
    EXPECT_EQ(tree->m_invMaxLinkMass, 1.0f);
    Vector4 c;
    // Starts at a wrong value, so the zero below proves that the call wrote it.
    float m = 9.0f;
    tree->GetCenterOfMass(&c, &m);
    EXPECT_EQ(m, 0.0f);
    EXPECT_EQ(c.y, 0.0f);
    tree->UpdateMassProperties(true);
    for (int32_t col = 0; col < tree->m_dofCount; ++col)
        for (int r = 0; r < 3; ++r) {
            EXPECT_TRUE(std::isfinite(tree->m_linearMomentumJacobian.Get(r, col)));
            EXPECT_TRUE(std::isfinite(tree->m_angularMomentumJacobian.Get(r, col)));
        }
    // A massless subtree falls back to the link's own centre, bone y 10 plus 5, while the whole
    // tree above falls back to the root bone's position.
    EXPECT_EQ(tree->GetDynamicLink(1)->m_subtreeCenterOfMass.y, 15.0f);
}

TEST_F(FbIkDynamicTreeTest, MomentumJacobiansAgreeWithLinkByLinkMomenta) {
    BuildSkeleton();
    // Both quaternions have unit length. The bent joints take the axes out of line with the
    // world's, so errors that cancel in a straight pose can show.
    pose->SetLocalTransform(5, Transform{Vector4{10, 0, 0, 0}, Quaternion{0.1f, 0.3f, 0.2f, 0.9273618f}, Vector4{1, 1, 1, 1}});
    pose->SetLocalTransform(13, Transform{Vector4{0, -45, 0, 0}, Quaternion{0.4f, 0, 0, 0.9165151f}, Vector4{1, 1, 1, 1}});
    tree->OnPoseModified();
    // The fixed seed repeats the same velocities on every run.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> speed(-1.0f, 1.0f);
    // A few random velocity vectors reach every column.
    for (int trial = 0; trial < 4; ++trial) {
        for (int32_t c = 0; c < tree->m_dofCount; ++c) tree->m_dofVelocity.Set(c, 0, speed(rng));
        Vector4 momenta[4];
        // Entries 0 and 2 are two results for the linear momentum, 1 and 3 two for the angular;
        // each pair must agree.
        tree->ComputeMomenta(momenta);
        // The tolerance follows the size of the whole vector, so a component near zero is not held
        // to its own tiny size.
        const float scaleL = std::fabs(momenta[0].x) + std::fabs(momenta[0].y) + std::fabs(momenta[0].z);
        const float scaleA = std::fabs(momenta[1].x) + std::fabs(momenta[1].y) + std::fabs(momenta[1].z);
        EXPECT_NEAR(momenta[2].x, momenta[0].x, 1e-4f * scaleL);
        EXPECT_NEAR(momenta[2].y, momenta[0].y, 1e-4f * scaleL);
        EXPECT_NEAR(momenta[2].z, momenta[0].z, 1e-4f * scaleL);
        EXPECT_NEAR(momenta[3].x, momenta[1].x, 1e-4f * scaleA);
        EXPECT_NEAR(momenta[3].y, momenta[1].y, 1e-4f * scaleA);
        EXPECT_NEAR(momenta[3].z, momenta[1].z, 1e-4f * scaleA);
    }
}

TEST_F(FbIkDynamicTreeTest, DynamicRowsByKindMaskAndFrame) {
    BuildSkeleton();
    // The expected values below take no account of limit bias or rest spring, so both are off.
    tree->m_useLimitBias = 0;
    tree->m_useRestSpring = 0;
    tree->m_maxLinearSpeed = 1.0f;
    // Centre-of-mass velocity rows are scaled by this factor, so a speed s gives the task value w
    // x total mass x s.
    const float w = tree->m_invMaxLinkLength * tree->m_invMaxLinkMass;
    Vector4 com;
    float total;
    tree->GetCenterOfMass(&com, &total);
    struct Case {
        FbIkDynamicTarget target;
        int32_t rows;
        float first;  // the first task value
    };
    // Mask bits 0, 1 and 2 select x, y and z: 5 is x and z, 3 is x and y.
    FbIkDynamicTarget atCom = DynTarget(kFbIkDynamicComPosition, 5);
    atCom.value = com;
    FbIkDynamicTarget fast = DynTarget(kFbIkDynamicComVelocity, 3);
    fast.velocity = Vector4{3, 4, 0, 0};
    FbIkDynamicTarget framed = DynTarget(kFbIkDynamicComVelocity, 1);
    // The frame's rows are its axes and mask 1 keeps the first. That axis is world z, so the
    // velocity (0, 0, 0.5) projects to 0.5, which is under the speed cap of 1.
    framed.useFrame = 1;
    framed.velocity = Vector4{0, 0, 0.5f, 0};
    framed.frame.m[0][2] = 1.0f;  // first axis = world z
    framed.frame.m[1][0] = 1.0f;
    framed.frame.m[2][1] = 1.0f;
    FbIkDynamicTarget unknown = DynTarget(7, 7);
    FbIkDynamicTarget spin = DynTarget(kFbIkDynamicAngularMomentum, 7);
    const Case cases[] = {
        {atCom, 2, 0.0f},                        // x and z rows, already there
        {fast, 2, w * total * 0.6f},             // (3, 4) capped to (0.6, 0.8) before the mass
        {framed, 1, w * total * 0.5f},           // only world z
        {unknown, 0, 0.0f},                      // no rows, but its axes count
        {spin, 3, 0.0f},                         // zero angular momentum
    };
    // Integration is off so that every case starts from the same pose.
    tree->m_integrateAfterSolve = 0;
    for (const Case& c : cases) {
        // The run stands first in the condition so that it happens for the unknown kind too; only
        // a case without rows may return false.
        ASSERT_TRUE(tree->RunDynamicOnce(nullptr, 0, &c.target, 1) || c.rows == 0);
        EXPECT_EQ(tree->m_taskVelocity.Rows(), c.rows) << c.target.kind;
        // Counted from the mask alone: the unknown kind with mask 7 reports 3 here although its
        // matrix has 0 rows.
        EXPECT_EQ(tree->GetExtraRowCount(), int32_t(MaskedAxisCount(c.target.axisMask))) << c.target.kind;
        if (c.rows > 0) {
            // The fixed part of the tolerance serves the cases whose expected value is zero.
            EXPECT_NEAR(tree->m_taskVelocity.Get(0, 0), c.first, 1e-3f * std::fabs(c.first) + 1e-4f) << c.target.kind;
        }
    }
    // The angular-momentum rows leave the root's translations out.
    ASSERT_TRUE(tree->RunDynamicOnce(nullptr, 0, &spin, 1));
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(tree->m_jacobian.Get(r, k), 0.0f);
}

TEST_F(FbIkDynamicTreeTest, CentreOfMassTargetMovesTheBody) {
    BuildSkeleton();
    tree->ResetJointsFromOwnPose();
    Vector4 start;
    float total;
    tree->GetCenterOfMass(&start, &total);
    FbIkDynamicTarget targets[2] = {DynTarget(kFbIkDynamicComPosition, 5), DynTarget(kFbIkDynamicAngularMomentum, 7)};
    // The y of 0 has no effect, as mask 5 leaves the height free.
    targets[0].value = Vector4{start.x + 4.0f, 0, start.z - 3.0f, 0};
    targets[0].weight = 2.0f;
    targets[1].weight = 0.25f;
    // Keep the feet where they are while the body shifts.
    FbIkTarget feet[2] = {};
    for (int f = 0; f < 2; ++f) {
        feet[f].localRotation = Quaternion{0, 0, 0, 1};
        feet[f].linkIndex = f == 0 ? 14 : 17;
        // The link number is used as the bone number here, so the two must match for both feet.
        feet[f].value = pose->GetWorldTransform(uint32_t(feet[f].linkIndex))->position;
        feet[f].frame.axisMask = 7;
        feet[f].kind = kFbIkTargetPosition;
        feet[f].weight = 1.0f;
        feet[f].gain = 0.5f;
    }
    for (int frame = 0; frame < 60; ++frame) {
        // Each solve is waited for before the next begins and before the pose is read, since the
        // solver works on the same tree and pose.
        tree->SolveAsync(feet, 2, targets, 2);
        tree->WaitSolver();
    }
    Vector4 end;
    tree->GetCenterOfMass(&end, &total);
    EXPECT_NEAR(end.x, start.x + 4.0f, 0.5f);
    EXPECT_NEAR(end.z, start.z - 3.0f, 0.5f);
    const Vector4 foot = pose->GetWorldTransform(14)->position;
    EXPECT_NEAR(foot.x, feet[0].value.x, 0.5f);
    EXPECT_NEAR(foot.y, feet[0].value.y, 0.5f);
    // Asking about a null target answers false.
    EXPECT_FALSE(tree->IsDynamicTargetConverged(nullptr));
}

}  // namespace
