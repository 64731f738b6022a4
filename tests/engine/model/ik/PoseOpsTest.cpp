// Pose setters, re-parenting, blending and the IK's rotation helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/MathQuaternion.h"
#include "engine/model/ik/Pose.h"
#include "engine/model/ik/PoseHelpers.h"
#include "engine/model/ik/PoseOps.h"
#include "engine/model/ik/RotationHelpers.h"
#include "tests/engine/model/ik/IkTestSupport.h"

namespace {

using namespace fzgl;

// Checks a pose's paired world and local transforms through setters, re-parenting, blending and
// world rotation offsets, then the free rotation, ramp, matrix and clamp helpers on plain values.
// Pose tests build on MakeFour, whose transforms come from OpsAt: a turn about z made from the
// half angle, at unit scale. The poses live on the fixture's heap, and its TearDown expects no
// used block, so a test has to release what it creates. Reading a world transform brings it up to
// date, so stale flags are checked before such a read.
Transform OpsAt(float x, float y, float z, float angleZ) {
    return Transform{Vector4{x, y, z, 0}, Quaternion{0, 0, std::sin(angleZ / 2), std::cos(angleZ / 2)},
                     Vector4{1, 1, 1, 1}};
}

class PoseOpsTest : public iktest::IkHeapTest {
protected:
    // 0 -> 1 -> 2, and 3 under 0: each one unit along its parent's x.
    CPose* MakeFour() {
        CPose* pose = CPose::Create(4, &heap);
        if (pose == nullptr) return nullptr;
        const int32_t parents[4] = {-1, 0, 1, 0};
        for (uint32_t j = 0; j < 4; ++j) {
            pose->SetParent(j, parents[j]);
            // Joint 0 sits at the origin, so the world x of joints 0 to 3 is 0, 1, 2 and 1.
            pose->SetLocalTransform(j, OpsAt(j == 0 ? 0.0f : 1.0f, 0, 0, 0));
        }
        return pose;
    }
};

TEST_F(PoseOpsTest, CreateStartsEveryJointAsARoot) {
    CPose* pose = CPose::Create(3, &heap);
    ASSERT_NE(pose, nullptr);
    for (uint32_t j = 0; j < 3; ++j) {
        EXPECT_EQ(pose->GetParent(j), -1);
        // Asked before GetWorldTransform, which would itself clear the flag.
        EXPECT_FALSE(pose->IsWorldStale(j));
        EXPECT_EQ(pose->GetWorldTransform(j)->rotation.w, 1.0f);
    }
    ReleaseRefLocked(pose);
}

TEST_F(PoseOpsTest, SettersCaptureStaleDescendantsBeforeTheJointMoves) {
    CPose* pose = MakeFour();
    ASSERT_NE(pose, nullptr);
    // Child 2 placed in world space: its local side is stale.
    pose->SetWorldTransform(2, OpsAt(2, 1, 0, 0));
    // Moving 1 captures 2's local (relative to 1 at (1, 0, 0)) first, so 2 follows 1.
    pose->SetWorldTransform(1, OpsAt(1, 5, 0, 0));
    // The captured local is (2, 1) - (1, 0) = (1, 1), so joint 2 ends at (1, 5) + (1, 1) = (2, 6).
    // Captured after the move it would be (1, -4), and y would stay at 1.
    EXPECT_NEAR(pose->GetWorldTransform(2)->position.y, 6.0f, 1e-6f);
    EXPECT_NEAR(pose->GetLocalTransform(2)->position.x, 1.0f, 1e-6f);
    // A leaf setter touches no other joint.
    EXPECT_FALSE(pose->IsLocalStale(3));
    pose->SetWorldTransform(3, OpsAt(0, 0, 9, 0));
    EXPECT_TRUE(pose->IsLocalStale(3));
    // Joint 2 was made current by the read above, and joint 3 is not among its ancestors.
    EXPECT_FALSE(pose->IsWorldStale(2));
    // A near-zero rotation keeps the rotation but still invalidates the children.
    (void)pose->GetWorldTransform(2);
    pose->SetWorldRotation(1, Quaternion{0, 0, 0, 1e-7f});
    // Joint 2 was current just before the setter, so the flag can only come from SetWorldRotation.
    EXPECT_TRUE(pose->IsWorldStale(2));
    EXPECT_EQ(pose->GetWorldTransform(1)->rotation.w, 1.0f);
    ReleaseRefLocked(pose);
}

TEST_F(PoseOpsTest, ReparentKeepsTheWorldAndRefusesCycles) {
    CPose* pose = MakeFour();
    ASSERT_NE(pose, nullptr);
    // The turn puts joint 2 off the x axis, so its local side under joint 3 has two components to
    // check.
    pose->SetLocalTransform(1, OpsAt(1, 0, 0, 0.7f));
    EXPECT_FALSE(pose->Reparent(1, 2));  // 2 lies below 1
    EXPECT_FALSE(pose->Reparent(1, 1));
    EXPECT_EQ(pose->GetParent(1), 0);
    EXPECT_TRUE(pose->IsAncestor(0, 2));
    EXPECT_FALSE(pose->IsAncestor(3, 2));
    // A copy, since the getter returns a pointer and two reads through it could compare the same
    // storage with itself.
    const Transform before = *pose->GetWorldTransform(2);
    ASSERT_TRUE(pose->Reparent(2, 3));
    const Transform after = *pose->GetWorldTransform(2);
    // Bit for bit: a world rebuilt from the new local side could differ by rounding.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(Transform)), 0);
    // Relative to 3 at (1, 0, 0): 2 lies at world (1 + cos .7, sin .7).
    EXPECT_NEAR(pose->GetLocalTransform(2)->position.x, std::cos(0.7f), 1e-6f);
    EXPECT_NEAR(pose->GetLocalTransform(2)->position.y, std::sin(0.7f), 1e-6f);
    ReleaseRefLocked(pose);
}

TEST_F(PoseOpsTest, BlendTakesRotationsFromBothAndOnlyTheRootPosition) {
    CPose* a = MakeFour();
    CPose* b = MakeFour();
    CPose* out = CPose::Create(4, &heap);
    ASSERT_TRUE(a && b && out);
    // Every joint of b differs from a in position and rotation, so each result shows which pose it
    // came from.
    for (uint32_t j = 0; j < 4; ++j) b->SetLocalTransform(j, OpsAt(3, 3, 3, 1.0f));
    BlendPoses(a, b, 0.0f, out);
    EXPECT_EQ(out->GetLocalTransform(1)->position.x, 1.0f);
    EXPECT_NEAR(out->GetLocalTransform(2)->rotation.w, 1.0f, 1e-6f);
    BlendPoses(a, b, 1.0f, out);
    // Weight 1 gives b's rotation of 1 radian, whose quaternion holds the sine of half the angle.
    EXPECT_NEAR(out->GetLocalTransform(2)->rotation.z, std::sin(0.5f), 1e-5f);
    EXPECT_EQ(out->GetLocalTransform(2)->position.x, 1.0f);  // only joint 1's position mixes
    EXPECT_EQ(out->GetLocalTransform(1)->position.y, 3.0f);
    // Create left this parent at -1, so the blend also has to write the hierarchy.
    EXPECT_EQ(out->GetParent(2), 1);
    // World offsets: joint 1 turned a quarter about z in world space carries joint 2.
    const int32_t joints[1] = {1};
    const Quaternion quarter{0, 0, std::sin(0.7853982f), std::cos(0.7853982f)};
    ASSERT_TRUE(ApplyWorldRotationOffsets(a, joints, &quarter, 1));
    EXPECT_NEAR(a->GetWorldTransform(1)->rotation.z, quarter.z, 1e-6f);
    // Swung about joint 1, joint 2 would be at (1, 1, 0); its x stays at 2, so only the listed
    // joint's rotation changes here.
    EXPECT_NEAR(a->GetWorldTransform(2)->position.x, 2.0f, 1e-6f);  // worlds were stored as they were
    ReleaseRefLocked(out);
    ReleaseRefLocked(b);
    ReleaseRefLocked(a);
}

TEST(RotationHelpersTest, AxisAngleLogExpAndInterpolation) {
    Vector4 axis;
    float angle;
    // Both signs mean no rotation, which leaves the axis undefined; x with angle 0 is the agreed
    // answer.
    const Quaternion cases[2] = {{0, 0, 0, 1}, {0, 0, 0, -1}};
    for (const Quaternion& q : cases) {
        QuaternionToAxisAngle(&q, &axis, &angle);
        EXPECT_EQ(axis.x, 1.0f);
        EXPECT_EQ(angle, 0.0f);
    }
    // 3 radians about z, negated: axis -z, angle 2 pi - 3.
    const Quaternion neg{0, 0, -std::sin(1.5f), -std::cos(1.5f)};
    // The angle is not folded to pi or less: w = -cos 1.5 gives 2 (pi - 1.5), about 3.283.
    QuaternionToAxisAngle(&neg, &axis, &angle);
    EXPECT_NEAR(axis.z, -1.0f, 1e-6f);
    EXPECT_NEAR(angle, 6.2831855f - 3.0f, 1e-5f);
    // The squares of x, y and z sum to 0.14, so this w makes the length 1, as the log and exp
    // round trip needs.
    const Quaternion q{0.3f, -0.2f, 0.1f, std::sqrt(1.0f - 0.14f)};
    Quaternion l, e;
    QuaternionExp(QuaternionLog(&q, &l), &e);
    EXPECT_NEAR(e.x, q.x, 1e-6f);
    EXPECT_NEAR(e.w, q.w, 1e-6f);
    const Vector4 p0{0, 0, 0, 0}, p1{1, 2, 3, 4}, p2{5, 6, 7, 8}, p3{9, 9, 9, 9};
    Vector4 out;
    // The curve runs from p1 at 0 to p2 at 1; the outer points only shape it between them. All
    // four components are interpolated, w included.
    CatmullRom(&p0, &p1, &p2, &p3, 0.0f, &out);
    EXPECT_EQ(out.y, 2.0f);
    CatmullRom(&p0, &p1, &p2, &p3, 1.0f, &out);
    EXPECT_EQ(out.w, 8.0f);
    // Squad through equal rotations stays there; slerp on a chosen arc at its ends.
    Quaternion s;
    QuaternionSquad(&q, &q, &q, &q, 0.4f, &s);
    EXPECT_NEAR(s.x, q.x, 1e-5f);
    QuaternionSlerpArc(&q, &q, 0.5f, &s);  // no arc: the start
    EXPECT_EQ(s.w, q.w);
}

TEST(RotationHelpersTest, RampAffineInverseAndClamps) {
    const float record[6] = {0, 0, 1.0f, 0.8f, 13.0f, 26.0f};
    // 19.5 is halfway from 13 to 26, so the value is halfway from 1.0 to 0.8. Outside that span
    // the nearer end value holds.
    EXPECT_NEAR(RampValue(record, 19.5f), 0.9f, 1e-6f);
    EXPECT_EQ(RampValue(record, 5.0f), 1.0f);
    EXPECT_EQ(RampValue(record, 40.0f), 0.8f);
    // NaN compares false with every bound, yet the result must be the near value and not NaN.
    EXPECT_EQ(RampValue(record, std::nanf("")), 1.0f);
    Matrix44 m{};
    m.m[0][1] = 2.0f;  // quarter turn with scale 2, then a translation
    m.m[1][0] = -2.0f;
    m.m[2][2] = 2.0f;
    m.m[3][0] = 3.0f;
    m.m[3][1] = -1.0f;
    m.m[3][2] = 5.0f;
    m.m[3][3] = 1.0f;
    Matrix44 inv, product;
    // The scale of 2 means a plain transpose is not the inverse: it has to be divided by 4, and
    // the translation in row 3 carried back through the result.
    AffineInverse(&inv, &m);
    Matrix44Multiply(&product, &m, &inv);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-6f);
    float x = 3.0f, y = 4.0f;
    // Length 5 is cut to 1 with the direction kept: (3, 4) becomes (0.6, 0.8).
    ClampLength2(&x, &y, 1.0f);
    EXPECT_NEAR(x, 0.6f, 1e-6f);
    float v = -5.0f;
    ClampAbs(&v, 2.0f);
    EXPECT_EQ(v, -2.0f);
    // The direct gap is 6, but the way round through pi is shorter, about 0.283.
    EXPECT_NEAR(AngularDistance(3.0f, -3.0f), 6.2831855f - 6.0f, 1e-6f);
    const Vector4 almost{1.0005f, 0, 0, 0};
    EXPECT_TRUE(IsUnitLength(&almost, 0.0011920929f));
}

TEST(PoseHelpersTest, TransformToLocalInvertsCombine) {
    // The parent's scale differs per axis and has no zero, so undoing it by division is defined
    // and a mixed-up axis would show.
    const Transform parent{Vector4{1, 2, 3, 0}, Quaternion{0.1f, 0.5f, -0.3f, 0.8062258f}, Vector4{2, 0.5f, 3, 1}};
    const Transform local{Vector4{-1, 4, 0.5f, 0}, Quaternion{0.2f, 0.1f, 0.3f, 0.9273618f}, Vector4{1.5f, 1, 0.25f, 1}};
    Transform world;
    TransformCombine(&world, &parent, &local);
    // Works in place: from here on world holds the local transform.
    TransformToLocal(&world, &parent);
    EXPECT_NEAR(world.position.x, local.position.x, 1e-5f);
    EXPECT_NEAR(world.position.y, local.position.y, 1e-5f);
    EXPECT_NEAR(world.position.z, local.position.z, 1e-5f);
    EXPECT_EQ(world.position.w, 0.0f);
    EXPECT_NEAR(world.rotation.z, local.rotation.z, 1e-5f);
    EXPECT_NEAR(world.scale.z, local.scale.z, 1e-6f);
}

}  // namespace
