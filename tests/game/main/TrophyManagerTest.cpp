// The trophy manager's request set: checkers 0..40, only while it exists and is enabled.
#include "game/main/TrophyManager.h"

#include "SystemHeapScope.h"

#include <array>
#include <string>
#include <utility>

namespace {

using TrophyManagerTest = SystemHeapTest;

TEST_F(TrophyManagerTest, RequestsSetBitsBelow41WhileEnabled) {
    CTrophyManager::RequestUnlock(3); // no manager: nothing to hold it
    const std::uint64_t before = UsedBytes();
    CTrophyManager::Create();
    CTrophyManager* m = CTrophyManager::GetInstance();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->IsRequested(3));
    for (std::uint32_t id : {0u, 31u, 32u, 40u, 41u, 0xFFFFFFFFu}) CTrophyManager::RequestUnlock(id);
    EXPECT_TRUE(m->IsRequested(0));
    EXPECT_TRUE(m->IsRequested(31));
    EXPECT_TRUE(m->IsRequested(32));
    EXPECT_TRUE(m->IsRequested(40));
    EXPECT_FALSE(m->IsRequested(41));
    EXPECT_FALSE(m->IsRequested(1));

    m->SetEnabled(false);
    CTrophyManager::RequestUnlock(5);
    EXPECT_FALSE(m->IsRequested(5));
    m->Reset(); // enabled again, sets cleared
    EXPECT_TRUE(m->IsEnabled());
    EXPECT_FALSE(m->IsRequested(0));
    CTrophyManager::RequestUnlock(5);
    EXPECT_TRUE(m->IsRequested(5));
    CTrophyManager::Destroy();
    EXPECT_EQ(CTrophyManager::GetInstance(), nullptr);
    EXPECT_EQ(UsedBytes(), before);
}

} // namespace

// The manager over a world of the test's own: checkers that record their runs and
// award what the test says, a switchable game slot, and the play record's earned set.
#include "game/main/SaveDataJob.h"
#include "platform/PlatformServiceScripted.h"
#include "source/system/PlatformServiceMgr.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

struct TrophyTestWorld {
    bool slotActive = true;
    std::atomic<int> runs[CTrophyManager::kCheckerCount] = {};
    std::vector<std::uint32_t> awards[CTrophyManager::kCheckerCount];
    std::vector<std::uint32_t> requestsFromCheckers[CTrophyManager::kCheckerCount];
    std::vector<std::uint32_t> recorded;
};
TrophyTestWorld* g_trophyTestWorld = nullptr;

template <std::uint32_t Id>
void TrophyTestChecker(CTrophyManager& manager) {
    g_trophyTestWorld->runs[Id].fetch_add(1);
    for (std::uint32_t trophy : g_trophyTestWorld->awards[Id]) manager.Award(trophy);
    for (std::uint32_t checker : g_trophyTestWorld->requestsFromCheckers[Id]) CTrophyManager::RequestUnlock(checker);
}

template <std::uint32_t... Ids>
constexpr auto MakeTrophyTestTable(std::integer_sequence<std::uint32_t, Ids...>) {
    std::array<TrophyChecker, CTrophyManager::kTrophyCount> table{};
    ((table[Ids] = &TrophyTestChecker<Ids>), ...);
    return table;
}
// Every checker filled but 20, which stays empty.
const auto kTrophyTestTable = [] {
    auto table = MakeTrophyTestTable(std::make_integer_sequence<std::uint32_t, CTrophyManager::kCheckerCount>{});
    table[20] = nullptr;
    return table;
}();

const TrophyWorld kTrophyTestWorldHooks{
    kTrophyTestTable.data(), [] { return g_trophyTestWorld->slotActive; },
    [](std::uint32_t id) { g_trophyTestWorld->recorded.push_back(id); }};

class TrophyFlushTest : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        plat::UsePlatformServiceBackend(&service);
        ASSERT_TRUE(StartPlatformService());
        g_trophyTestWorld = &world;
        SetTrophyWorld(&kTrophyTestWorldHooks);
        CTrophyManager::Create();
        manager = CTrophyManager::GetInstance();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        // The achievement listener is the process's: leave it with no store outstanding.
        service.confirmStores = true;
        for (int i = 0; i < 3; ++i) RunPlatformCallbacks();
        CTrophyManager::Destroy();
        CSaveDataJob::Destroy();
        SetTrophyWorld(nullptr);
        g_trophyTestWorld = nullptr;
        StopPlatformService();
        plat::UsePlatformServiceBackend(nullptr);
        SystemHeapTest::TearDown();
    }
    // The stats arrive, so unlocks reach the service.
    void ReceiveStats() {
        ASSERT_TRUE(RequestUserStats());
        RunPlatformCallbacks();
        ASSERT_TRUE(IsStatsRequestSettled());
    }

    plat::ScriptedPlatformService service;
    TrophyTestWorld world;
    CTrophyManager* manager = nullptr;
};

TEST_F(TrophyFlushTest, RequestedCheckersRunOncePerStepAndRequestsDuringARunWaitForTheNext) {
    world.requestsFromCheckers[5] = {6, 4};
    for (std::uint32_t id : {5u, 5u, 40u, 41u, 20u}) CTrophyManager::RequestUnlock(id);
    CTrophyManager::Flush();
    EXPECT_EQ(world.runs[5].load(), 1);
    EXPECT_EQ(world.runs[40].load(), 1);
    EXPECT_EQ(world.runs[4].load(), 0) << "taken after the run had begun";
    EXPECT_EQ(world.runs[6].load(), 0);
    CTrophyManager::Flush();
    EXPECT_EQ(world.runs[5].load(), 1);
    EXPECT_EQ(world.runs[4].load(), 1);
    EXPECT_EQ(world.runs[6].load(), 1);

    // Without an active slot requests are lost, not kept for later.
    world.slotActive = false;
    CTrophyManager::RequestUnlock(7);
    CTrophyManager::Flush();
    world.slotActive = true;
    CTrophyManager::Flush();
    EXPECT_EQ(world.runs[7].load(), 0);
}

TEST_F(TrophyFlushTest, AwardsAreRecordedQueuedOnceAndSentLowestFirstOnePerStep) {
    ReceiveStats();
    world.awards[15] = {14};
    world.awards[9] = {34, 10, 10};
    world.awards[3] = {50, 4};
    for (std::uint32_t id : {15u, 9u, 3u}) CTrophyManager::RequestUnlock(id);
    CTrophyManager::Flush();
    EXPECT_EQ(world.recorded, (std::vector<std::uint32_t>{4, 34, 10, 10, 14})) << "every award is recorded, 50 is not";
    std::vector<std::string> sent;
    for (int step = 0; step < 5; ++step) {
        sent.push_back(service.lastSet);
        // The store is confirmed, which asks for the stats again; they come next pump.
        RunPlatformCallbacks();
        RunPlatformCallbacks();
        CTrophyManager::Flush();
    }
    EXPECT_EQ(service.sets, 4);
    EXPECT_EQ(sent, (std::vector<std::string>{"eTROPHY_ID_0004", "eTROPHY_ID_0010", "eTROPHY_ID_0014", "eTROPHY_ID_0034",
                                              "eTROPHY_ID_0034"}));

    // Awarded again in the same run: recorded, never sent again.
    CTrophyManager::RequestUnlock(9);
    CTrophyManager::Flush();
    EXPECT_EQ(world.recorded.size(), 8u);
    EXPECT_FALSE(manager->IsPending(10));
    EXPECT_FALSE(manager->IsPending(34));
}

TEST_F(TrophyFlushTest, NothingIsSentUntilThePlatformIsReadyAndIdle) {
    world.awards[0] = {1};
    CTrophyManager::RequestUnlock(0);
    service.statsAfterPumps = -1; // the stats never come
    ASSERT_TRUE(RequestUserStats());
    CTrophyManager::Flush();
    EXPECT_TRUE(manager->IsPending(1));
    EXPECT_EQ(service.sets, 0);
}

TEST_F(TrophyFlushTest, ADataMismatchStopsRunsAndSendsButNotTheRecord) {
    ReceiveStats();
    CSaveDataJob::Create();
    ASSERT_NE(CSaveDataJob::Get(), nullptr);
    CSaveDataJob::SetDataMismatch(true);
    world.awards[2] = {3};
    CTrophyManager::RequestUnlock(2);
    CTrophyManager::Flush();
    EXPECT_EQ(world.runs[2].load(), 0);
    manager->Award(26);
    EXPECT_EQ(world.recorded, (std::vector<std::uint32_t>{26}));
    EXPECT_FALSE(manager->IsQueued(26));
    CSaveDataJob::SetDataMismatch(false);
    CTrophyManager::Flush(); // the request waited
    EXPECT_EQ(world.runs[2].load(), 1);
    EXPECT_EQ(service.sets, 1);
}

// Two threads request their checker again each time it has run, while this thread
// flushes: a request lost to the flush would stop its thread's count for good.
TEST_F(TrophyFlushTest, RequestsFromTwoThreadsDuringFlushesAreNeverLost) {
    constexpr int kRounds = 300; // enough interleavings to lose a plain read-modify-write
    auto requester = [](std::uint32_t id) {
        for (int i = 0; i < kRounds; ++i) {
            CTrophyManager::RequestUnlock(id);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (g_trophyTestWorld->runs[id].load() <= i && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        }
    };
    std::thread a(requester, 11u), b(requester, 12u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((world.runs[11].load() < kRounds || world.runs[12].load() < kRounds) && std::chrono::steady_clock::now() < deadline)
        CTrophyManager::Flush();
    a.join();
    b.join();
    EXPECT_EQ(world.runs[11].load(), kRounds);
    EXPECT_EQ(world.runs[12].load(), kRounds);
}

} // namespace
