// The job queue's serial and task forms, and pushes from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/System.h"
#include "engine/physics/CollisionJobQueue.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace physicstest {
namespace {

struct JobRecord {
    uint64_t value;
    uint64_t runs;
};

// Nothing resets this between tests, so only a difference of two readings means anything;
// SizingQueue takes one around each task.
std::atomic<uint64_t> g_jobRuns{0};

// Doubling is not repeatable, so a second run shows: 3 becomes 6, then 12. Record 0 stays 0
// however often it runs, which is why runs is counted as well. The record's fields are plain
// integers, so two threads must not run the same record at once.
void DoubleJob(void* record) {
    g_jobRuns.fetch_add(1, std::memory_order_relaxed);
    auto* r = static_cast<JobRecord*>(record);
    r->value *= 2;
    ++r->runs;
}

// Runs the pushed tasks on the calling thread and remembers their sizes.
class RecordingTaskQueue final : public IStandardTaskQueue {
public:
    void Begin(uint64_t count, uint64_t, uint64_t) override { announced = count; }
    // Only the pointer is kept, so a task has to stay alive until Wait has executed it.
    void Push(IStandardTask* task) override { pushed.push_back(task); }
    void Wait() override {
        for (IStandardTask* t : pushed) t->Execute();
        pushed.clear();
    }
    uint64_t announced = 0;
    std::vector<IStandardTask*> pushed;
};

// One thread per pushed task, all joined in Wait.
class ThreadTaskQueue final : public IStandardTaskQueue {
public:
    void Push(IStandardTask* task) override {
        // The thread may start before later tasks are pushed. It captures the pointer, not the
        // task, which must therefore outlive the join in Wait.
        threads.emplace_back([task] { task->Execute(); });
    }
    void Wait() override {
        for (auto& t : threads) t.join();
        // Destroying a std::thread that is still joinable ends the program, so the join has to
        // come before this.
        threads.clear();
    }
    std::vector<std::thread> threads;
};

class JobQueueTest : public ContextTest {
protected:
    void Fill(CCollisionJobQueue* queue, uint64_t n) {
        queue->Setup(context, sizeof(JobRecord));
        for (uint64_t i = 0; i < n; ++i) {
            // This local is gone after its iteration, so the queue has to hold its own copy for
            // the job to work on.
            const JobRecord r{i, 0};
            ASSERT_TRUE(queue->Push({&r, &DoubleJob, 0, 0, 4, 0}));  // a zero step still grows
        }
    }
    void ExpectEachRanOnce(CCollisionJobQueue* queue, uint64_t n) {
        EXPECT_TRUE(queue->IsIdle());
        // Moves popping back to the first record; records then come out in push order, so record i
        // must hold 2 x i.
        queue->Rewind();
        for (uint64_t i = 0; i < n; ++i) {
            auto* r = static_cast<JobRecord*>(queue->Pop());
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->value, 2 * i);
            EXPECT_EQ(r->runs, 1u);
        }
        EXPECT_EQ(queue->Pop(), nullptr);
    }
};

TEST(JobQueueGrowth, FirstGrowthTakesTheLargerOfMinimumAndStepLaterOnesAddSteps) {
    struct Case {
        uint64_t current, needed, minimum, step, expected;
    };
    const Case cases[] = {
        {0, 1, 4, 0, 4},    // a zero step counts as one record
        {4, 5, 4, 0, 5},
        {0, 1, 2, 8, 8},    // the step when it is the larger
        {8, 9, 4, 8, 16},
        {0, 10, 4, 3, 10},  // 4, 7, 10
        {4, 5, 4, 2, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCollisionJobQueue::GrowCapacity(c.current, c.needed, c.minimum, c.step), c.expected)
            << c.current << " " << c.needed << " " << c.minimum << " " << c.step;
}

TEST_F(JobQueueTest, TwentyFiveJobsMakeTwelveTasksThreeOfThemEmpty) {
    CCollisionJobQueue queue;
    Fill(&queue, 25);
    EXPECT_FALSE(queue.IsIdle());
    // Jobs of each task, in push order.
    class SizingQueue final : public IStandardTaskQueue {
    public:
        void Begin(uint64_t count, uint64_t, uint64_t) override { announced = count; }
        void Push(IStandardTask* task) override {
            const uint64_t before = g_jobRuns.load();
            // Running the task inside Push, on this thread, makes the counter's rise exactly the
            // number of jobs in that task.
            task->Execute();
            sizes.push_back(g_jobRuns.load() - before);
        }
        uint64_t announced = 0;
        std::vector<uint64_t> sizes;
    } tasks;
    queue.RunOnTaskManager(&tasks);
    EXPECT_EQ(tasks.announced, 12u);
    // 25 jobs over 12 tasks round up to 3 each: eight full tasks take 24, the ninth takes the last
    // one and three get none.
    EXPECT_EQ(tasks.sizes, (std::vector<uint64_t>{3, 3, 3, 3, 3, 3, 3, 3, 1, 0, 0, 0}));
    ExpectEachRanOnce(&queue, 25);
    queue.Clear();
    CCollisionJobQueue five;
    Fill(&five, 5);
    RecordingTaskQueue small;
    // The tasks run only in this queue's Wait, so RunOnTaskManager must have called it before the
    // records are checked.
    five.RunOnTaskManager(&small);
    EXPECT_EQ(small.announced, 5u);
    ExpectEachRanOnce(&five, 5);
    five.Clear();
}

TEST_F(JobQueueTest, SerialRunsOnlyWhatIsNewAndAnEmptyQueueRunsNothing) {
    CCollisionJobQueue queue;
    queue.Setup(context, sizeof(JobRecord));
    queue.RunSerial();
    EXPECT_EQ(queue.GetDone(), 0u);
    EXPECT_EQ(queue.Pop(), nullptr);
    Fill(&queue, 3);
    queue.RunSerial();
    ExpectEachRanOnce(&queue, 3);
    queue.Clear();
}

TEST_F(JobQueueTest, ThreadedTasksAndConcurrentPushes) {
    CCollisionJobQueue queue;
    queue.Setup(context, sizeof(JobRecord));
    std::vector<std::thread> pushers;
    for (int t = 0; t < 4; ++t) {
        pushers.emplace_back([&queue, t] {
            for (uint64_t i = 0; i < 50; ++i) {
                // Each thread has its own range, 0 to 49, 1000 to 1049 and so on, so no two
                // records share a value.
                const JobRecord r{uint64_t(t) * 1000 + i, 0};
                queue.Push({&r, &DoubleJob, 0, 0, 8, 8});
            }
        });
    }
    for (auto& p : pushers) p.join();
    EXPECT_EQ(queue.GetCount(), 200u);
    ThreadTaskQueue tasks;
    queue.RunOnTaskManager(&tasks);
    queue.Rewind();
    uint64_t sum = 0;
    // The four threads interleave freely, so the pop order is unknown and only the sum, 609800,
    // can be checked.
    while (auto* r = static_cast<JobRecord*>(queue.Pop())) {
        EXPECT_EQ(r->runs, 1u);
        sum += r->value;
    }
    // 2 x (sum over t of 50 x 1000 t + 0..49) = 2 x (300000 + 4 x 1225)
    EXPECT_EQ(sum, 2u * (300000u + 4u * 1225u));
    queue.Clear();
}

}  // namespace
}  // namespace physicstest
