// The stage job queue: slots, ids, delays by the frame step, and jobs stepped on the real
// "BackRead" thread with latched steps (run in the thread-checker set).
#include "game/main/BackReadScheduler.h"
#include "game/stage/StageJobQueue.h"
#include "source/system/FrameStep.h"
#include "tests/game/main/ArchiveFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Q = CStageJobQueue;

// Step and Done receive nothing but integers, so they reach the test through this one shared
// record. The mutex guards both the event log and the gate flag, because steps append on the
// worker thread while the test reads.
struct Record {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> events;
    bool open = true;
};
Record& R() {
    static Record r;
    return r;
}

void Note(const std::string& event) {
    std::lock_guard<std::mutex> lock(R().m);
    R().events.push_back(event);
}
// Blocks while the gate is closed, which lets a test hold a step in its running state for as long
// as it needs. The inner scope must end before Note, which locks the same non-recursive mutex and
// would otherwise deadlock.
void Step(std::uint32_t parameter, std::uint32_t index) {
    {
        std::unique_lock<std::mutex> lock(R().m);
        R().cv.wait(lock, [] { return R().open; });
    }
    Note("step " + std::to_string(parameter) + ":" + std::to_string(index));
}
void Done(std::uint32_t key, std::uint32_t parameter) { Note("done " + std::to_string(key) + ":" + std::to_string(parameter)); }

class StageJobQueueTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        SetFrameStep(1);
        {
            // The record is a static that outlives each test, so events or a closed gate from an
            // earlier test would leak into this one.
            std::lock_guard<std::mutex> lock(R().m);
            R().events.clear();
            R().open = true;
        }
        Q::Create();
    }
    void TearDown() override {
        // The gate opens first: a step still waiting on it would never return, and the wait for
        // the scheduler below would hang.
        SetGate(true);
        Q::Destroy();
        CBackReadScheduler::CancelAllAndWait();
        CBackReadScheduler::Terminate();
        SetFrameStep(1);
        ArchiveFixture::TearDown();
    }
    static void SetGate(bool open) {
        {
            std::lock_guard<std::mutex> lock(R().m);
            R().open = open;
        }
        R().cv.notify_all();
    }
    static std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(R().m);
        return R().events;
    }
    // Pumps the scheduler (and the queue) until `count` events were noted.
    static bool PumpUntil(std::size_t count) {
        // The round limit turns a job that never finishes into a false result instead of an
        // endless loop.
        for (int i = 0; i < 20000; ++i) {
            if (Events().size() >= count) return true;
            Q::Update();
            CBackReadScheduler::Update();
            CBackReadScheduler::WaitFinished(true);
        }
        return false;
    }
};

TEST_F(StageJobQueueTest, SixteenSlotsAndIdsThatWrapBefore65535) {
    std::uint32_t ids[16];
    // The delay of 100 and the absence of any Update keep all sixteen jobs waiting, so each one
    // holds its slot and can still be cancelled.
    for (std::uint32_t i = 0; i < 16; ++i) ids[i] = Q::Add(i, &Step, nullptr, 0, 1, 100);
    EXPECT_EQ(ids[0], 0u);
    EXPECT_EQ(ids[15], 15u);
    EXPECT_EQ(Q::Add(16, &Step, nullptr, 0, 1, 0), Q::kNoId) << "the 17th";
    EXPECT_EQ(Q::GetActiveCount(), 16u);
    // Cancelling an id nobody holds, or 0x10000, changes nothing.
    EXPECT_FALSE(Q::Cancel(Q::kNoId));
    EXPECT_FALSE(Q::Cancel(40));
    EXPECT_EQ(Q::GetActiveCount(), 16u);
    for (std::uint32_t id : ids) EXPECT_TRUE(Q::Cancel(id));
    EXPECT_EQ(Q::GetActiveCount(), 0u);
    // Ids 16 .. 65534, then 0 again: 65535 is never given.
    std::uint32_t last = 0;
    // Each job is cancelled at once, so one slot serves the whole run while the id counter moves
    // on. The last pass has n = 65534, and the next Add wraps to 0, which was freed above.
    for (std::uint32_t n = 16; n < 65535; ++n) {
        last = Q::Add(0, &Step, nullptr, 0, 1, 100);
        ASSERT_TRUE(Q::Cancel(last));
    }
    EXPECT_EQ(last, 65534u);
    EXPECT_EQ(Q::Add(0, &Step, nullptr, 0, 1, 100), 0u);
    EXPECT_FALSE(Q::IsQueued(65535));
    EXPECT_TRUE(Q::IsQueued(0));
}

TEST_F(StageJobQueueTest, DelaysCountDownByTheFrameStep) {
    struct Case {
        std::uint32_t frameStep, startsOnUpdate;
    };
    // A delay of 3 runs out on update 3 at step 1 (2, 1, 0), on update 2 at step 2 (1, then past
    // zero) and on update 1 at step 3. The job starts on the same update in which its delay runs
    // out.
    for (const Case c : {Case{1, 3}, Case{2, 2}, Case{3, 1}}) {
        SCOPED_TRACE(c.frameStep);
        // Drops the job the previous case left running, so the new one can start.
        Q::Reset();
        SetFrameStep(c.frameStep);
        const std::uint32_t id = Q::Add(7, &Step, nullptr, 0, 1, 3);
        std::uint32_t started = 0;
        for (std::uint32_t update = 1; update <= 4 && started == 0; ++update) {
            Q::Update();
            if (Q::GetRunningId() == id) started = update;
        }
        EXPECT_EQ(started, c.startsOnUpdate);
    }
}

TEST_F(StageJobQueueTest, StepsRunOnTheBackReadThreadInOrderAndCompleteOnce) {
    ASSERT_TRUE(CBackReadScheduler::Initialize());
    const std::uint32_t a = Q::Add(10, &Step, &Done, 1, 4, 0);
    const std::uint32_t b = Q::Add(20, &Step, &Done, 2, 1, 0);
    // Seven events: four steps and a completion for the first job, one step and a completion for
    // the second. Steps log parameter:index, completions key:parameter.
    ASSERT_TRUE(PumpUntil(7));
    const std::vector<std::string> expected = {"step 1:0", "step 1:1", "step 1:2", "step 1:3",
                                               "done 10:1", "step 2:0", "done 20:2"};
    EXPECT_EQ(Events(), expected) << "the first-added first, each to its completion";
    EXPECT_FALSE(Q::IsQueued(a));
    EXPECT_FALSE(Q::IsQueued(b));
    EXPECT_EQ(Q::GetActiveCount(), 0u);
    EXPECT_EQ(Q::GetRunningId(), Q::kNoId);
}

TEST_F(StageJobQueueTest, OnlyAnEndlessJobWhoseStepIsQueuedCanBeCancelledWhileRunning) {
    ASSERT_TRUE(CBackReadScheduler::Initialize());
    SetGate(false);
    const std::uint32_t counted = Q::Add(1, &Step, &Done, 5, 4, 0);
    // The scheduler is not updated here, so the step has not begun; the cancel is refused because
    // the job has a step count.
    Q::Update();
    EXPECT_EQ(Q::GetRunningId(), counted);
    EXPECT_FALSE(Q::Cancel(counted)) << "a running job with a step count";
    SetGate(true);
    // Four steps and the completion must all be logged before the gate closes again, or the
    // counted job would still occupy the queue when the endless one is added.
    ASSERT_TRUE(PumpUntil(5));
    // An endless job: cancelled while its step waits in the scheduler's queue, never
    // while the step runs.
    SetGate(false);
    // A step count of 0 makes the job endless.
    const std::uint32_t endless = Q::Add(2, &Step, &Done, 6, 0, 0);
    Q::Update();
    ASSERT_EQ(Q::GetRunningId(), endless);
    CBackReadScheduler::Update(); // the step starts and waits on the gate
    EXPECT_FALSE(Q::Cancel(endless)) << "its step is running";
    SetGate(true);
    CBackReadScheduler::WaitFinished(true);
    CBackReadScheduler::Update(); // finished: queued again for the next step
    EXPECT_TRUE(Q::Cancel(endless));
    EXPECT_EQ(Q::GetRunningId(), Q::kNoId);
    EXPECT_EQ(Q::GetActiveCount(), 0u);
    // Further rounds give a leftover step or completion the chance to show up before the log is
    // checked.
    for (int i = 0; i < 5; ++i) {
        CBackReadScheduler::Update();
        CBackReadScheduler::WaitFinished(true);
    }
    for (const std::string& e : Events()) EXPECT_NE(e, "done 2:6") << "a cancelled job never completes";
}

} // namespace
