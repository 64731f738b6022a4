#include "game/action/rig/RigArena.h"
#include "game/action/rig/RigCompound.h"
#include "game/action/rig/RigJoints.h"

#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"

#include "RigTestSupport.h"

#include <random>
#include <vector>

namespace {

alignas(16) std::uint8_t g_workBlock[kRtRigWorkBlockBytes];

class RigJoints : public ::testing::Test {
protected:
    void SetUp() override { RtRigArenaInitialize(g_workBlock, sizeof(g_workBlock)); }
};

RtRigJoint Joint(std::int32_t parent, float sx, float sy, float sz, Quaternion q, float tx, float ty, float tz) {
    RtRigJoint j{};
    j.scale[0] = sx;
    j.scale[1] = sy;
    j.scale[2] = sz;
    j.parent = parent;
    j.rotation = q;
    j.translation[0] = tx;
    j.translation[1] = ty;
    j.translation[2] = tz;
    return j;
}

Quaternion AboutZ(float radians) { return Quaternion{0, 0, std::sin(radians / 2), std::cos(radians / 2)}; }

// A separate walk: world = (parent scale x scale, parent rotation x rotation, parent rotation
// applied to parent scale x translation, plus parent translation), by quaternions alone.
struct Brute {
    Vector4 scale;
    Quaternion rotation;
    Vector4 translation;
};

Brute BruteWorld(const std::vector<RtRigJoint>& joints, std::int32_t j) {
    const RtRigJoint& local = joints[j];
    if (local.parent < 0)
        return Brute{{local.scale[0], local.scale[1], local.scale[2], 0}, local.rotation,
                     {local.translation[0], local.translation[1], local.translation[2], 1}};
    const Brute p = BruteWorld(joints, local.parent);
    Brute w;
    w.scale = Vector4{p.scale.x * local.scale[0], p.scale.y * local.scale[1], p.scale.z * local.scale[2], 0};
    // Rotations compose child first: the child's rotation, then the parent's.
    QuaternionMultiply(&w.rotation, &p.rotation, &local.rotation);
    const Vector4 scaled{p.scale.x * local.translation[0], p.scale.y * local.translation[1],
                         p.scale.z * local.translation[2], 0};
    Vector4 turned;
    QuaternionRotateVector(&turned, &p.rotation, &scaled);
    w.translation = Vector4{turned.x + p.translation.x, turned.y + p.translation.y, turned.z + p.translation.z, 1};
    return w;
}

Matrix44 BruteMatrix(const std::vector<RtRigJoint>& joints, std::int32_t j) {
    const Brute w = BruteWorld(joints, j);
    Matrix44 m;
    Matrix44FromScaleRotationTranslation(&m, &w.scale, &w.rotation, &w.translation);
    return m;
}

} // namespace

TEST_F(RigJoints, ParentScaleCarriesDownAsAVectorNotIntoRotations) {
    // Root scaled 2 at (1, 0, 0); a child a quarter turn about z one unit along x; a grandchild
    // one more unit along x.
    std::vector<RtRigJoint> joints = {
        Joint(-1, 2, 2, 2, AboutZ(0), 1, 0, 0),
        Joint(0, 1, 1, 1, AboutZ(1.5707964f), 1, 0, 0),
        Joint(1, 1, 1, 1, AboutZ(0), 1, 0, 0),
    };
    alignas(16) Matrix44 out[3];
    RtRigJointWorldMatrices(3, RtRigOperand{out, 0}, joints.data(), 0, nullptr);
    Matrix44 child{};
    child.m[0][1] = 2;
    child.m[1][0] = -2;
    child.m[2][2] = 2;
    child.m[3][0] = 3;
    child.m[3][3] = 1;
    ExpectMatrixNear(child, out[1], 1e-5f);
    Matrix44 grandchild = child;
    grandchild.m[3][1] = 2;  // (2, 0, 0) turned a quarter about z, plus (3, 0, 0)
    ExpectMatrixNear(grandchild, out[2], 1e-5f);
}

TEST_F(RigJoints, WorldMatricesMatchASeparateWalkWhateverTheOrderAndHonourTheMask) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), positive(0.5f, 1.5f);
    // Parents both before and after their children.
    const std::int32_t parents[12] = {-1, 0, 5, 1, 3, -1, 5, 11, 6, 8, 0, 2};
    std::vector<RtRigJoint> joints;
    for (std::int32_t parent : parents) {
        Quaternion q{unit(rng), unit(rng), unit(rng), unit(rng)};
        QuaternionNormalize(&q, &q);
        joints.push_back(Joint(parent, positive(rng), positive(rng), positive(rng), q, 3 * unit(rng), 3 * unit(rng),
                               3 * unit(rng)));
    }
    alignas(16) Matrix44 out[12];
    RtRigJointWorldMatrices(12, RtRigOperand{out, 0}, joints.data(), 0, nullptr);
    for (std::int32_t j = 0; j < 12; ++j) {
        SCOPED_TRACE(j);
        ExpectMatrixNear(BruteMatrix(joints, j), out[j], 2e-4f);
    }
    // A sub-range whose parents lie outside it, with joint 8 masked out.
    std::uint8_t mask[12] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1};
    alignas(16) Matrix44 part[4];
    for (Matrix44& m : part) m = RotationZ(0.0f, 99, 99, 99);
    RtRigJointWorldMatrices(4, RtRigOperand{part, 0}, joints.data(), 7, mask);
    ExpectMatrixNear(BruteMatrix(joints, 7), part[0], 2e-4f);
    ExpectMatrixNear(RotationZ(0.0f, 99, 99, 99), part[1], 0);
    ExpectMatrixNear(BruteMatrix(joints, 9), part[2], 2e-4f);
    ExpectMatrixNear(BruteMatrix(joints, 10), part[3], 2e-4f);
    EXPECT_EQ(0u, RtRigArenaUsedBytes());  // the scratch is given back

    // Joint 2 alone: its chain climbs to 5 and 0, past the first + n + 1 records the range
    // itself would need.
    alignas(16) Matrix44 single[1];
    RtRigJointWorldMatrices(1, RtRigOperand{single, 0}, joints.data(), 2, nullptr);
    ExpectMatrixNear(BruteMatrix(joints, 2), single[0], 2e-4f);
}

TEST_F(RigJoints, LocalsComeBackFromTheirWorldMatrices) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), positive(0.5f, 1.5f);
    const std::int32_t parents[6] = {-1, 0, 1, 1, 0, 4};
    std::vector<RtRigJoint> joints;
    for (std::int32_t parent : parents) {
        Quaternion q{unit(rng), unit(rng), unit(rng), unit(rng)};
        QuaternionNormalize(&q, &q);
        // Uniform scales keep the world matrices free of shear, so the locals are recoverable.
        const float s = positive(rng);
        joints.push_back(Joint(parent, s, s, s, q, 2 * unit(rng), 2 * unit(rng), 2 * unit(rng)));
        joints.back().translation[3] = 7.0f;
    }
    alignas(16) Matrix44 world[6];
    RtRigJointWorldMatrices(6, RtRigOperand{world, 0}, joints.data(), 0, nullptr);
    std::vector<RtRigJoint> rebuilt = joints;
    for (RtRigJoint& j : rebuilt) {
        for (float& v : j.scale) v = 1.0f;
        j.rotation = Quaternion{0, 0, 0, 1};
        for (int k = 0; k < 3; ++k) j.translation[k] = 0.0f;
    }
    RtRigJointsFromWorldMatrices(6, rebuilt.data(), 0, RtRigOperand{world, 0}, nullptr);
    for (std::int32_t j = 0; j < 6; ++j) {
        SCOPED_TRACE(j);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(joints[j].scale[k], rebuilt[j].scale[k], 1e-4f);
            EXPECT_NEAR(joints[j].translation[k], rebuilt[j].translation[k], 1e-4f);
        }
        // q and -q are the same rotation.
        const Quaternion& a = joints[j].rotation;
        const Quaternion& b = rebuilt[j].rotation;
        const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
        EXPECT_NEAR(1.0f, std::fabs(dot), 1e-4f);
        EXPECT_EQ(parents[j], rebuilt[j].parent);
        EXPECT_EQ(7.0f, rebuilt[j].translation[3]);
    }
}

TEST_F(RigJoints, RescaleSplitsOnTheParentIndexAndSwapExchangesTheCases) {
    const Vector4 factor{2, 4, 8, 0};
    std::vector<RtRigJoint> joints = {Joint(-1, 1, 1, 1, AboutZ(0), 8, 8, 8), Joint(0, 1, 1, 1, AboutZ(0), 8, 8, 8),
                                      Joint(1, 1, 1, 1, AboutZ(0), 8, 8, 8)};
    RtRigRescaleJoints(joints.data(), 0, 3, &factor, false);
    EXPECT_FLOAT_EQ(4.0f, joints[0].translation[0]);  // a root's -1 is non-zero
    EXPECT_FLOAT_EQ(1.0f, joints[0].scale[0]);
    EXPECT_FLOAT_EQ(8.0f, joints[1].scale[2]);        // parent 0: scale multiplied
    EXPECT_FLOAT_EQ(8.0f, joints[1].translation[0]);
    EXPECT_FLOAT_EQ(1.0f, joints[2].translation[2]);
    RtRigRescaleJoints(joints.data(), 1, 3, &factor, true);
    EXPECT_FLOAT_EQ(1.0f, joints[1].scale[2]);
    EXPECT_FLOAT_EQ(8.0f, joints[2].translation[2]);
    EXPECT_FLOAT_EQ(4.0f, joints[0].translation[0]);  // outside the range
}

TEST(RigCompound, CorrectiveRotationFollowsTheTargetAndStopsAtHalfATurn) {
    const Matrix44 identity = IdentityMatrix();
    const float sixty = 1.0471976f;
    // R turns X by 60 degrees about z; a target straight up the y axis takes the whole angle.
    const Matrix44 r60 = RotationZ(sixty);
    const Vector4 up{0, 1, 0, 1}, forward{0, 0, 1, 1};
    Matrix44 out;
    RtRigCorrectiveRotation(&out, &identity, &r60, &identity, &up, 0.0f);
    ExpectMatrixNear(RotationZ(sixty), out, 1e-5f);
    // A target along z is perpendicular in the YZ plane: cosine 0, so the minimum factor leads.
    RtRigCorrectiveRotation(&out, &identity, &r60, &identity, &forward, 0.5f);
    ExpectMatrixNear(RotationZ(sixty * 0.5f), out, 1e-5f);
    // 170 degrees grows to beyond half a turn and is held at it.
    const Matrix44 r170 = RotationZ(2.9670597f);
    RtRigCorrectiveRotation(&out, &identity, &r170, &identity, &up, 0.0f);
    ExpectMatrixNear(RotationZ(3.1415927f), out, 1e-5f);
}

TEST(RigCompound, WeightedEulerRotationAndItsOffset) {
    alignas(16) Matrix44 identity[1] = {IdentityMatrix()};
    alignas(16) Matrix44 b[1] = {RotationZ(0.6981317f)};  // 40 degrees
    alignas(16) Vector4 weights[1] = {{1, 1, 0.5f, 0}};
    alignas(16) Vector4 gains[1] = {{1, 2, 3, 0}};
    alignas(16) Matrix44 out[1];
    const RtRigOperand id{identity, 0};
    RtRigWeightedEulerRotation(1, RtRigOperand{out, 0}, id, RtRigOperand{b, 0}, id, id, RtRigOperand{weights, 0});
    ExpectMatrixNear(RotationZ(0.34906585f), out[0], 1e-5f);
    // The y offset follows the z angle: 40 degrees x gain 2 = 80, then turned by the 20 degrees.
    RtRigWeightedEulerRotationWithOffset(1, RtRigOperand{out, 0}, id, RtRigOperand{b, 0}, id, id,
                                         RtRigOperand{weights, 0}, RtRigOperand{gains, 0});
    ExpectMatrixNear(RotationZ(0.34906585f, -80.0f * std::sin(0.34906585f), 80.0f * std::cos(0.34906585f), 0), out[0],
                     1e-3f);
}

TEST(RigCompound, LimitedAimMirrorsTheFirstElement) {
    // W1 is the identity, W2 sits at (0, 5, 0): aiming X at it is a quarter turn about z.
    alignas(16) Matrix44 identity[2] = {IdentityMatrix(), IdentityMatrix()};
    alignas(16) Matrix44 b[2] = {RotationZ(0, 0, 5, 0), RotationZ(0, 0, 5, 0)};
    alignas(16) Matrix44 out[2];
    const RtRigOperand id{identity, 0};
    RtRigLimitedAim(2, RtRigOperand{out, 0}, id, RtRigOperand{b, 0}, id, id, id, 1, 0.5f, 1, 1, 0.5f, 1);
    // Euler angles (0, 0, pi/2): x' = +-0.5 x pi/2, y' = 0, z' = 0.5 x pi/2.
    const float x0[3] = {0.78539816f, 0, 0.78539816f}, x1[3] = {-0.78539816f, 0, 0.78539816f};
    Matrix44 e0, e1;
    Matrix44FromEuler(&e0, x0);
    Matrix44FromEuler(&e1, x1);
    ExpectMatrixNear(e0, out[0], 1e-5f);
    ExpectMatrixNear(e1, out[1], 1e-5f);
}

TEST(RigCompound, AnAimAlreadyOnTargetStaysFiniteThoughItsCosineRoundsPastOne) {
    // Row 0 (1, 0.1, 0.1) and the direction to W2 at five times it: normalised apart, their
    // dot product rounds to 1.00000012, whose arc cosine is not a number.
    alignas(16) Matrix44 a[1] = {IdentityMatrix()};
    a[0].m[0][1] = 0.1f;
    a[0].m[0][2] = 0.1f;
    alignas(16) Matrix44 b[1] = {RotationZ(0, 5.0f, 0.5f, 0.5f)};
    alignas(16) Matrix44 identity[1] = {IdentityMatrix()};
    alignas(16) Matrix44 out[1];
    const RtRigOperand id{identity, 0};
    RtRigLimitedAim(1, RtRigOperand{out, 0}, RtRigOperand{a, 0}, RtRigOperand{b, 0}, id, id, id, 1, 1, 1, 1, 1, 1);
    ExpectMatrixNear(a[0], out[0], 1e-4f);
}

TEST(RigCompound, CorrectiveGroupsSplitTheThirdGroupBetweenThePairs) {
    alignas(16) Matrix44 identity[1] = {IdentityMatrix()};
    alignas(16) Matrix44 r1[1] = {RotationZ(1.0471976f)}, r2[1] = {RotationZ(0.52359878f)};
    alignas(16) Vector4 points[2] = {{0, 1, 0, 1}, {0, 1, 0, 1}};
    float weights[3] = {0, 0, 0};
    alignas(16) Matrix44 out[3];
    RtRigCorrectiveGroups g;
    const RtRigOperand id{identity, 0};
    g.out = RtRigOperand{out, 0};
    g.x1 = g.f = g.x2 = g.m = g.y = g.z = g.p0 = g.p1 = g.p2 = id;
    g.r1 = RtRigOperand{r1, 0};
    g.r2 = RtRigOperand{r2, 0};
    g.points1 = g.points2 = g.points3 = RtRigOperand{points, 0};
    g.weights = RtRigArrayView{weights, 3};
    // One element in group 1, none in group 2, two in group 3 (the first takes pair 1).
    RtRigCorrectiveRotationGroups(3, 0, 2, 1, g);
    // Group 1: the normalised mean of 60 and 30 degrees about z is 45.
    ExpectMatrixNear(RotationZ(0.78539816f, 0, 1, 0), out[0], 1e-5f);
    ExpectMatrixNear(RotationZ(1.0471976f, 0, 1, 0), out[1], 1e-5f);
    ExpectMatrixNear(RotationZ(0.52359878f, 0, 1, 0), out[2], 1e-5f);
}
