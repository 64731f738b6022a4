/*
 * Exercises a kickable thread object and the pool of six workers, each with its own request queue,
 * that runs posted callbacks. Two tests drive a thread object directly through start, kick, wait
 * and stop, and the rest go through the manager's submit and wait functions. Timing is pinned by a
 * gate: a callback announces that it has begun and then blocks, so a test can inspect a busy
 * worker or a full queue before letting it go. Results come back through atomic counters, read
 * once a wait has reported idle.
 */
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "source/system/ThreadObject.h"
#include "source/system/WorkerThreadMgr.h"

#include "EngineSystemFixture.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

class WorkerTest : public SmallSystemHeapTest {
protected:
    // Runs after a failed assertion too. Tests that already shut the manager down come through
    // here again, so a second shutdown has to be harmless.
    void TearDown() override {
        ShutdownWorkerThreadMgr();
        SmallSystemHeapTest::TearDown();
    }
};

// A callback that holds its worker until the test opens the gate.
struct Gate {
    // The pool test parks six workers on this one event and sets it once, so it must stay
    // signalled after the first waiter passes.
    plat::Event* open = plat::CreateEvent(true, false);
    plat::Event* entered = plat::CreateEvent(true, false);
    std::atomic<int> inside{0};  // workers held at the gate
    ~Gate() {
        plat::CloseEvent(open);
        plat::CloseEvent(entered);
    }
    // The order matters: the count and the entered event are published before blocking, so whoever
    // sees either knows the request has left its queue. The gate must outlive the callback.
    static void Hold(void* self) {
        auto* gate = static_cast<Gate*>(self);
        gate->inside.fetch_add(1);
        plat::SetEvent(gate->entered);
        plat::WaitEvent(gate->open, plat::kInfinite);
    }
};

void Count(void* counter) { static_cast<std::atomic<int>*>(counter)->fetch_add(1); }

// Global because a batch posted without arguments gives its callback nowhere to count. A run adds
// 10 with an argument and 1 without, so the total also shows which arguments arrived.
std::atomic<int> g_batchRuns{0};
void CountBatch(void* argument) { g_batchRuns.fetch_add(argument ? 10 : 1); }

struct RunCounter {
    std::atomic<int> runs{0};
    Gate gate;
    static std::uint32_t Entry(void* self) {
        auto* c = static_cast<RunCounter*>(self);
        // fetch_add returns the old value, so only the first run sees 0 and is held; later runs go
        // straight through.
        if (c->runs.fetch_add(1) == 0) Gate::Hold(&c->gate);
        return 7;
    }
};

TEST_F(WorkerTest, ThreadObjectRunsOncePerKickAndNeverReadsIdleEarly) {
    RunCounter counter;
    CThreadObject object;
    ASSERT_TRUE(object.Start(&RunCounter::Entry, "TestThread", 0, 3, 0));
    object.SetArgument(&counter);
    EXPECT_TRUE(object.IsIdle());
    object.Kick();
    // Makes sure the first run has begun, so the next kick lands in the middle of it and not
    // before it.
    ASSERT_EQ(plat::WaitEvent(counter.gate.entered, plat::kInfinite), plat::WaitResult::Signalled);
    object.Kick(); // while the first run is held: one more run, and busy until it ends
    plat::SetEvent(counter.gate.open);
    object.WaitIdle();
    EXPECT_EQ(counter.runs.load(), 2);
    object.Kick();
    object.WaitIdle();
    EXPECT_EQ(counter.runs.load(), 3);
    EXPECT_TRUE(object.SetEntry(&RunCounter::Entry)); // idle: may change
    object.Stop();
    EXPECT_FALSE(object.HasThread());
    object.Stop(); // twice: nothing more to do
}

TEST_F(WorkerTest, ThreadObjectStoppedBeforeItsFirstKickNeverRuns) {
    RunCounter counter;
    CThreadObject object;
    ASSERT_TRUE(object.Start(&RunCounter::Entry, nullptr, 0, 3, 0));
    object.SetArgument(&counter);
    object.Stop();
    EXPECT_EQ(counter.runs.load(), 0);
    // Never started: nothing runs, so it reads idle and a wait returns.
    CThreadObject never;
    EXPECT_TRUE(never.IsIdle());
    // A kick without a thread must not mark the object busy, or the wait below would never return.
    never.Kick();
    never.WaitIdle();
    never.Stop();
}

TEST_F(WorkerTest, AManagerThatCouldNotStartRefusesAndNeverHangs) {
    ASSERT_EQ(fzgl::ReleaseRefLocked(m_system), 0u); // no engine: no locks, no threads
    m_system = nullptr;
    EXPECT_FALSE(CreateWorkerThreadMgr());
    // Creation reported failure but still leaves a manager object behind. It answers the calls
    // below by refusing posts and reporting idle, and it still has to be shut down.
    ASSERT_NE(GetWorkerThreadMgr(), nullptr);
    std::atomic<int> runs{0};
    EXPECT_FALSE(SubmitWorkerRequest(4, &Count, "ThreadRequest", &runs));
    EXPECT_TRUE(WaitWorkerIdle(4, true));
    EXPECT_TRUE(WaitAllWorkersIdle(true));
    ShutdownWorkerThreadMgr();
    EXPECT_EQ(GetWorkerThreadMgr(), nullptr);
}

TEST_F(WorkerTest, RefusalsLeaveTheQueueAlone) {
    std::atomic<int> runs{0};
    // No manager: posts are refused and every wait is done.
    EXPECT_FALSE(SubmitWorkerRequest(0, &Count, "x", &runs));
    EXPECT_TRUE(WaitWorkerIdle(0, true));
    EXPECT_TRUE(WaitAllWorkersIdle(false));

    ASSERT_TRUE(CreateWorkerThreadMgr());
    WorkerThreadMgr* manager = GetWorkerThreadMgr();
    Gate gate;
    ASSERT_TRUE(SubmitWorkerRequest(4, &Gate::Hold, "ThreadRequest", &gate));
    // The gate request must be off the queue first; otherwise it would take one of the 16 places
    // and the last post of the loop below would be refused.
    plat::WaitEvent(gate.entered, plat::kInfinite);
    // With false the call only asks and returns at once; with true it blocks until the worker is
    // idle.
    EXPECT_FALSE(WaitWorkerIdle(4, false));
    EXPECT_FALSE(WaitAllWorkersIdle(false));
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(SubmitWorkerRequest(4, &Count, "ThreadRequest", &runs));
    EXPECT_FALSE(SubmitWorkerRequest(4, &Count, "17th", &runs));
    EXPECT_EQ(manager->GetQueuedCount(4), 16u);
    EXPECT_FALSE(SubmitWorkerRequest(6, &Count, "no such id", &runs));
    EXPECT_FALSE(SubmitWorkerRequest(0xFFFFFFFFu, &Count, "no such id", &runs));
    EXPECT_FALSE(SubmitWorkerRequest(1, nullptr, "no callback", &runs));
    EXPECT_TRUE(WaitWorkerIdle(6, true));
    const std::uint32_t ids[3] = {1, 2, 6};
    const WorkerCallback callbacks[3] = {&CountBatch, &CountBatch, &CountBatch};
    g_batchRuns = 0;
    // Stops at id 6, after ids 1 and 2 went in with argument 0.
    EXPECT_FALSE(SubmitWorkerRequests(3, ids, callbacks, nullptr, nullptr));
    void* const arguments[2] = {&runs, &runs};
    // A count of 2 stops short of id 6, so the whole batch is accepted.
    EXPECT_TRUE(SubmitWorkerRequests(2, ids, callbacks, nullptr, arguments));
    EXPECT_FALSE(SubmitWorkerRequests(0, ids, callbacks, nullptr, nullptr));
    plat::SetEvent(gate.open);
    EXPECT_TRUE(WaitAllWorkersIdle(true));
    EXPECT_TRUE(WaitAllWorkersIdle(false));
    EXPECT_EQ(runs.load(), 16);
    EXPECT_EQ(g_batchRuns.load(), 1 + 1 + 10 + 10);

    ShutdownWorkerThreadMgr();
    EXPECT_FALSE(SubmitWorkerRequest(0, &Count, "x", &runs));
    EXPECT_TRUE(WaitWorkerIdle(4, false));
    EXPECT_TRUE(WaitAllWorkersIdle(true));
}

TEST_F(WorkerTest, TheRequestPoolIsSharedByAllQueues) {
    ASSERT_TRUE(CreateWorkerThreadMgr());
    WorkerThreadMgr* manager = GetWorkerThreadMgr();
    Gate gate;
    for (std::uint32_t w = 0; w < WorkerThreadMgr::kWorkers; ++w) ASSERT_TRUE(manager->Post(w, &Gate::Hold, "gate", &gate));
    // Every worker inside its gate first: a worker taking its gate off the queue between
    // two counts below would look like a refused post changing the queue.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (gate.inside.load() < int(WorkerThreadMgr::kWorkers)) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the workers never reached their gates";
        plat::YieldThread();
    }
    std::atomic<int> runs{0};
    int accepted = 0;
    // Queue room alone would allow 6 x 16 = 96 jobs, but the gates leave 90 free requests. Workers
    // 0 to 4 take 80, worker 5 takes 10, and its last six posts are refused with room still in its
    // queue.
    for (std::uint32_t w = 0; w < WorkerThreadMgr::kWorkers; ++w) {
        for (int i = 0; i < 16; ++i) {
            const std::uint32_t before = manager->GetQueuedCount(w);
            if (manager->Post(w, &Count, "job", &runs)) ++accepted;
            else EXPECT_EQ(manager->GetQueuedCount(w), before);
        }
    }
    // 96 requests in all, six of them held by the running gates.
    EXPECT_EQ(accepted, 90);
    plat::SetEvent(gate.open);
    EXPECT_TRUE(WaitAllWorkersIdle(true));
    EXPECT_EQ(runs.load(), 90);
}

// Eight posters to random workers. Every accepted post runs exactly once, and once
// its worker reads idle the post has run: an idle report must never overtake it.
TEST_F(WorkerTest, EveryAcceptedPostRunsExactlyOnce) {
    ASSERT_TRUE(CreateWorkerThreadMgr());
    constexpr int kPosters = 8;
    constexpr int kPosts = 10000;
    // One zeroed counter per post, at poster x 10000 + post: post 5 of poster 2 uses 20005. No two
    // threads write the same element, so the plain bool array needs no lock.
    auto runs = std::make_unique<std::atomic<int>[]>(kPosters * kPosts);
    auto accepted = std::make_unique<bool[]>(kPosters * kPosts);
    std::atomic<int> lateIdle{0};
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, p] {
            std::mt19937 rng(static_cast<unsigned>(p));
            for (int i = 0; i < kPosts; ++i) {
                const int id = p * kPosts + i;
                const std::uint32_t worker = rng() % WorkerThreadMgr::kWorkers;
                accepted[id] = SubmitWorkerRequest(worker, &Count, "job", &runs[id]);
                // Only even posts wait. Odd ones move straight on, which lets requests pile up
                // behind the workers.
                if (accepted[id] && i % 2 == 0) {
                    WaitWorkerIdle(worker, true);
                    // A count of 0 here means idle was reported too early, and 2 means the request
                    // ran twice.
                    if (runs[id].load() != 1) lateIdle.fetch_add(1);
                }
            }
        });
    }
    // Joining first means no post can arrive during the final wait, and the accepted flags are
    // complete before they are read.
    for (std::thread& t : posters) t.join();
    EXPECT_TRUE(WaitAllWorkersIdle(true));
    EXPECT_EQ(lateIdle.load(), 0);
    int acceptedCount = 0;
    for (int id = 0; id < kPosters * kPosts; ++id) {
        acceptedCount += accepted[id];
        ASSERT_EQ(runs[id].load(), accepted[id] ? 1 : 0) << id;
    }
    // Guards against an empty pass: if nearly every post were refused, the checks above would
    // still hold. More than 40000 of the 80000 must get in.
    EXPECT_GT(acceptedCount, kPosters * kPosts / 2);
}

} // namespace
