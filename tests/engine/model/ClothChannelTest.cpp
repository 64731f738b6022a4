// The cloth workers: every posted job runs once, on a worker or (queue full) at once,
// and the posting channel's pending count returns to zero only when all have run.
#include "engine/model/ClothChannel.h"
#include "engine/core/Resource.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<std::uint32_t> g_steps{0};
std::atomic<float> g_stepSum{0.0f};

void CountStep(fzgl::CClothObjectSet* /*set*/, std::uint32_t /*drawGroup*/, float timeStep,
               fzgl::S_CLOTH_WORKER_ARENA* /*arena*/) {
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
    for (int i = 0; i < 200; ++i) channel->PostWork(fzgl::S_CLOTH_JOB{set, 0.5f, 0, nullptr, nullptr, &pending});
    while (pending.load() != 0) plat::YieldThread();
    EXPECT_EQ(g_steps.load(), 200u);
    EXPECT_EQ(g_stepSum.load(), 100.0f);
    EXPECT_EQ(channel->CompletedJobs(), 200u);
    // A job without a set completes without a step.
    channel->PostWork(fzgl::S_CLOTH_JOB{nullptr, 1.0f, 0, nullptr, nullptr, &pending});
    channel->Release();
    EXPECT_EQ(pending.load(), 0u) << "jobs left at the end still complete";
    EXPECT_EQ(g_steps.load(), 200u);
    fzgl::InstallClothStep(nullptr);
}

} // namespace
