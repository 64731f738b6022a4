/*
 * Checks the queue that carries time steps from the code pushing them to the code consuming them
 * once a frame. Pushed steps stay pending until a commit releases them, and a consume takes the
 * released ones as the frame's list. The queue has room for four, so a push into a full one merges
 * two old steps; their sum is kept, and no time may be lost. The tests go from fixed sequences to
 * random use and then to two threads.
 */
#include "tests/engine/effect/EffectTestRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace {

using namespace fzgl;
using namespace effecttest;

struct QueueRig {
    QueueRig() {
        fixtures::EffectDataDesc desc;
        desc.containers.push_back(fixtures::MakeEffectContainer(0));
        object = LoadEffectObject(fixtures::WriteEffectData(desc), &heap.heap);
    }
    // Runs before the heap member is destroyed, so the object is released while its heap still
    // exists.
    ~QueueRig() {
        if (object) ReleaseEffectRef(object);
    }
    // The count and the steps describe the latest consume, so they are copied out at once.
    std::vector<float> Consume() {
        object->ConsumeSteps();
        std::vector<float> steps;
        for (std::uint32_t i = 0; i < object->GetStepCount(); ++i) steps.push_back(object->GetStep(i));
        return steps;
    }
    EffectHeap heap;
    CEffectObject* object = nullptr;
};

TEST(EffectStepQueue, AFifthStepMergesTheTwoOldest) {
    QueueRig rig;
    ASSERT_NE(rig.object, nullptr);
    for (float dt : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) rig.object->PushStep(dt);
    // The fifth push finds four steps queued and merges 1 + 2 into 3.
    EXPECT_EQ(rig.Consume(), (std::vector<float>{3, 3, 4, 5}));
    EXPECT_TRUE(rig.object->HasCommittedSteps()) << "the overrun range was committed";
    // A consume takes its steps out of the queue, so a second one finds nothing.
    EXPECT_EQ(rig.Consume(), std::vector<float>{});
}

TEST(EffectStepQueue, CommittedStepsAreNeverMergedWithPendingOnes) {
    QueueRig rig;
    ASSERT_NE(rig.object, nullptr);
    rig.object->PushStep(1);
    rig.object->PushStep(2);
    rig.object->CommitSteps();
    for (float dt : {3.0f, 4.0f, 5.0f}) rig.object->PushStep(dt);
    // 1 and 2 merged with each other only; one committed step is left in front, so
    // the next push merges the two oldest pending ones instead.
    rig.object->PushStep(6);
    // The pushes leave 3 committed, then 7 (3 + 4), 5 and 6 pending, so this consume gets only the
    // 3.
    EXPECT_EQ(rig.Consume(), std::vector<float>{3});
    rig.object->CommitSteps();
    EXPECT_EQ(rig.Consume(), (std::vector<float>{7, 5, 6}));
}

// Random pushes, commits and consumes: at most four steps a frame, no time lost, and a
// consume delivers exactly what was committed before it (or, after an overrun, all).
TEST(EffectStepQueue, KeepsEveryStepsTimeUnderRandomUse) {
    QueueRig rig;
    ASSERT_NE(rig.object, nullptr);
    // The fixed seed repeats the same sequence on every run.
    std::mt19937 random(7);
    double pushed = 0, delivered = 0, committed = 0;
    for (int op = 0; op < 20000; ++op) {
        const std::uint32_t what = random() % 8;
        if (what < 5) {
            // Whole numbers keep the sums exact, so they can be compared with ==.
            const float dt = float(1 + random() % 4);
            rig.object->PushStep(dt);
            pushed += dt;
        } else if (what < 7) {
            rig.object->CommitSteps();
            committed = pushed;
        } else {
            const std::vector<float> steps = rig.Consume();
            ASSERT_LE(steps.size(), 4u);
            for (float s : steps) delivered += s;
            ASSERT_TRUE(delivered == committed || delivered == pushed) << op;
            // After an overrun the consume also took pending steps, so the committed total has to
            // catch up, or the next check would compare with an old value.
            committed = delivered;
        }
    }
    rig.object->CommitSteps();
    for (float s : rig.Consume()) delivered += s;
    EXPECT_EQ(delivered, pushed);
}

TEST(EffectStepQueue, ThreadsShareTheQueueWithoutLosingTime) {
    QueueRig rig;
    ASSERT_NE(rig.object, nullptr);
    constexpr int kPushes = 20000;
    std::atomic<bool> done{false};
    // A plain double is enough: only the render thread adds to it until the join, and this thread
    // only afterwards.
    double delivered = 0;
    std::thread render([&] {
        while (!done.load()) {
            for (float s : rig.Consume()) delivered += s;
        }
    });
    for (int i = 0; i < kPushes; ++i) {
        rig.object->PushStep(1.0f);
        if (i % 3 == 0) rig.object->CommitSteps();
    }
    done = true;
    render.join();
    // Pushes since the last commit are still pending, so they are released and collected before
    // the totals are compared.
    rig.object->CommitSteps();
    for (float s : rig.Consume()) delivered += s;
    EXPECT_EQ(delivered, double(kPushes));
}

} // namespace
