#include "game/battle/RegularCall.h"


#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::uint32_t> g_callRuns;
CRegularCallManager* g_callManager = nullptr;
std::uint32_t g_callToRemove = CRegularCallManager::kNoId;

void RecordCallRun(std::uint32_t argument) { g_callRuns.push_back(argument); }
// Removes its own call as a unit's removal does, then records.
void RemoveOwnCall(std::uint32_t argument) {
    g_callManager->RemoveCall(g_callToRemove);
    g_callRuns.push_back(argument);
}

} // namespace

TEST(RegularCalls, PhaseAndPeriodInFrameSteps) {
    g_callRuns.clear();
    CRegularCallManager calls;
    SRegularCall call;
    EXPECT_FALSE(InitCall(&call, 3, 0, &RecordCallRun, 1));
    EXPECT_EQ(call.callback, nullptr); // unchanged
    EXPECT_FALSE(InitCall(&call, 3, 10, nullptr, 1));
    ASSERT_TRUE(InitCall(&call, 3, 10, &RecordCallRun, 1));
    ASSERT_EQ(calls.AddCall(call), 0u);
    std::vector<int> runs;
    for (int step = 0; step < 30; ++step) {
        const std::size_t before = g_callRuns.size();
        calls.StepAll(1);
        if (g_callRuns.size() != before) runs.push_back(step);
    }
    EXPECT_EQ(runs, (std::vector<int>{3, 13, 23}));

    // Two sixtieths a step: every five steps.
    CRegularCallManager half;
    ASSERT_TRUE(InitCall(&call, 3, 10, &RecordCallRun, 2));
    half.AddCall(call);
    runs.clear();
    for (int step = 0; step < 12; ++step) {
        const std::size_t before = g_callRuns.size();
        half.StepAll(2);
        if (g_callRuns.size() != before) runs.push_back(step);
    }
    EXPECT_EQ(runs, (std::vector<int>{2, 7}));
}

TEST(RegularCalls, TheListIsBoundedAndIdsWrap) {
    CRegularCallManager calls;
    SRegularCall call;
    ASSERT_TRUE(InitCall(&call, 0, 10, &RecordCallRun, 0));
    for (std::uint32_t i = 0; i < 1024; ++i) ASSERT_EQ(calls.AddCall(call), i);
    EXPECT_EQ(calls.AddCall(call), CRegularCallManager::kNoId);
    EXPECT_TRUE(calls.RemoveCall(500));
    EXPECT_FALSE(calls.RemoveCall(500));
    EXPECT_EQ(calls.AddCall(call), 1024u);
    EXPECT_EQ(calls.GetCall(500)->id, 501u); // later calls moved down
}

// A callback that removes its own call must neither skip the next call nor run it twice.
TEST(RegularCalls, ACallRemovingItselfLeavesTheOthersToRunOnce) {
    g_callRuns.clear();
    CRegularCallManager calls;
    g_callManager = &calls;
    SRegularCall call;
    ASSERT_TRUE(InitCall(&call, 0, 10, &RecordCallRun, 1));
    calls.AddCall(call);
    ASSERT_TRUE(InitCall(&call, 0, 10, &RemoveOwnCall, 2));
    g_callToRemove = calls.AddCall(call);
    ASSERT_TRUE(InitCall(&call, 0, 10, &RecordCallRun, 3));
    const std::uint32_t third = calls.AddCall(call);
    calls.StepAll(1);
    EXPECT_EQ(g_callRuns, (std::vector<std::uint32_t>{1, 2, 3}));
    ASSERT_EQ(calls.GetCount(), 2u);
    // The third call ran once and its countdown was reloaded and stepped like the first.
    EXPECT_EQ(calls.GetCall(1)->id, third);
    EXPECT_EQ(calls.GetCall(1)->countdown, 9u);
    EXPECT_EQ(calls.GetCall(0)->countdown, 9u);
    g_callManager = nullptr;
}
