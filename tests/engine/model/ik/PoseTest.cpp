// Pose bookkeeping (stale world and local transforms) and the angle and rotation helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/MemoryHeap.h"
#include "engine/math/MathQuaternion.h"
#include "engine/model/ik/Pose.h"
#include "engine/math/MathTransformPoint.h"
#include "engine/model/ik/PoseHelpers.h"

namespace {

using namespace fzgl;

constexpr float kPoseTestPi = 3.14159265f;

TEST(PoseHelpersTest, AngleRangeCheckTable) {
    struct Case {
        float angle, lower, upper;
        bool outside;
        float error;
    };
    const Case cases[] = {
        {0.0f, -1.0f, 1.0f, false, -1.0f},  // middle: the lower side (upper - a >= a - lower)
        {0.8f, -1.0f, 1.0f, false, 0.2f},   // nearer the upper limit
        {1.5f, -1.0f, 1.0f, true, -0.5f},   // above: back down to the upper limit
        {-1.5f, -1.0f, 1.0f, true, 0.5f},   // below: up to the lower limit
        // Far above: the lower limit is nearer round the circle (2pi - 4.5 + ... ).
        {3.0f, -1.0f, 1.0f, true, -2.0f},
        {-3.0f, -1.0f, 1.0f, true, 2.0f},
        // Wrapped range [2.5, -2.5] through pi: 3.0 and -3.0 lie inside, 0 lies outside.
        {3.0f, 2.5f, -2.5f, false, -0.5f},
        {-3.0f, 2.5f, -2.5f, false, 0.5f},  // shifted to 2pi - 3: nearer the upper side
        {2.0f, 2.5f, -2.5f, true, 0.5f},
        {-2.0f, 2.5f, -2.5f, true, -0.5f},
    };
    for (const Case& c : cases) {
        float error = 99.0f;
        EXPECT_EQ(AngleRangeCheck(c.angle, c.lower, c.upper, &error), c.outside) << c.angle << " " << c.lower;
        EXPECT_NEAR(error, c.error, 1e-5f) << c.angle << " " << c.lower;
    }
}

TEST(PoseHelpersTest, PerpendicularAndShortestDifference) {
    Vector4 out;
    const Vector4 z{0, 0, 1, 0}, d{3, 4, 5, 0};
    PerpendicularXY(z.x, z.y, &out);
    EXPECT_EQ(out.x, 1.0f);
    PerpendicularXY(d.x, d.y, &out);
    EXPECT_NEAR(out.x, 0.8f, 1e-6f);
    EXPECT_NEAR(out.y, -0.6f, 1e-6f);
    // a = identity, b = -(10 degrees about z): the shortest form answers +10 degrees.
    const float h = 0.5f * 10.0f * kPoseTestPi / 180.0f;
    const Quaternion a{0, 0, 0, 1}, b{0, 0, -std::sin(h), -std::cos(h)};
    Quaternion q;
    QuaternionDelta(&a, &b, &q, true);
    EXPECT_NEAR(q.w, std::cos(h), 1e-6f);
    EXPECT_NEAR(q.z, std::sin(h), 1e-6f);
    QuaternionDelta(&a, &b, &q, false);
    EXPECT_NEAR(q.w, -std::cos(h), 1e-6f);
}

class PoseTest : public ::testing::Test {
protected:
    void SetUp() override { heap.Initialize(memory, sizeof(memory), 4, 4, 24); }
    void TearDown() override {
        EXPECT_EQ(heap.CountUsedBlocks(), 0u);
        heap.Terminate();
    }
    alignas(16) static inline unsigned char memory[1 << 16];
    CMemoryAllocator heap;
};

Transform PoseAt(float x, float y, float z, float angleZ) {
    return Transform{Vector4{x, y, z, 1}, Quaternion{0, 0, std::sin(angleZ / 2), std::cos(angleZ / 2)}, Vector4{1, 1, 1, 0}};
}

TEST_F(PoseTest, WorldFollowsLocalAndLocalFollowsWorld) {
    CPose* pose = CPose::Create(3, &heap);
    ASSERT_NE(pose, nullptr);
    pose->SetParent(0, -1);
    pose->SetParent(1, 0);
    pose->SetParent(2, 1);
    // Root turned a quarter about z at (1, 0, 0); each child one unit along its parent's x.
    pose->SetLocalTransform(0, PoseAt(1, 0, 0, kPoseTestPi / 2));
    pose->SetLocalTransform(1, PoseAt(1, 0, 0, 0));
    pose->SetLocalTransform(2, PoseAt(1, 0, 0, 0));
    const Transform* w2 = pose->GetWorldTransform(2);
    EXPECT_NEAR(w2->position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(w2->position.y, 2.0f, 1e-5f);
    // Moving joint 1 in the world carries joint 2 and leaves 1's local stale until asked.
    pose->SetWorldTransform(1, PoseAt(5, 5, 0, 0));
    EXPECT_TRUE(pose->IsWorldStale(2));
    EXPECT_TRUE(pose->IsLocalStale(1));
    EXPECT_NEAR(pose->GetWorldTransform(2)->position.x, 5.0f + 0.0f + 1.0f, 1e-5f);
    pose->UpdateLocalTransform(1);
    // (5, 5) from the root at (1, 0) turned a quarter: (5, -4) locally, turned back by -90.
    EXPECT_NEAR(pose->GetLocalTransform(1)->position.x, 5.0f, 1e-5f);
    EXPECT_NEAR(pose->GetLocalTransform(1)->position.y, -4.0f, 1e-5f);
    EXPECT_NEAR(pose->GetLocalTransform(1)->rotation.z, -std::sin(kPoseTestPi / 4), 1e-5f);
    // Copies need equal joint counts.
    CPose* other = CPose::Create(2, &heap);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->CopyFrom(*pose));
    ReleaseRefLocked(other);
    ReleaseRefLocked(pose);
}

// Random trees and random dirty sets against a plain recomputation from the root down;
// 200 poses of up to 40 joints reach chains whose top is clean over dirty middles.
TEST_F(PoseTest, WorldTransformsMatchARecomputationFromTheRoots) {
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 200; ++round) {
        const std::uint32_t n = 1 + next() % 40;
        CPose* pose = CPose::Create(n, &heap);
        ASSERT_NE(pose, nullptr);
        std::vector<int32_t> parents(n, -1);
        std::vector<Transform> locals(n);
        for (std::uint32_t j = 0; j < n; ++j) {
            parents[j] = j == 0 ? -1 : int32_t(next() % j);
            locals[j] = PoseAt(float(next() % 7) - 3.0f, float(next() % 5), 0.5f, float(next() % 360) * kPoseTestPi / 180);
        }
        pose->LoadTransforms(locals.data(), parents.data(), false);
        // Make a random subset current first, so later asks meet clean ancestors.
        for (std::uint32_t k = 0; k < n / 3; ++k) (void)pose->GetWorldTransform(next() % n);
        std::vector<Transform> expected(n);
        for (std::uint32_t j = 0; j < n; ++j) {
            if (parents[j] < 0) expected[j] = locals[j];
            else TransformCombine(&expected[j], &expected[parents[j]], &locals[j]);
        }
        const std::uint32_t probe = next() % n;
        const Transform* got = pose->GetWorldTransform(probe);
        EXPECT_EQ(std::memcmp(got, &expected[probe], sizeof(Transform)), 0) << round;
        for (int32_t a = parents[probe]; a >= 0; a = parents[a]) EXPECT_FALSE(pose->IsWorldStale(uint32_t(a)));
        for (std::uint32_t j = 0; j < n; ++j)
            EXPECT_EQ(std::memcmp(pose->GetWorldTransform(j), &expected[j], sizeof(Transform)), 0) << round << " " << j;
        ReleaseRefLocked(pose);
    }
}

// A damaged parent array (a cycle, a joint its own parent, a parent past the end) ends
// the walk: such joints count as roots, and nothing outside the arrays is read.
TEST_F(PoseTest, BadParentsAreRootsAndCyclesEnd) {
    CPose* pose = CPose::Create(6, &heap);
    ASSERT_NE(pose, nullptr);
    const int32_t parents[6] = {-1, 2, 3, 1, 4, 99};
    Transform locals[6];
    for (int j = 0; j < 6; ++j) locals[j] = PoseAt(float(j + 1), 0, 0, 0);
    pose->LoadTransforms(locals, parents, false);
    // 1 -> 2 -> 3 -> 1 (locals 2, 3, 4 along x): wherever the cycle is cut, one joint
    // takes its local side and the other two chain onto it: 2 + 3 + 4 once, then the
    // two chained joints carry their ancestors again, 17 in all.
    const float sum = pose->GetWorldTransform(1)->position.x + pose->GetWorldTransform(2)->position.x +
                      pose->GetWorldTransform(3)->position.x;
    EXPECT_EQ(sum, 17.0f);
    EXPECT_FALSE(pose->IsWorldStale(1) || pose->IsWorldStale(2) || pose->IsWorldStale(3));
    EXPECT_EQ(pose->GetWorldTransform(4)->position.x, 5.0f);  // its own parent
    EXPECT_EQ(pose->GetWorldTransform(5)->position.x, 6.0f);  // parent 99 of 6 joints
    // Edits walk the same parents: they end, and read nothing past the arrays.
    EXPECT_FALSE(pose->IsAncestor(0, 5));
    EXPECT_TRUE(pose->IsAncestor(2, 1));
    EXPECT_FALSE(pose->IsAncestor(4, 4));
    pose->SetLocalTransform(1, PoseAt(10, 0, 0, 0));
    pose->SetWorldTransform(5, PoseAt(0, 7, 0, 0));
    EXPECT_EQ(pose->GetLocalTransform(5)->position.y, 7.0f) << "a root's local side is its world side";
    ReleaseRefLocked(pose);

    CPose* empty = CPose::Create(0, &heap);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetJointCount(), 0u);
    EXPECT_TRUE(empty->Reserve(2));
    EXPECT_EQ(empty->GetJointCount(), 2u);
    ReleaseRefLocked(empty);
}

// Scale first, then the turn, then the move.
TEST(PoseHelpersTest, TransformPointScalesTurnsAndMoves) {
    const float h = kPoseTestPi / 4;  // a quarter turn about z
    const Transform t{Vector4{10, 20, 30, 0}, Quaternion{0, 0, std::sin(h), std::cos(h)}, Vector4{2, 3, 4, 1}};
    const Vector4 p{1, 1, 1, 7};
    Vector4 out;
    TransformPoint(&out, &t, &p);
    // (2, 3, 4) turned: (-3, 2, 4); moved: (7, 22, 34).
    EXPECT_NEAR(out.x, 7.0f, 1e-5f);
    EXPECT_NEAR(out.y, 22.0f, 1e-5f);
    EXPECT_NEAR(out.z, 34.0f, 1e-5f);
    EXPECT_EQ(out.w, 1.0f);
}

}  // namespace
