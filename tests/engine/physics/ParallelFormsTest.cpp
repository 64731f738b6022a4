// The serial, OpenMP and task forms of the broad phase, the world update and the job
// queue give the same answers on seeded scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "engine/core/LazyFunctionoid.h"
#include "engine/physics/CollisionBroadPhase.h"
#include "engine/physics/CollisionJobQueue.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace physicstest {
namespace {

using FormsHits = std::set<std::tuple<uint64_t, uint64_t, int>>;
// The registered handler is a plain function with no argument for a destination, so it reaches the
// current result set through this pointer. It must be non-null whenever pairs are delivered.
FormsHits* g_formsHits = nullptr;

// A set forgets delivery order, so forms that report the same hits in a different sequence still
// compare equal. The insert takes no lock, so calls have to come one at a time.
uint64_t FormsHandler(S_CE_BNP_INPUT* input, S_CE_BNP_OUTPUT* output) {
    g_formsHits->insert({input->objectA->GetSlotIndex(), input->objectB->GetSlotIndex(), output->hit});
    return 0;
}

enum FormsKind { kFormSerial, kFormOpenMp, kFormTasks };

class ParallelFormsTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        world = context->CreateWorld(64);
        ASSERT_NE(world, nullptr);
        world->SetThreadCount(4);
        // The fixed seed repeats the scene within a build, but the box sizes are drawn in
        // unspecified argument order and library distributions differ. The tests therefore compare
        // forms with each other, not with stored pairs.
        std::mt19937 random(7031);
        std::uniform_real_distribution<float> spread(-25.0f, 25.0f);
        std::uniform_real_distribution<float> size(0.1f, 1.5f);
        std::normal_distribution<float> cluster(0.0f, 1.2f);
        for (int i = 0; i < 500; ++i) {
            // Every third shape, 167 of the 500, gathers around x = -6, z = 8 to crowd a few
            // places; the rest spread over 50 by 50 units.
            const bool clustered = i % 3 == 0;
            const float x = clustered ? -6 + cluster(random) : spread(random);
            const float z = clustered ? 8 + cluster(random) : spread(random);
            CCollisionShape* s =
                i % 2 == 0 ? CCollisionShape::CreateSphere(context, S_SPHERE{Vector4{x, 0, z, 0}, size(random)})
                           : CCollisionShape::CreateBox(context, AxisBox(x, cluster(random) * 0.2f, z, size(random),
                                                                           size(random), size(random)));
            Keep(s);
        }
        Keep(CCollisionShape::CreateBox(context, AxisBox(-30, 0, 0, 0, 2, 30)));  // flat, on the edge
        Keep(CCollisionShape::CreateBox(context, AxisBox(-29, 0, 0, 1.5f, 1, 1)));
        // Comparisons with NaN are false, so this box can overlap nothing, yet adding it must
        // still succeed.
        Keep(CCollisionShape::CreateBox(context, AxisBox(std::numeric_limits<float>::quiet_NaN(), 0, 0, 1, 1, 1)));
    }
    void TearDown() override {
        ReleaseRefLocked(world);
        ContextTest::TearDown();
    }
    // Drops the creation reference once the world has the shape. A null shape ends only this
    // helper, not SetUp, because ASSERT returns from the enclosing function.
    void Keep(CCollisionShape* shape) {
        ASSERT_NE(shape, nullptr);
        EXPECT_TRUE(world->AddObject(shape));
        ReleaseRefLocked(shape);
    }
    // Moves roughly a third of the random shapes in x and z and leaves the three special boxes,
    // added last, where they are. The caller's generator advances, so each step differs.
    void Shake(std::mt19937& random) {
        std::normal_distribution<float> step(0.0f, 0.4f);
        for (uint64_t i = 0; i < 500; ++i) {
            if (random() % 3 != 0) continue;
            CCollisionShape* s = world->GetObject(i);
            const Vector4 c = s->GetCentre();
            s->SetCentre(Vector4{c.x + step(random), c.y, c.z + step(random), 0});
        }
    }
    // Each cell's pair words, sorted: the forms may order a cell's list differently.
    std::vector<std::vector<uint32_t>> Cells(FormsKind form) {
        CCollisionBroadPhase* bp = world->GetBroadPhase();
        // Both parallel forms set this flag; the pool passed to Update is what separates tasks
        // from OpenMP.
        bp->SetParallel(form != kFormSerial);
        EXPECT_TRUE(bp->Update(form == kFormTasks ? &pool : nullptr));
        std::vector<std::vector<uint32_t>> cells(kBroadPhaseCellCount);
        for (uint32_t c = 0; c < kBroadPhaseCellCount; ++c) {
            const S_BP_PAIR_LIST& list = bp->GetCellPairs(c);
            cells[c].assign(list.items, list.items + list.count);
            std::sort(cells[c].begin(), cells[c].end());
        }
        return cells;
    }
    CCollisionWorld* world = nullptr;
    PoolTaskQueue pool;
};

TEST_F(ParallelFormsTest, BroadPhaseFormsFindTheSamePairs) {
    std::mt19937 random(12);
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        const auto serial = Cells(kFormSerial);
        EXPECT_EQ(Cells(kFormOpenMp), serial);
        EXPECT_EQ(Cells(kFormTasks), serial);
        uint64_t pairs = 0;
        for (const auto& c : serial) pairs += c.size();
        EXPECT_GT(pairs, step == 0 ? 300u : 20u);
        // The reset waits until all three forms have seen the same dirty shapes, and comes before
        // Shake so the next step keeps the new moves. That is why later steps expect only 20 pairs
        // instead of 300.
        world->GetBroadPhase()->ResetDirty(true);
        Shake(random);
    }
    // The count builds up over four steps, and only the task form receives the pool: at least 4 *
    // 46 - 12 = 172 announcements.
    EXPECT_GE(pool.announced, 4u * (12 + 2 + 32) - 12);
}

TEST_F(ParallelFormsTest, WorldUpdateFormsDeliverTheSameHits) {
    gp::LazyConcreteFunctionoid<S_CE_BNP_INPUT*, S_CE_BNP_OUTPUT*> handler{&FormsHandler};
    ASSERT_TRUE(world->RegisterCallback(0, 1, kCallbackEither, &handler));
    FormsHits hits[3];
    const FormsKind forms[3] = {kFormSerial, kFormOpenMp, kFormTasks};
    for (int f = 0; f < 3; ++f) {
        const bool parallel = forms[f] != kFormSerial;
        // Each form starts with everything dirty; otherwise the later ones would work from what
        // the previous update left.
        world->SetAllObjectsDirty(0);
        world->SetAllObjectsDirty(1);
        g_formsHits = &hits[f];
        EXPECT_TRUE(world->Update(parallel, parallel, parallel, true, forms[f] == kFormTasks ? &pool : nullptr));
        EXPECT_TRUE(world->IsQueueIdle(0));
        EXPECT_TRUE(world->ProcessPairs());
        g_formsHits = nullptr;
    }
    // Without this floor, three empty sets would pass the comparisons below.
    EXPECT_GT(hits[0].size(), 200u);
    EXPECT_EQ(hits[1], hits[0]);
    EXPECT_EQ(hits[2], hits[0]);
}

TEST_F(ParallelFormsTest, DiagnosticBroadPhaseCountsEveryOverlapAndLeavesTheWorldAlone) {
    ASSERT_TRUE(world->UpdateBroadPhase(false, nullptr));
    world->GetBroadPhase()->ResetDirty(true);
    world->GetObject(3)->SetCentre(Vector4{100, 0, 100, 0});  // one listed shape
    const uint64_t listed = world->GetBroadPhase()->GetDirtyCount();
    // Every pair of strictly overlapping usable boxes, flat extents widened as the grid does.
    uint64_t expected = 0;
    std::vector<S_AABB> boxes(world->GetObjectCount());
    for (uint64_t i = 0; i < boxes.size(); ++i) {
        world->GetObject(i)->GetAabb(&boxes[i]);
        // Matters when another box ends exactly at the flat one's plane: with a maximum x of -30,
        // the strict test -30 < -30 fails, but -30.0012 < -30 holds.
        if (boxes[i].maximum.x == boxes[i].minimum.x) boxes[i].minimum.x -= 0.0011920929f;
    }
    for (uint64_t i = 0; i < boxes.size(); ++i) {
        for (uint64_t j = i + 1; j < boxes.size(); ++j) {
            const S_AABB& p = boxes[i];
            const S_AABB& q = boxes[j];
            // Strict comparisons leave out boxes that merely touch, and j > i counts each pair
            // once.
            if (q.minimum.x < p.maximum.x && p.minimum.x < q.maximum.x && q.minimum.y < p.maximum.y &&
                p.minimum.y < q.maximum.y && q.minimum.z < p.maximum.z && p.minimum.z < q.maximum.z) {
                ++expected;
            }
        }
    }
    EXPECT_EQ(world->RunDiagnosticBroadPhase(false, 0), expected);
    EXPECT_EQ(world->RunDiagnosticBroadPhase(true, 0), expected);
    EXPECT_EQ(world->GetBroadPhase()->GetDirtyCount(), listed);
    // An unchanged count could hide one shape swapped for another, so a moved and an unmoved shape
    // are checked by flag too.
    EXPECT_EQ(world->GetObject(3)->IsDirty(), 1);
    EXPECT_EQ(world->GetObject(4)->IsDirty(), 0);
}

struct FormsJob {
    uint32_t runs;
};

void FormsCountJob(void* record) { ++static_cast<FormsJob*>(record)->runs; }

TEST_F(ParallelFormsTest, JobQueueRunsEachNewJobOnceOnOpenMpThreads) {
    CCollisionJobQueue queue;
    queue.Setup(context, sizeof(FormsJob));
    const FormsJob zero{0};
    // Every push passes the same zero record, so the check for one run per record holds only if
    // the queue gives each job its own copy.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(queue.Push({&zero, &FormsCountJob, 0, 0, 16, 16}));
    queue.RunParallel(4);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(queue.Push({&zero, &FormsCountJob, 0, 0, 16, 16}));
    EXPECT_FALSE(queue.IsIdle());
    queue.RunParallel(4);  // only the 30 new ones
    EXPECT_TRUE(queue.IsIdle());
    // Goes back to the start so Pop can walk the records that have already run, 100 + 30 in all. A
    // skipped job would show 0 runs, and one from the first batch run again would show 2.
    queue.Rewind();
    int records = 0;
    while (auto* r = static_cast<FormsJob*>(queue.Pop())) {
        EXPECT_EQ(r->runs, 1u);
        ++records;
    }
    EXPECT_EQ(records, 130);
    queue.Clear();
}

}  // namespace
}  // namespace physicstest
