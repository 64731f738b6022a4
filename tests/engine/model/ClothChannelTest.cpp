// The cloth workers: every posted job runs once, on a worker or (queue full) at once,
// and the posting channel's pending count returns to zero only when all have run.
#include "engine/model/ClothChannel.h"
#include "engine/core/Resource.h"
#include "engine/model/ClothHairModelObject.h"
#include "engine/model/ClothObjectSet.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<std::uint32_t> g_steps{0};
std::atomic<float> g_stepSum{0.0f};

void CountStep(fzgl::CClothObjectSet* /*set*/, float timeStep, void* /*palette*/) {
    g_steps.fetch_add(1);
    float sum = g_stepSum.load();
    while (!g_stepSum.compare_exchange_weak(sum, sum + timeStep)) {
    }
}

TEST(ClothChannel, EveryPostedJobRunsOnceAndThePendingCountDrains) {
    g_steps = 0;
    g_stepSum = 0.0f;
    fzgl::InstallClothStep(&CountStep);
    // Room for 8 jobs in flight: the rest of the 200 run on the posting thread.
    fzgl::CClothChannel* channel = fzgl::CClothChannel::Create(8, 4, 3);
    ASSERT_NE(channel, nullptr);
    std::atomic<std::uint32_t> pending{0};
    auto* set = reinterpret_cast<fzgl::CClothObjectSet*>(std::uintptr_t{0x1000});
    for (int i = 0; i < 200; ++i) channel->PostWork(set, 0.5f, nullptr, &pending);
    while (pending.load() != 0) plat::YieldThread();
    EXPECT_EQ(g_steps.load(), 200u);
    EXPECT_EQ(g_stepSum.load(), 100.0f);
    EXPECT_EQ(channel->CompletedJobs(), 200u);
    // A job without a set completes without a step.
    channel->PostWork(nullptr, 1.0f, nullptr, &pending);
    channel->Release();
    EXPECT_EQ(pending.load(), 0u) << "jobs left at the end still complete";
    EXPECT_EQ(g_steps.load(), 200u);
    fzgl::InstallClothStep(nullptr);
}

class CountedPose final : public fzgl::CResource {
public:
    void Destroy() override { ++destroyed; }
    int destroyed = 0;
};

// Unlinking a cloth model object from the skeleton it hung on lets its cloth go of the
// driving pose: each object's reference dropped (the last one destroys), the objects kept.
TEST(ClothChannel, UnlinkingTheModelObjectUnbindsItsClothFromTheDrivingPose) {
    CountedPose pose;
    pose.m_refCount = 3;
    fzgl::CClothObject a, b;
    a.driving = b.driving = &pose;
    a.posed = b.posed = true;
    fzgl::CClothObjectSet set;
    ASSERT_TRUE(set.AddObject(0, &a));
    ASSERT_TRUE(set.AddObject(1, nullptr));
    ASSERT_TRUE(set.AddObject(4, &b));
    fzgl::CClothHairModelObject object, parent;
    const Matrix44 root{};
    object.external = &parent;
    object.m_rootMatrix = &root;
    object.m_attachJoint = 7;
    object.SetClothObjectSet(&set);
    object.UnlinkClothModelObject();
    EXPECT_EQ(object.external, nullptr);
    EXPECT_EQ(object.m_rootMatrix, nullptr);
    EXPECT_EQ(object.m_attachJoint, -1);
    EXPECT_EQ(a.driving, nullptr);
    EXPECT_EQ(b.driving, nullptr);
    EXPECT_FALSE(a.posed || b.posed);
    EXPECT_EQ(pose.m_refCount, 1u);
    EXPECT_EQ(pose.destroyed, 0);
    EXPECT_EQ(set.GetCount(0) + set.GetCount(1) + set.GetCount(4), 3u) << "the set keeps its objects";
    object.UnlinkClothModelObject();
    EXPECT_EQ(pose.m_refCount, 1u) << "nothing left to drop";
    object.SetClothObjectSet(nullptr);
}

} // namespace
