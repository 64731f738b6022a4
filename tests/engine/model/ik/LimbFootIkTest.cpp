// Limb chains and two-leg foot placement on the hand-built humanoid (toes at y 0,
// ankles at y 8, the hips at y 100).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/MathQuaternion.h"
#include "engine/model/ik/FootIk.h"
#include "engine/model/ik/LimbIk.h"
#include "engine/model/ik/Pose.h"
#include "tests/engine/model/ik/IkSkeleton.h"
#include "tests/engine/model/ik/IkTestSupport.h"

namespace {

using namespace fzgl;

TEST(LimbIkTest, AngleHelpers) {
    struct Case {
        float angle, low, high;
        bool clamped;
        float result;
    };
    const Case cases[] = {
        {3.0f, 2.5f, -2.5f, false, 3.0f},                   // inside a range across pi
        {0.0f, 2.5f, -2.5f, true, -2.5f},                   // equally far: the high end
        {0.0f, -2.3561945f, -0.23561947f, true, -0.23561947f},
        {-1.0f, -2.3561945f, -0.23561947f, false, -1.0f},
        {-2.3561945f, -2.3561945f, -0.23561947f, true, -2.3561945f},  // the low end itself is outside
        {-3.0f, -2.0f, 2.0f, true, -2.0f},
    };
    for (const Case& c : cases) {
        float a = c.angle;
        EXPECT_EQ(ClampAngleToRange(&a, c.low, c.high), c.clamped) << c.angle << " " << c.low;
        EXPECT_FLOAT_EQ(a, c.result) << c.angle << " " << c.low;
    }
    EXPECT_FLOAT_EQ(WrapAngle(7.0f), 7.0f - 6.2831855f);
    EXPECT_FLOAT_EQ(WrapAngle(-4.0f), -4.0f + 6.2831855f);
    EXPECT_TRUE(std::isinf(WrapAngle(INFINITY)));

    float x[2] = {1.0f, 2.0f};
    const float y[2] = {3.0f, 4.0f};
    ComplexDivide(x, y);  // (1 + 2i) / (3 + 4i) = (11 + 2i) / 25
    EXPECT_FLOAT_EQ(x[0], 0.44f);
    EXPECT_FLOAT_EQ(x[1], 0.08f);
    const float zero[2] = {0.0f, 0.0f};
    x[0] = 1.0f;
    ComplexDivide(x, zero);
    EXPECT_TRUE(std::isnan(x[0]) && std::isnan(x[1]));

    const Vector4 ex{1, 0, 0, 0}, ey{0, 1, 0, 0}, ez{0, 0, 1, 0}, minusX{-1, 0, 0, 0};
    Quaternion q;
    EXPECT_FALSE(PlanarRotation(ex, ey, ez, ex, minusX, &q));  // opposite
    EXPECT_FALSE(PlanarRotation(ex, ey, ez, ex, ex, &q));      // the same
    ASSERT_TRUE(PlanarRotation(ex, ey, ez, ex, ey, &q));
    // The engine's polynomial sine and cosine are good to a few parts in a million.
    EXPECT_NEAR(q.z, std::sin(0.7853982f), 1e-5f);
    EXPECT_NEAR(q.w, std::cos(0.7853982f), 1e-5f);
}

TEST(LimbIkTest, TwoBoneStepSkipsABoneWithNoLengthInItsPlane) {
    // The shin lies along the hinge axis: nothing to bend, and no division by zero.
    FbIkChainJoint records[3] = {};
    records[1].referenceDirection = Vector4{0, -1, 0, 0};
    records[1].hingeAxis = Vector4{1, 0, 0, 0};
    records[1].minimumAngle = -2.0f;
    records[1].maximumAngle = -0.1f;
    Transform t[3];
    for (Transform& x : t) x = Transform{Vector4{0, 0, 0, 0}, Quaternion{0, 0, 0, 1}, Vector4{1, 1, 1, 1}};
    t[1].position = Vector4{0, -10, 0, 0};
    t[2].position = Vector4{5, -10, 0, 0};
    FbIkChainParams params{};
    params.target = Vector4{0, -12, 3, 0};
    SolveTwoBone(params, records, t);
    EXPECT_EQ(t[0].rotation.w, 1.0f);
    EXPECT_EQ(t[1].position.y, -10.0f);
}

class LimbFootIkTest : public iktest::IkHeapTest {
protected:
    void SetUp() override {
        IkHeapTest::SetUp();
        pose = iktest::MakeSkeletonPose(&heap);
        ASSERT_NE(pose, nullptr);
        iktest::MakeSkeletonFeet(&desc);
        FootIkInit(&foot);
        ASSERT_TRUE(FootIkSetup(&foot, pose, desc));
        settings = FbIkFootIkSettings{0, 1, -100.0f, 1.0f, 0.8f, 13.0f, 26.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                      &PlaneQuery, 1e20f, &ground};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) placement.m[r][c] = r == c ? 1.0f : 0.0f;
    }
    void TearDown() override {
        ReleaseRefLocked(pose);
        IkHeapTest::TearDown();
    }
    struct Ground {
        Vector4 point{0, 0, 0, 0};
        Vector4 normal{0, 1, 0, 0};
        bool missToes = false;
        bool wallUnderAnkles = false;  // the ankles' probes meet a wall: normal along z, 3 up
    };
    static bool PlaneQuery(void* context, const Vector4& start, const Vector4& direction, float, float* distance,
                           Vector4* point, Vector4* normal) {
        const Ground& g = *static_cast<const Ground*>(context);
        if (g.missToes && start.z > 10.0f) return false;  // toes lie at z 14, ankles at 0
        if (g.wallUnderAnkles && start.z < 10.0f) {
            *point = Vector4{start.x, 3, start.z, 0};
            *normal = Vector4{0, 0, 1, 0};
            *distance = start.y - 3;
            return true;
        }
        const float along = direction.x * g.normal.x + direction.y * g.normal.y + direction.z * g.normal.z;
        const float t = ((g.point.x - start.x) * g.normal.x + (g.point.y - start.y) * g.normal.y +
                         (g.point.z - start.z) * g.normal.z) / along;
        *distance = t;
        *point = Vector4{start.x + t * direction.x, start.y + t * direction.y, start.z + t * direction.z, 0};
        *normal = g.normal;
        return true;
    }
    Vector4 Position(uint32_t bone) { return pose->GetWorldTransform(bone)->position; }

    CPose* pose = nullptr;
    FbIkFootIkDesc desc;
    FbIkFootIk foot;
    FbIkFootIkSettings settings;
    Ground ground;
    Matrix44 placement;
};

TEST_F(LimbFootIkTest, SetupChecksItsInputs) {
    FbIkFootIk other;
    FootIkInit(&other);
    FbIkFootIkDesc bad = desc;
    bad.up = Vector4{0, 1.01f, 0, 0};
    EXPECT_FALSE(FootIkSetup(&other, pose, bad));
    bad = desc;
    bad.forward = Vector4{0, 1, 0, 0};  // parallel to up
    EXPECT_FALSE(FootIkSetup(&other, pose, bad));
    bad = desc;
    bad.legs[1].bones[3] = iktest::kSkeletonJoints;
    EXPECT_FALSE(FootIkSetup(&other, pose, bad));
    EXPECT_EQ(other.smoothedHeight[0], kFootIkUnsetHeight);
    // A chain without an output array stops at 64 joints.
    FbIkChainJoint many[65] = {};
    const FbIkChainParams params{};
    EXPECT_FALSE(SolveChain(params, many, 65, pose, nullptr));
}

TEST_F(LimbFootIkTest, StraightLegBendsToTheKneeLimitAndFlatGroundKeepsTheFoot) {
    const Quaternion footBefore = pose->GetWorldTransform(14)->rotation;
    const Vector4 ankleBefore = Position(14);
    // Toe target 5 higher on flat ground: the foot keeps its turn, the ankle rises by 5.
    const Vector4 toe = Position(18);
    ASSERT_TRUE(SolveLeg(&foot.legs[0], Vector4{toe.x, toe.y + 5.0f, toe.z, 0}, Vector4{0, 1, 0, 0}, 1.0f, pose));
    const Quaternion footAfter = pose->GetWorldTransform(14)->rotation;
    EXPECT_NEAR(std::fabs(footAfter.x * footBefore.x + footAfter.y * footBefore.y + footAfter.z * footBefore.z +
                          footAfter.w * footBefore.w),
                1.0f, 1e-5f);
    EXPECT_NEAR(Position(14).y, ankleBefore.y + 5.0f, 0.05f);
    EXPECT_NEAR(Position(14).z, ankleBefore.z, 0.05f);

    // The leg's own toe position out of reach of a straight leg: the knee bends to its limit.
    FbIkLimb& right = foot.legs[1];
    const Vector4 rightToe = Position(19);
    ASSERT_TRUE(SolveLeg(&right, Vector4{rightToe.x, rightToe.y - 20.0f, rightToe.z, 0}, Vector4{0, 1, 0, 0}, 1.0f, pose));
    const Vector4 hip = Position(15), knee = Position(16), ankle = Position(17);
    const Vector4 thigh{knee.x - hip.x, knee.y - hip.y, knee.z - hip.z, 0};
    const Vector4 shin{ankle.x - knee.x, ankle.y - knee.y, ankle.z - knee.z, 0};
    const float cosine = (thigh.x * shin.x + thigh.y * shin.y + thigh.z * shin.z) /
                         (std::sqrt(thigh.x * thigh.x + thigh.y * thigh.y + thigh.z * thigh.z) *
                          std::sqrt(shin.x * shin.x + shin.y * shin.y + shin.z * shin.z));
    EXPECT_NEAR(std::acos(cosine), 0.23561947f, 1e-3f);
    EXPECT_LT(ankle.z, knee.z);  // the knee points forward, the shin back
}

TEST_F(LimbFootIkTest, FlatGroundAtTheReferenceLeavesThePose) {
    const Vector4 toe0 = Position(18), ankle1 = Position(17);
    float o0 = 9.0f, o1 = 9.0f;
    FootIkSolve(&foot, placement, settings, &o0, &o1, pose);
    EXPECT_NEAR(o0, 0.0f, 1e-5f);
    EXPECT_NEAR(o1, 0.0f, 1e-5f);
    EXPECT_NEAR(foot.smoothedHeight[0], 0.0f, 1e-5f);
    // The toe target is the toe itself, so the ankle aims where it is; the foot keeps its turn.
    EXPECT_NEAR(foot.legs[1].ankleTarget.x, ankle1.x, 1e-4f);
    EXPECT_NEAR(foot.legs[1].ankleTarget.y, ankle1.y, 1e-4f);
    EXPECT_NEAR(foot.legs[1].ankleTarget.z, ankle1.z, 1e-4f);
    EXPECT_NEAR(pose->GetWorldTransform(14)->rotation.w, 1.0f, 1e-6f);
    // The straight leg bends to its knee limit, which lifts the toe by the lost reach:
    // 87 - sqrt(45^2 + 42^2 + 2 45 42 cos 0.2356) = 0.60.
    EXPECT_NEAR(Position(18).y, toe0.y + 0.60f, 0.01f);
    EXPECT_NEAR(Position(18).z, toe0.z, 0.05f);
}

TEST_F(LimbFootIkTest, SmoothingBlendsByAnkleLiftAfterAResetStart) {
    // Ankles 19.5 above the reference point: blend factor 0.9.
    settings.referenceOffset = -111.5f;
    ground.point = Vector4{0, 2, 0, 0};
    float o0, o1;
    FootIkSolve(&foot, placement, settings, &o0, &o1, pose);
    EXPECT_EQ(foot.smoothedHeight[0], 2.0f);  // reset: the measured height exactly
    EXPECT_EQ(foot.smoothedHeight[1], 2.0f);
    EXPECT_FLOAT_EQ(o0, 2.0f + 11.5f);
    settings.reset = 0;
    ground.point = Vector4{0, 4, 0, 0};
    // The solve moved the ankles; put them back at 19.5 for the blend.
    ReleaseRefLocked(pose);
    pose = iktest::MakeSkeletonPose(&heap);
    ASSERT_NE(pose, nullptr);
    FootIkSolve(&foot, placement, settings, &o0, &o1, pose);
    EXPECT_NEAR(foot.smoothedHeight[0], 0.1f * 2.0f + 0.9f * 4.0f, 1e-5f);
}

TEST_F(LimbFootIkTest, GroundPlanesAlongUpAndEqualBlendHeights) {
    // Toe on flat ground at 1, the ankle's probe on a wall: its plane gives no height under
    // the toe, so the toe's own hit holds.
    ground.point = Vector4{0, 1, 0, 0};
    ground.wallUnderAnkles = true;
    float o0, o1;
    FootIkSolve(&foot, placement, settings, &o0, &o1, pose);
    EXPECT_EQ(foot.smoothedHeight[0], 1.0f);
    EXPECT_FLOAT_EQ(o0, 2.0f);  // halfway between the two hits
    // The wall alone: the height of its hit.
    ground.missToes = true;
    FootIkSolve(&foot, placement, settings, &o0, &o1, pose);
    EXPECT_EQ(foot.smoothedHeight[1], 3.0f);
    for (float value : {pose->GetWorldTransform(14)->position.y, pose->GetWorldTransform(17)->position.y})
        EXPECT_TRUE(std::isfinite(value));

    // Near and far heights equal and met exactly: the near weight, without 0 / 0.
    ReleaseRefLocked(pose);
    pose = iktest::MakeSkeletonPose(&heap);
    ASSERT_NE(pose, nullptr);
    ground = Ground{};
    settings.referenceOffset = -111.5f;  // ankles 19.5 above the reference point
    settings.nearHeight = settings.farHeight = 19.5f;
    settings.nearWeight = 0.5f;
    settings.reset = 0;
    foot.smoothedHeight[0] = 4.0f;
    FootIkSolve(&foot, placement, settings, &o0, &o1, pose);
    EXPECT_FLOAT_EQ(foot.smoothedHeight[0], 0.5f * 4.0f + 0.5f * 0.0f);
}

TEST_F(LimbFootIkTest, InactiveLegWeightFadesToExactlyZero) {
    settings.weightRate = 0.5f;
    float o0, o1;
    float expected = 1.0f;
    for (int solve = 0; solve < 40; ++solve) {
        foot.legActive[0] = 0;
        FootIkSolve(&foot, placement, settings, &o0, &o1, pose);
        expected *= 0.5f;
        if (expected < 1.1920929e-5f) expected = 0.0f;
        ASSERT_EQ(foot.ikWeight[0], expected) << solve;
        EXPECT_EQ(foot.ikWeight[1], 1.0f);
    }
    EXPECT_EQ(foot.ikWeight[0], 0.0f);
}

TEST_F(LimbFootIkTest, SlopedGroundUnderMissedToesAndToesKeptOnTheSlope) {
    // Ground 10 above the reference point, rising 0.2 per unit forward: y = 10 + 0.2 z.
    const float slope = 0.2f;
    const float len = std::sqrt(1.0f + slope * slope);
    ground.point = Vector4{0, 10, 0, 0};
    ground.normal = Vector4{0, 1.0f / len, -slope / len, 0};
    ground.missToes = true;
    float o0, o1;
    FootIkSolve(&foot, placement, settings, &o0, &o1, pose);
    // Where the vertical through the toe (z 14) meets the ankles' ground plane: 12.8.
    EXPECT_NEAR(foot.smoothedHeight[0], 10.0f + slope * 14.0f, 1e-4f);
    EXPECT_NEAR(o0, 10.0f, 1e-4f);  // the ankle's own probe point (z 0) lies at height 10

    // Both probes hit, on the animated pose the game reads afresh every frame: the toes
    // land on the slope and the foot's up turns to the slope's normal.
    ground.missToes = false;
    ReleaseRefLocked(pose);
    pose = iktest::MakeSkeletonPose(&heap);
    ASSERT_NE(pose, nullptr);
    FootIkSolve(&foot, placement, settings, &o0, &o1, pose);
    for (uint32_t toe : {18u, 19u}) {
        const Vector4 p = Position(toe);
        EXPECT_NEAR(p.y, 10.0f + slope * p.z, 0.05f) << toe;
    }
    const Vector4 up{0, 1, 0, 0};
    Vector4 footUp;
    QuaternionRotateVector(&footUp, &pose->GetWorldTransform(14)->rotation, &up);
    EXPECT_NEAR(footUp.y, ground.normal.y, 1e-4f);
    EXPECT_NEAR(footUp.z, ground.normal.z, 1e-4f);
}

}  // namespace
