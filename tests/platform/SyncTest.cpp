/*
 * Exercises events, semaphores, critical sections, threads, clocks, memory blocks and waits on
 * atomic words, mostly with real threads. The usual path is to create a thread suspended, resume
 * it, join it for its exit code and then close it. Workers get a pointer to state on the test's
 * stack or use function statics, so a test that lends its stack joins them before it returns.
 * Short sleeps give threads time to reach a wait, and time limits far above the expected delay
 * turn a lost wake into a failure. Tests that install a fake clock or a memory override remove it
 * before they end.
 */
#include "platform/AddressWait.h"
#include "platform/Clock.h"
#include "platform/Memory.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using EventWait = plat::WaitResult (*)(plat::Event*, std::uint32_t);

// The sleeping wait and the one that spins briefly first must answer alike.
constexpr EventWait kEventWaits[] = {plat::WaitEvent, plat::SpinWaitEvent};

// One instance on CountReleased's stack serves all its waiters, so it must live until the last of
// them is joined.
struct WaitArgs {
    plat::Event* event;
    std::atomic<int>* released;
    EventWait wait;
};

// A wait that times out adds nothing. The waiters an auto-reset event leaves behind therefore end
// by themselves after two seconds, and the joins can finish.
std::uint32_t WaitOnce(void* raw) {
    auto* args = static_cast<WaitArgs*>(raw);
    if (args->wait(args->event, 2000) == plat::WaitResult::Signalled) args->released->fetch_add(1);
    return 0;
}

// Sets the event once and answers how many waiters that released. The thread array has room for 8,
// so `waiters` must not exceed that.
int CountReleased(bool manualReset, int waiters, EventWait wait) {
    std::atomic<int> released{0};
    plat::Event* event = plat::CreateEvent(manualReset, false);
    WaitArgs args{event, &released, wait};
    plat::Thread* threads[8];
    for (int i = 0; i < waiters; ++i) {
        threads[i] = plat::CreateThreadSuspended(WaitOnce, &args, 0);
        plat::ResumeThread(threads[i]);
    }
    // Lets the waiters fall asleep, so that the set has to wake them rather than be found already
    // done.
    plat::SleepMs(50);
    plat::SetEvent(event);
    for (int i = 0; i < waiters; ++i) {
        plat::JoinThread(threads[i]);
        plat::CloseThread(threads[i]);
    }
    plat::CloseEvent(event);
    return released.load();
}

// With four waiters, one set gives 1 for auto-reset and 4 for manual reset. The auto-reset half
// lasts about two seconds per wait function, while the other three time out.
TEST(Event, AutoResetReleasesExactlyOneWaiterAndManualResetReleasesAll) {
    for (EventWait wait : kEventWaits) {
        EXPECT_EQ(CountReleased(false, 4, wait), 1);
        EXPECT_EQ(CountReleased(true, 4, wait), 4);
    }
}

TEST(Event, SetBeforeWaitIsRememberedAndAutoResetConsumesIt) {
    for (EventWait wait : kEventWaits) {
        plat::Event* autoEvent = plat::CreateEvent(false, false);
        plat::SetEvent(autoEvent);
        EXPECT_EQ(wait(autoEvent, 0), plat::WaitResult::Signalled);
        // The first wait used up the signal, so this one has to run into its limit.
        EXPECT_EQ(wait(autoEvent, 10), plat::WaitResult::TimedOut);
        plat::CloseEvent(autoEvent);

        // Created already set: two waits in a row succeed, since only ResetEvent clears a manual
        // event.
        plat::Event* manual = plat::CreateEvent(true, true);
        EXPECT_EQ(wait(manual, 0), plat::WaitResult::Signalled);
        EXPECT_EQ(wait(manual, 0), plat::WaitResult::Signalled);
        plat::ResetEvent(manual);
        EXPECT_EQ(wait(manual, 0), plat::WaitResult::TimedOut);
        plat::CloseEvent(manual);
        EXPECT_EQ(wait(nullptr, 0), plat::WaitResult::Failed);
    }
}

TEST(Semaphore, CountsAndRefusesReleasePastMaximum) {
    // Starts at 1 with a maximum of 2. The first release makes it 2 and reports the earlier 1;
    // another would make 3 and is refused. Exactly two waits then succeed and the third times out.
    plat::Semaphore* s = plat::CreateSemaphore(1, 2);
    std::int32_t previous = -1;
    EXPECT_TRUE(plat::ReleaseSemaphore(s, 1, &previous));
    EXPECT_EQ(previous, 1);
    EXPECT_FALSE(plat::ReleaseSemaphore(s, 1, &previous));
    EXPECT_EQ(plat::WaitSemaphore(s, 0), plat::WaitResult::Signalled);
    EXPECT_EQ(plat::WaitSemaphore(s, 0), plat::WaitResult::Signalled);
    EXPECT_EQ(plat::WaitSemaphore(s, 5), plat::WaitResult::TimedOut);
    plat::CloseSemaphore(s);
    // A starting count above the maximum gives no semaphore at all.
    EXPECT_EQ(plat::CreateSemaphore(3, 2), nullptr);
}

TEST(CriticalSection, IsReentrantAndExcludesOtherThreads) {
    // Static so that the lambda needs no capture; a lambda that captures cannot become a plain
    // thread entry function.
    static plat::CriticalSection cs;
    cs.Initialize();
    cs.Enter();
    cs.Enter();
    // Probes from another thread, because the owner's own TryEnter would succeed by re-entrancy. A
    // lock it gets is given back before it ends.
    auto tryFromOther = [](void*) -> std::uint32_t {
        const bool got = cs.TryEnter();
        if (got) cs.Leave();
        return got ? 1u : 0u;
    };
    plat::Thread* t = plat::CreateThreadSuspended(tryFromOther, nullptr, 0);
    plat::ResumeThread(t);
    EXPECT_EQ(plat::JoinThread(t), 0u);
    plat::CloseThread(t);
    // Two enters need two leaves; after them the same probe answers 1 instead of 0.
    cs.Leave();
    cs.Leave();
    t = plat::CreateThreadSuspended(tryFromOther, nullptr, 0);
    plat::ResumeThread(t);
    EXPECT_EQ(plat::JoinThread(t), 1u);
    plat::CloseThread(t);
    cs.Delete();
}

// A bounded enter sleeps while another thread holds the lock: it enters as soon as
// the holder leaves, and gives up (holding nothing) once its time has passed.
TEST(CriticalSection, EnterWithinTakesTheLockWhenFreedAndGivesUpAfterItsTime) {
    static plat::CriticalSection cs;
    static std::atomic<std::uint32_t> stage{0};
    cs.Initialize();
    // Statics outlive the test body, so a repeated run in the same process must start from 0
    // again.
    stage = 0;
    ASSERT_TRUE(cs.EnterWithin(0));
    ASSERT_TRUE(cs.EnterWithin(5)); // re-entrant for its holder
    cs.Leave();
    // Answers a bit mask: 1 for giving up while the lock is held, 2 for having waited long enough,
    // 4 for entering once it is free. All three together make 7.
    auto other = [](void*) -> std::uint32_t {
        std::uint32_t answers = 0;
        const double started = std::chrono::duration<double, std::milli>(
                                   std::chrono::steady_clock::now().time_since_epoch()).count();
        if (!cs.EnterWithin(30)) answers |= 1; // held throughout: times out
        const double waited = std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now().time_since_epoch()).count() - started;
        // One millisecond below the limit of 30, as slack for rounding between clocks.
        if (waited >= 29.0) answers |= 2;
        // The store comes before the wake: a main thread that wakes, or has yet to sleep, must
        // find the word changed, or it would wait on with no further wake to come.
        stage = 1;
        plat::WakeAllOnWord(stage);
        // The holder leaves a moment into this wait.
        if (cs.EnterWithin(10000)) {
            answers |= 4;
            cs.Leave();
        }
        return answers;
    };
    plat::Thread* t = plat::CreateThreadSuspended(other, nullptr, 0);
    plat::ResumeThread(t);
    while (stage.load() == 0) plat::WaitWhileEquals(stage, 0, plat::kInfinite);
    const auto leftAt = std::chrono::steady_clock::now();
    // Gives the other thread time to be asleep in its second EnterWithin when the lock is left.
    plat::SleepMs(20);
    cs.Leave();
    EXPECT_EQ(plat::JoinThread(t), 7u);
    // A lost wake could still end in 7 if the lock were found free when the 10-second limit ran
    // out. The 5-second bound catches that.
    EXPECT_LT(std::chrono::steady_clock::now() - leftAt, std::chrono::seconds(5));
    plat::CloseThread(t);
    cs.Delete();
}

TEST(Thread, StaysSuspendedUntilResumedAndAnswersItsExitCodeAndName) {
    static std::atomic<bool> ran{false};
    static char name[64];
    auto entry = [](void*) -> std::uint32_t {
        ran = true;
        plat::NameCurrentThread("CZlibDecoderTask::Exec");
        // The name has 22 characters, more than the 15 Linux keeps for a thread, so a name read
        // back from the kernel would come out cut.
        std::strcpy(name, plat::CurrentThreadName());
        return 42;
    };
    plat::Thread* t = plat::CreateThreadSuspended(entry, nullptr, 64 * 1024);
    ASSERT_NE(t, nullptr);
    // A thread that wrongly started at creation would set `ran` within this time.
    plat::SleepMs(20);
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(plat::GetThreadExitCode(t), plat::kStillActive);
    EXPECT_NE(plat::GetThreadId(t), 0u);
    plat::SetThreadPriorityIndex(t, 6);
    EXPECT_EQ(plat::GetThreadPriorityIndex(t), 6);
    plat::ResumeThread(t);
    EXPECT_EQ(plat::JoinThread(t), 42u);
    // The exit code stays readable after the join, until CloseThread.
    EXPECT_EQ(plat::GetThreadExitCode(t), 42u);
    EXPECT_STREQ(name, "CZlibDecoderTask::Exec");
    plat::CloseThread(t);
}

TEST(Thread, ClosedWithoutJoinCleansUpAfterItself) {
    static plat::Event* done = plat::CreateEvent(true, false);
    auto entry = [](void*) -> std::uint32_t {
        plat::SetEvent(done);
        return 0;
    };
    plat::Thread* t = plat::CreateThreadSuspended(entry, nullptr, 0);
    plat::ResumeThread(t);
    // Closed while the thread may still be running. The event is static, so it is still there
    // whenever the thread gets to set it.
    plat::CloseThread(t);
    EXPECT_EQ(plat::WaitEvent(done, 2000), plat::WaitResult::Signalled);
    // The event is set before the thread has ended; this leaves it a moment to finish its cleanup
    // while the test is still running.
    plat::SleepMs(20);
}

// A worker's stack reach is high minus the lowest byte changed since its paint: the scan
// finds that byte wherever it lies in an eight-byte word and however the range starts.
// The paint is read off a painted thread stack; the scan then runs over a buffer of it.
TEST(Thread, ItsStackReachEndsAtTheLowestByteChangedSinceThePaint) {
    static std::uint8_t paintByte = 0;
    auto entry = [](void*) -> std::uint32_t {
        const plat::StackPaint paint = plat::PaintCurrentThreadStack();
        if (!paint.painted) return 1;
        // Volatile forces a real read of stack memory that no C++ object was written to.
        paintByte = *reinterpret_cast<const volatile std::uint8_t*>(paint.low + 64);
        return 0;
    };
    plat::Thread* t = plat::CreateThreadSuspended(entry, nullptr, 64 * 1024);
    ASSERT_NE(t, nullptr);
    plat::ResumeThread(t);
    const std::uint32_t code = plat::JoinThread(t);
    plat::CloseThread(t);
    if (code == 1) GTEST_SKIP() << "the thread's stack cannot be told here";
    constexpr std::size_t kBytes = 4096;
    // The 16 spare bytes let the range start at offset 3 and still end inside the buffer: 3 + 4096
    // is below 4112.
    std::vector<std::uint8_t> buffer(kBytes + 16);
    for (const std::size_t start : {std::size_t{0}, std::size_t{3}}) {
        const auto low = reinterpret_cast<std::uintptr_t>(buffer.data()) + start;
        const plat::StackPaint paint{low, low + kBytes, low + kBytes, true};
        std::memset(buffer.data(), paintByte, buffer.size());
        EXPECT_EQ(plat::StackDepthSincePaint(paint), 0u) << "untouched, start " << start;
        for (const std::size_t changed : {0, 1, 4, 5, 7, 8, 13, 2051, 4095}) {
            // Repaints before each case; otherwise the low byte changed by an earlier case would
            // still be found first.
            std::memset(buffer.data(), paintByte, buffer.size());
            // The complement differs from the paint whatever its value. With byte 13 changed the
            // reach is 4096 - 13 = 4083; with the last byte, 4095, it is 1.
            buffer[start + changed] = static_cast<std::uint8_t>(~paintByte);
            EXPECT_EQ(plat::StackDepthSincePaint(paint), kBytes - changed) << "byte " << changed << ", start " << start;
        }
    }
}

TEST(Clock, FakeClockDrivesEveryTimeSource) {
    plat::FakeClock fake;
    fake.counter = 123;
    fake.frequency = 1000;
    fake.milliseconds = 77;
    fake.highResolution = false;
    plat::InstallFakeClock(&fake);
    EXPECT_EQ(plat::QueryCounter(), 123);
    EXPECT_EQ(plat::QueryCounterFrequency(), 1000);
    EXPECT_EQ(plat::MillisecondsSinceStart(), 77u);
    EXPECT_FALSE(plat::HasHighResolutionCounter());
    // The fake is a local, so it must be uninstalled before the function returns. The checks above
    // are EXPECT, which carry on after a failure and so still reach this line.
    plat::InstallFakeClock(nullptr);
    const std::int64_t a = plat::QueryCounter();
    plat::SleepMs(2);
    EXPECT_GT(plat::QueryCounter(), a);
    EXPECT_TRUE(plat::HasHighResolutionCounter());
}

TEST(Memory, ProcessBlocksAreZeroAndPhysicalSizeIsOverridable) {
    const std::size_t size = 64u << 20;
    auto* block = static_cast<unsigned char*>(plat::AllocateProcessBlock(size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0);
    // Reading the first and last byte also shows that the whole 64 MiB range is mapped.
    EXPECT_EQ(block[size - 1], 0);
    plat::FreeProcessBlock(block, size);
    EXPECT_GT(plat::PhysicalMemoryBytes(), 0u);
    plat::SetPhysicalMemoryOverride(2ull << 30);
    EXPECT_EQ(plat::PhysicalMemoryBytes(), 2ull << 30);
    plat::SetPhysicalMemoryOverride(0);
}

} // namespace

namespace {

// The payload is cut into four shares of 16, one for each of the four threads.
struct AddressWaitShared {
    std::atomic<std::uint32_t> pending{0};
    std::atomic<std::uint32_t> ran{0};
    int payload[64] = {};
};

// Fills its share of the payload (plain writes, published by the count), then counts
// down and wakes on the last one.
std::uint32_t AddressWaitCountDown(void* raw) {
    auto* shared = static_cast<AddressWaitShared*>(raw);
    // The old value of `ran` gives each thread its own share: 0 to 3 in order of arrival. Thread 2
    // fills entries 32 to 47 with the value 3.
    const std::uint32_t me = shared->ran.fetch_add(1);
    plat::SleepMs(5);
    for (int i = 0; i < 16; ++i) shared->payload[me * 16 + i] = static_cast<int>(me + 1);
    // fetch_sub answers the value before it, so 1 means this was the last thread. Its release side
    // publishes the plain payload writes to a waiter that reads 0 with acquire.
    if (shared->pending.fetch_sub(1, std::memory_order_acq_rel) == 1) plat::WakeAllOnWord(shared->pending);
    return 0;
}

} // namespace

TEST(AddressWait, WaiterBlocksUntilTheLastCountDownAndSeesItsWrites) {
    AddressWaitShared shared;
    shared.pending.store(4);
    plat::Thread* threads[4];
    for (plat::Thread*& thread : threads) {
        thread = plat::CreateThreadSuspended(AddressWaitCountDown, &shared, 0);
        plat::ResumeThread(thread);
    }
    plat::WaitUntilEquals(shared.pending, 0);
    // Summed before any join, since a join would order the writes by itself and hide a missing
    // guarantee in the wait.
    int sum = 0;
    for (int value : shared.payload) sum += value;
    EXPECT_EQ(sum, 16 * (1 + 2 + 3 + 4));
    // The last worker may still be inside its wake call when the wait returns, so `shared` must
    // not go out of scope before the joins.
    for (plat::Thread* thread : threads) {
        plat::JoinThread(thread);
        plat::CloseThread(thread);
    }
}

TEST(AddressWait, AnUnchangedWordTimesOutAndAChangedOneAnswersAtOnce) {
    std::atomic<std::uint32_t> word{7};
    const std::uint32_t before = plat::MillisecondsSinceStart();
    EXPECT_FALSE(plat::WaitWhileEquals(word, 7, 20));
    // 15 instead of 20 allows for a coarse clock. The unsigned difference stays right even if the
    // counter wraps.
    EXPECT_GE(plat::MillisecondsSinceStart() - before, 15u);
    // The word is 7, not 6, so there is nothing to wait for; a wrong sleep here would hang the
    // test.
    EXPECT_TRUE(plat::WaitWhileEquals(word, 6, plat::kInfinite));
}

namespace {

struct WordLockShared {
    std::atomic<std::uint32_t> lock{0};
    std::uint64_t counter = 0; // plain: only the lock orders it
    std::atomic<std::uint32_t> inside{0};
    std::atomic<std::uint32_t> overlaps{0};
};

// Holds the lock across a sleep now and then, so that the others reach its contended
// state and sleep on the word.
std::uint32_t WordLockHammer(void* raw) {
    auto* shared = static_cast<WordLockShared*>(raw);
    for (int i = 0; i < 20000; ++i) {
        plat::LockWord(shared->lock);
        // A nonzero old value means another thread is between lock and unlock at the same time.
        if (shared->inside.fetch_add(1) != 0) shared->overlaps.fetch_add(1);
        ++shared->counter;
        // Sleeps at i = 0, 4000, 8000, 12000 and 16000, five times per thread, always with the
        // lock held.
        if (i % 4000 == 0) plat::SleepMs(1);
        // Counted out before the unlock; the other way round, the next holder could see a false
        // overlap.
        shared->inside.fetch_sub(1);
        plat::UnlockWord(shared->lock);
    }
    return 0;
}

} // namespace

TEST(AddressWait, WordLockKeepsOneHolderThroughContentionAndSleepsAndEndsFree) {
    WordLockShared shared;
    plat::Thread* threads[4];
    for (plat::Thread*& thread : threads) {
        thread = plat::CreateThreadSuspended(WordLockHammer, &shared, 0);
        plat::ResumeThread(thread);
    }
    for (plat::Thread* thread : threads) {
        plat::JoinThread(thread);
        plat::CloseThread(thread);
    }
    // A plain increment loses counts when two threads overlap, so exactly 80000 is a second proof
    // of exclusion besides `overlaps`.
    EXPECT_EQ(shared.counter, 4u * 20000u);
    EXPECT_EQ(shared.overlaps.load(), 0u);
    EXPECT_EQ(shared.lock.load(), 0u) << "the last unlock leaves the word free";
}
