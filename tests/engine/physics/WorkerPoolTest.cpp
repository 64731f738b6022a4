/*
 * Runs a job pool through Init, Post, KickAll, WaitAll and Destroy, and checks how often, on which
 * thread and in what order jobs run. A job is a function with a void pointer, so the counters and
 * logs it writes live in the test and must outlast WaitAll. Each test gives the pool one refusing
 * allocator for both constructor arguments; it counts live blocks and can be told to fail after a
 * number of allocations. Batch totals are compared after WaitAll, since before it a worker may
 * still be running.
 */
#include "engine/physics/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <vector>

#include "platform/Thread.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace {

using fzgl::CPhysWorkerPool;
using fzgl::S_PHYS_WORKER_POOL_DESC;

// The vector has no lock, so PoolRecordOrder fits only pools where one thread runs jobs; the two
// atomics may be written from several threads.
struct PoolOrderLog {
    std::vector<int> order;
    std::atomic<uint32_t> lastThread{0};
    std::atomic<int> runs{0};
};

struct PoolOrderJob {
    PoolOrderLog* log;
    int index;
};

void PoolRecordOrder(void* argument) {
    auto* job = static_cast<PoolOrderJob*>(argument);
    job->log->order.push_back(job->index);
    job->log->lastThread.store(plat::GetCurrentThreadId());
    job->log->runs.fetch_add(1);
}

void PoolCount(void* argument) { static_cast<std::atomic<int>*>(argument)->fetch_add(1); }

TEST(WorkerPoolTest, OneWorkerRunsABatchInPostingOrderAndGrowsTheRing) {
    physicstest::RefusingAllocator heap;
    CPhysWorkerPool pool(&heap, &heap);
    ASSERT_TRUE(pool.Init(S_PHYS_WORKER_POOL_DESC{0, -2, 1}));
    EXPECT_EQ(pool.GetRingCapacity(), 256u);
    PoolOrderLog log;
    // Sized up front because the pool is given pointers into this vector; growing it during the
    // loop would leave earlier jobs dangling.
    std::vector<PoolOrderJob> jobs(300);
    for (int i = 0; i < 300; ++i) {
        jobs[size_t(i)] = PoolOrderJob{&log, i};
        pool.Post(&PoolRecordOrder, &jobs[size_t(i)]);
    }
    // 256 jobs fill the first ring, so the 257th post doubles it, and the jobs already queued must
    // keep their order through the move.
    EXPECT_EQ(pool.GetRingCapacity(), 512u);
    EXPECT_EQ(log.runs.load(), 0) << "nothing runs before the kick";
    pool.KickAll();
    pool.WaitAll();
    ASSERT_EQ(log.order.size(), 300u);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(log.order[size_t(i)], i);
    EXPECT_NE(log.lastThread.load(), plat::GetCurrentThreadId());
    // An empty batch returns once the worker has looked.
    pool.KickAll();
    pool.WaitAll();
    // Destroyed by hand because the pool's own destructor would run only after the block count
    // below has been read.
    pool.Destroy();
    EXPECT_EQ(heap.CountUsedBlocks(), 0u);
}

TEST(WorkerPoolTest, WithoutActiveWorkersTheCallerRunsTheBatch) {
    physicstest::RefusingAllocator heap;
    // A negative count must act like zero: no worker is created, and the calling thread runs all
    // five jobs by the time WaitAll returns.
    for (int32_t count : {0, -3}) {
        CPhysWorkerPool pool(&heap, &heap);
        ASSERT_TRUE(pool.Init(S_PHYS_WORKER_POOL_DESC{0, 0, count}));
        EXPECT_EQ(pool.GetWorkerCount(), 0);
        std::atomic<int> runs{0};
        for (int i = 0; i < 5; ++i) pool.Post(&PoolCount, &runs);
        pool.KickAll();
        pool.WaitAll();
        EXPECT_EQ(runs.load(), 5);
    }
    EXPECT_EQ(heap.CountUsedBlocks(), 0u);
}

TEST(WorkerPoolTest, ThreadCountParksAndWakesWorkers) {
    physicstest::RefusingAllocator heap;
    CPhysWorkerPool pool(&heap, &heap);
    ASSERT_TRUE(pool.Init(S_PHYS_WORKER_POOL_DESC{0, 0, 2}));
    // The wish is stored as given, but the active count stops at the workers Init made: 5 asked, 2
    // active.
    pool.SetThreadCount(5);
    EXPECT_EQ(pool.GetThreadCount(), 5);
    EXPECT_EQ(pool.GetActiveCount(), 2);

    pool.SetThreadCount(0);
    EXPECT_EQ(pool.GetThreadCount(), 0);
    PoolOrderLog log;
    PoolOrderJob job{&log, 7};
    pool.Post(&PoolRecordOrder, &job);
    pool.KickAll();
    pool.WaitAll();
    EXPECT_EQ(log.runs.load(), 1);
    EXPECT_EQ(log.lastThread.load(), plat::GetCurrentThreadId());

    pool.SetThreadCount(1);
    pool.Post(&PoolRecordOrder, &job);
    pool.KickAll();
    pool.WaitAll();
    EXPECT_EQ(log.runs.load(), 2);
    EXPECT_NE(log.lastThread.load(), plat::GetCurrentThreadId());
    // Parked workers still stop.
    pool.SetThreadCount(0);
    pool.Destroy();
    EXPECT_EQ(heap.CountUsedBlocks(), 0u);
}

TEST(WorkerPoolTest, RefusedCountsAndAllocationsLeaveNothing) {
    physicstest::RefusingAllocator heap;
    {
        // The inner scope ends this pool before the allocator is armed for the loop below.
        CPhysWorkerPool pool(&heap, &heap);
        EXPECT_FALSE(pool.Init(S_PHYS_WORKER_POOL_DESC{0, 0, 65}));
    }
    // Lets 0, 1, 2 and then 3 allocations through, so Init is stopped at a different step each
    // time and has to give back what it already took.
    for (int64_t allowed = 0; allowed < 4; ++allowed) {
        heap.RefuseAfter(allowed);
        CPhysWorkerPool pool(&heap, &heap);
        EXPECT_FALSE(pool.Init(S_PHYS_WORKER_POOL_DESC{0, 0, 2})) << allowed;
        EXPECT_EQ(pool.GetWorkerCount(), 0);
    }
    heap.RefuseAfter(-1);
    EXPECT_EQ(heap.CountUsedBlocks(), 0u);
}

TEST(WorkerPoolTest, AJobThatFindsNoRoomRunsOnThePoster) {
    physicstest::RefusingAllocator heap;
    CPhysWorkerPool pool(&heap, &heap);
    ASSERT_TRUE(pool.Init(S_PHYS_WORKER_POOL_DESC{0, 0, 1}));
    std::atomic<int> runs{0};
    // Exactly fills the ring without a kick, so the next post has to grow it and meets the refusal
    // set below.
    for (int i = 0; i < 256; ++i) pool.Post(&PoolCount, &runs);
    heap.RefuseAfter(0);
    pool.Post(&PoolCount, &runs);
    // The job ran inside Post itself, before any kick; the other 256 are still queued, which makes
    // 257 at the end.
    EXPECT_EQ(runs.load(), 1);
    heap.RefuseAfter(-1);
    pool.KickAll();
    pool.WaitAll();
    EXPECT_EQ(runs.load(), 257);
}

TEST(WorkerPoolTest, ManyKicksOnSeveralWorkersRunEveryJob) {
    physicstest::RefusingAllocator heap;
    CPhysWorkerPool pool(&heap, &heap);
    ASSERT_TRUE(pool.Init(S_PHYS_WORKER_POOL_DESC{0, 0, 4}));
    std::atomic<int> runs{0};
    for (int round = 0; round < 10000; ++round) {
        for (int i = 0; i < 3; ++i) pool.Post(&PoolCount, &runs);
        pool.KickAll();
        pool.WaitAll();
        // Checked every round, so a lost job or a wait that returns too early is caught in the
        // round where it happens.
        ASSERT_EQ(runs.load(), 3 * (round + 1));
    }
}

// A worker polls for a while after each batch and then sleeps on its event: kicks that
// come at once and kicks that come after it has gone to sleep both run every job, and
// each wait returns only once its own batch has run (never on an earlier batch's done).
TEST(WorkerPoolTest, KicksAtOnceAndLongAfterTheLastBatchRunEveryJob) {
    physicstest::RefusingAllocator heap;
    CPhysWorkerPool pool(&heap, &heap);
    ASSERT_TRUE(pool.Init(S_PHYS_WORKER_POOL_DESC{0, 0, 1}));
    std::atomic<int> runs{0};
    for (int round = 0; round < 200; ++round) {
        // Rounds 3, 7, 11 and so on pause first, so 50 of the 200 kicks come after a gap.
        if (round % 4 == 3) plat::SleepMs(5);
        pool.Post(&PoolCount, &runs);
        pool.Post(&PoolCount, &runs);
        pool.KickAll();
        pool.WaitAll();
        ASSERT_EQ(runs.load(), 2 * (round + 1)) << round;
    }
}

// Here lastThread is an input: the test stores its own thread id before posting, and the job
// counts itself only when it runs on that thread.
void PoolCountHere(void* argument) {
    auto* log = static_cast<PoolOrderLog*>(argument);
    if (log->lastThread.load() == plat::GetCurrentThreadId()) log->runs.fetch_add(1);
}

// With several workers the waiter takes jobs too: a batch of one job wakes nobody and
// runs on the waiter, and in a batch of many the waiter runs its share while every job
// still runs once.
TEST(WorkerPoolTest, OnSeveralWorkersTheWaiterTakesJobsAndALoneJobWakesNobody) {
    physicstest::RefusingAllocator heap;
    CPhysWorkerPool pool(&heap, &heap);
    ASSERT_TRUE(pool.Init(S_PHYS_WORKER_POOL_DESC{0, 0, 4}));
    PoolOrderLog here;
    here.lastThread.store(plat::GetCurrentThreadId());
    for (int round = 0; round < 20; ++round) {
        pool.Post(&PoolCountHere, &here);
        pool.KickAll();
        pool.WaitAll();
    }
    EXPECT_EQ(here.runs.load(), 20) << "every lone job ran on the waiter";

    PoolOrderLog many;
    many.lastThread.store(plat::GetCurrentThreadId());
    std::atomic<int> runs{0};
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 64; ++i) pool.Post(&PoolCount, &runs);
        // Each batch holds 65 jobs, of which only this last one can tell that the waiter ran it;
        // scheduling decides, so one hit in 200 batches is enough.
        pool.Post(&PoolCountHere, &many);
        pool.KickAll();
        pool.WaitAll();
        ASSERT_EQ(runs.load(), 64 * (round + 1));
    }
    // Over the batches the waiter took some of the jobs itself.
    EXPECT_GT(many.runs.load(), 0) << "the waiter ran none of the batches' jobs";
}

}  // namespace
