// The parallel path: the awake graph cut into coloured blocks and solved by the
// worker pool, colour after colour.
#include <cstring>
#include <set>
#include <vector>

#include "engine/physics/SolverBlocks.h"
#include "engine/physics/WorkerPool.h"
#include "tests/engine/physics/SolverSceneSupport.h"

namespace physicstest {
namespace {

class ParallelSolverTest : public SolverSceneTest {
protected:
    CPhysScene* MakeSceneWithWorkers(int32_t workers) {
        const S_PHYS_THREAD_DESC threads{0, -2, workers};
        return CPhysScene::Create(&sceneHeap, &sceneHeap, &sceneHeap, world, 128, 8, 2, &threads);
    }
    // Piles of unit boxes on a wide slab, a little apart so that no pile touches another.
    std::vector<CPhysEntity*> AddPiles(int piles, int height) {
        std::vector<CPhysEntity*> boxes;
        AddBox(1, Vector4{0, -0.5f, 0, 1}, 40, 0.5f, 40);
        for (int p = 0; p < piles; ++p)
            for (int h = 0; h < height; ++h)
                boxes.push_back(AddBox(kPhysBodyDynamic, Vector4{float(p % 6) * 1.5f - 4, 0.49f + float(h) * 0.99f,
                                                                 float(p / 6) * 1.5f - 4, 1},
                                       0.5f, 0.5f, 0.5f));
        return boxes;
    }
};

// Both partitions: the serial colouring and the blocks grown by the workers.
class ParallelPartitionTest : public ParallelSolverTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ParallelPartitionTest, EveryOpenLinkIsPlacedOnceAndColoursShareNoBody) {
    scene = MakeSceneWithWorkers(4);
    ASSERT_NE(scene, nullptr);
    const std::vector<CPhysEntity*> boxes = AddPiles(12, 4);
    for (CPhysEntity* b : boxes) ASSERT_NE(b, nullptr);
    UpdatePairs();
    CPhysParallelSolver* solver = GetBlockSolver(scene);
    ASSERT_NE(solver, nullptr);
    ASSERT_TRUE(solver->BuildBlocks(GetParam()));
    // Twelve piles of four: 48 links of four contacts (12 rows each).
    CPhysRefList& edges = scene->GetContactGraph()->GetEdgeList();
    ASSERT_EQ(edges.Count(), 48u);
    std::set<const S_PHYS_GRAPH_EDGE*> placed;
    std::vector<std::set<const CPhysEntity*>> moved(solver->GetColourCount());
    int32_t lastColour = 0;
    ASSERT_GT(solver->GetBlocks().Count(), 1u);
    for (uint64_t b = 0; b < solver->GetBlocks().Count(); ++b) {
        const CPhysLcpBlock* block = solver->GetBlocks()[b];
        EXPECT_GE(block->m_colour, lastColour);  // blocks come in colour order
        lastColour = block->m_colour;
        EXPECT_LE(block->m_rowCount, GetParam() ? kPhysBlockHardRows : kPhysBlockSoftRows + 12);
        ASSERT_LT(uint32_t(block->m_colour), solver->GetColourCount());
        for (uint64_t l = 0; l < block->m_links.Count(); ++l) EXPECT_TRUE(placed.insert(block->m_links[l]).second);
        for (uint64_t i = 0; i < block->m_bodies.Count(); ++i) {
            const CPhysEntity* body = block->m_bodies[i];
            if (body->IsImmovable()) continue;
            EXPECT_TRUE(moved[uint64_t(block->m_colour)].insert(body).second) << "colour " << block->m_colour;
        }
        // Every entry names the slots of its own bodies.
        for (uint64_t e = 0; e < block->m_entries.Count(); ++e) {
            const CPhysConstraint* c = block->m_entries[e];
            EXPECT_EQ(block->m_bodies[uint64_t(c->m_bodyIndexA)], c->m_bodyA);
            EXPECT_EQ(block->m_bodies[uint64_t(c->m_bodyIndexB)], c->m_bodyB);
        }
    }
    EXPECT_EQ(placed.size(), 48u);
    EXPECT_EQ(solver->GetOpenRows(), 0);

    // The graph's walk over the blocks' entries: each of the 48 links' four contacts once,
    // with the colour and index of the block that holds it.
    struct Seen {
        const CPhysParallelSolver* solver;
        std::set<const CPhysConstraint*> entries;
        int32_t misplaced = 0;
    } seen{solver, {}, 0};
    scene->GetContactGraph()->ForEachSolverEntry(
        [](int32_t colour, int32_t index, CPhysConstraint* entry, void* user) {
            auto* s = static_cast<Seen*>(user);
            bool held = false;
            for (uint64_t b = 0; b < s->solver->GetBlocks().Count(); ++b) {
                const CPhysLcpBlock* block = s->solver->GetBlocks()[b];
                if (block->m_colour != colour || block->m_index != index) continue;
                for (uint64_t e = 0; e < block->m_entries.Count(); ++e) held = held || block->m_entries[e] == entry;
            }
            if (!held || !s->entries.insert(entry).second) ++s->misplaced;
        },
        &seen);
    EXPECT_EQ(seen.entries.size(), 48u * 4u);
    EXPECT_EQ(seen.misplaced, 0);
}

TEST_P(ParallelPartitionTest, PilesSettleOnTheWorkers) {
    scene = MakeSceneWithWorkers(2);
    ASSERT_NE(scene, nullptr);
    scene->m_parallelPartition = GetParam() ? 1 : 0;
    const std::vector<CPhysEntity*> boxes = AddPiles(4, 3);
    for (int step = 0; step < 180; ++step) {
        UpdatePairs();
        ASSERT_TRUE(SolveParallel(scene, false)) << step;
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_NEAR(Height(boxes[i]), 0.5f + float(i % 3), 0.05f) << i;
        // A resting box keeps less than two steps of gravity's speed.
        EXPECT_NEAR(boxes[i]->m_linearVelocity.y, 0.0f, 0.25f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Partitions, ParallelPartitionTest, ::testing::Values(false, true));

// The serial partition and per-colour waits leave nothing to the workers' timing: the
// same scene ends in the same bits with any worker count, whether its passes run on the
// stepping thread (small passes, or one worker) or every one is handed to the pool.
TEST_F(ParallelSolverTest, AnyWorkerCountGivesTheSameBits) {
    struct Run {
        uint32_t handOverNs;  // 0: every pass on the pool
        int32_t workers;
    };
    const Run kRuns[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {60000, 1}, {60000, 2}, {60000, 4}, {60000, 8}};
    std::vector<std::vector<float>> runs;
    for (const auto [handOverNs, workers] : kRuns) {
        scene = MakeSceneWithWorkers(workers);
        ASSERT_NE(scene, nullptr);
        scene->m_handOverNs = handOverNs;
        const std::vector<CPhysEntity*> boxes = AddPiles(12, 4);
        for (int step = 0; step < 30; ++step) {
            UpdatePairs();
            ASSERT_TRUE(SolveParallel(scene, false)) << workers << " " << handOverNs << " " << step;
        }
        std::vector<float> state;
        for (CPhysEntity* b : boxes) {
            const S_PHYS_MOTION& m = *b->GetMotion();
            for (float f : {m.m_centreOfMass.x, m.m_centreOfMass.y, m.m_centreOfMass.z, m.m_rotation.x, m.m_rotation.y,
                            m.m_rotation.z, m.m_rotation.w, b->m_linearVelocity.x, b->m_linearVelocity.y})
                state.push_back(f);
        }
        runs.push_back(state);
        ReleaseRefLocked(scene);
        scene = nullptr;
        world->RemoveAllObjects();
    }
    for (size_t r = 1; r < runs.size(); ++r)
        EXPECT_EQ(std::memcmp(runs[0].data(), runs[r].data(), runs[0].size() * sizeof(float)), 0) << r;
}

}  // namespace
}  // namespace physicstest
