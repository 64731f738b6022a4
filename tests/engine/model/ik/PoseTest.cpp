// Pose bookkeeping (stale world and local transforms) and the angle and rotation helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/MemoryHeap.h"
#include "engine/math/MathQuaternion.h"
#include "engine/model/ik/Pose.h"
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

}  // namespace
