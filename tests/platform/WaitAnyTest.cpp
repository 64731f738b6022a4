#include "platform/ConditionVariable.h"
#include "platform/ProcessorFeatures.h"
#include "platform/Sync.h"
#include "platform/TaskMemory.h"
#include "platform/Thread.h"
#include "platform/WaitAny.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace {

TEST(WaitAny, LowestSignalledIndexWinsAndOnlyItIsConsumed) {
    plat::Event* autoEvent = plat::CreateEvent(false, false);
    plat::Semaphore* semaphore = plat::CreateSemaphore(0, 4);
    plat::Event* manualEvent = plat::CreateEvent(true, false);
    const plat::WaitTarget targets[3] = {{autoEvent, nullptr}, {nullptr, semaphore}, {manualEvent, nullptr}};

    std::uint32_t index = 99;
    EXPECT_EQ(plat::WaitAny(targets, 3, 0, &index), plat::WaitResult::TimedOut);

    plat::SetEvent(manualEvent);
    ASSERT_TRUE(plat::ReleaseSemaphore(semaphore, 2, nullptr));
    plat::SetEvent(autoEvent);
    ASSERT_EQ(plat::WaitAny(targets, 3, 0, &index), plat::WaitResult::Signalled);
    EXPECT_EQ(index, 0u);
    // The semaphore kept both counts and the manual event stays set.
    ASSERT_EQ(plat::WaitAny(targets, 3, 0, &index), plat::WaitResult::Signalled);
    EXPECT_EQ(index, 1u);
    ASSERT_EQ(plat::WaitAny(targets, 3, 0, &index), plat::WaitResult::Signalled);
    EXPECT_EQ(index, 1u);
    ASSERT_EQ(plat::WaitAny(targets, 3, 0, &index), plat::WaitResult::Signalled);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(plat::WaitEvent(manualEvent, 0), plat::WaitResult::Signalled);

    const plat::WaitTarget bad[1] = {{autoEvent, semaphore}};
    EXPECT_EQ(plat::WaitAny(bad, 1, 0, &index), plat::WaitResult::Failed);
    EXPECT_EQ(plat::WaitAny(targets, 0, 0, &index), plat::WaitResult::Failed);

    plat::CloseEvent(autoEvent);
    plat::CloseEvent(manualEvent);
    plat::CloseSemaphore(semaphore);
}

struct WaitAnySetter {
    plat::Event* event;         // one of the two is signalled
    plat::Semaphore* semaphore;
    plat::Event* unrelated;     // set first: a waiter not waiting on it keeps waiting
};

std::uint32_t WaitAnySetLater(void* raw) {
    auto* setter = static_cast<WaitAnySetter*>(raw);
    plat::SleepMs(20);
    plat::SetEvent(setter->unrelated);
    plat::SleepMs(20);
    if (setter->event) plat::SetEvent(setter->event);
    else plat::ReleaseSemaphore(setter->semaphore, 1, nullptr);
    return 0;
}

// A waiter is woken by a signal of any of its targets, events and semaphores alike. A
// lost wake would still find the target set once the time limit ran out: the limit is
// far beyond the signal, and reaching it is the failure (rather than a hang).
TEST(WaitAny, WakesWhenAnotherThreadSignals) {
    plat::Semaphore* semaphore = plat::CreateSemaphore(0, 1);
    plat::Event* event = plat::CreateEvent(false, false);
    plat::Event* unrelated = plat::CreateEvent(false, false);
    const plat::WaitTarget targets[2] = {{nullptr, semaphore}, {event, nullptr}};
    const struct {
        WaitAnySetter setter;
        std::uint32_t index;
    } cases[] = {{{event, nullptr, unrelated}, 1u}, {{nullptr, semaphore, unrelated}, 0u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        WaitAnySetter setter = c.setter;
        plat::Thread* thread = plat::CreateThreadSuspended(WaitAnySetLater, &setter, 0);
        plat::ResumeThread(thread);
        std::uint32_t index = 99;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(plat::WaitAny(targets, 2, 20000, &index), plat::WaitResult::Signalled);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "woken by the time limit";
        EXPECT_EQ(index, c.index);
        plat::JoinThread(thread);
        plat::CloseThread(thread);
        EXPECT_EQ(plat::WaitEvent(unrelated, 0), plat::WaitResult::Signalled); // left for its own waiter
    }
    plat::CloseEvent(unrelated);
    plat::CloseEvent(event);
    plat::CloseSemaphore(semaphore);
}

struct CondShared {
    plat::CriticalSection lock;
    plat::ConditionVariable cond;
    int generation = 0;
    int sleeping = 0;  // under lock: a waiter counted here is inside Sleep once the lock is free
    std::atomic<int> woken{0};
};

std::uint32_t CondWaiter(void* raw) {
    auto* shared = static_cast<CondShared*>(raw);
    shared->lock.Enter();
    const int seen = shared->generation;
    ++shared->sleeping;
    while (shared->generation == seen) shared->cond.Sleep(shared->lock, plat::kInfinite);
    shared->lock.Leave();
    shared->woken.fetch_add(1);
    return 0;
}

TEST(ConditionVariable, WakeAllReleasesEveryWaiterAndTimedSleepTimesOut) {
    CondShared shared;
    shared.lock.Initialize();
    shared.cond.Initialize();

    shared.lock.Enter();
    EXPECT_EQ(shared.cond.Sleep(shared.lock, 10), plat::WaitResult::TimedOut);
    shared.lock.Leave();

    plat::Thread* threads[3];
    for (auto*& thread : threads) {
        thread = plat::CreateThreadSuspended(CondWaiter, &shared, 0);
        plat::ResumeThread(thread);
    }
    // A waiter that started after the wake would see the new generation and sleep forever;
    // wake only once all three are asleep, however slowly the machine schedules them.
    shared.lock.Enter();
    while (shared.sleeping < 3) {
        shared.lock.Leave();
        plat::SleepMs(1);
        shared.lock.Enter();
    }
    ++shared.generation;
    shared.cond.WakeAll();
    shared.lock.Leave();
    for (auto* thread : threads) {
        plat::JoinThread(thread);
        plat::CloseThread(thread);
    }
    EXPECT_EQ(shared.woken.load(), 3);
    shared.cond.Delete();
    shared.lock.Delete();
}

TEST(ProcessorFeatures, Sse2IsPresentOnThisArchitecture) {
#if defined(__x86_64__)
    EXPECT_TRUE(plat::IsProcessorFeaturePresent(plat::ProcessorFeature::kSse2));
#endif
    EXPECT_FALSE(plat::IsProcessorFeaturePresent(plat::ProcessorFeature::k3DNow));
}

TEST(TaskMemory, BlocksAreAlignedAndNullFreesNothing) {
    void* block = plat::TaskMemAlloc(22);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    plat::TaskMemFree(block);
    plat::TaskMemFree(nullptr);
}

} // namespace
