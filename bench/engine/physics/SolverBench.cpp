// The contact solver on a pile of 1000 unit boxes (200 columns of five on a slab, each
// resting on four corner contacts, as clipping gives them). Rows: the island solver (rows built, 10 position sweeps
// and 5 velocity sweeps) beside Bullet's sequential-impulse solveGroup at 15
// iterations, compared per row update (Bullet time / ours: above 1, ours is faster);
// the block solver's passes with 2, 4 and 8 workers beside the same with one worker
// (ratio = speed-up); and the pool's empty kick/wait round trip. Both piles must touch:
// ours has exactly one overlapping pair under every box, Bullet's rests on contacts.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/SideBySide.h"
#include "bench/engine/physics/BulletBoxWorld.h"
#include "bench/engine/physics/PhysicsBenchContext.h"
#include "engine/collision/ShapeRecords.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "engine/physics/ContactGraph.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/SolverBlocks.h"
#include "engine/physics/SolverIsland.h"
#include "engine/physics/WorkerPool.h"

namespace physicsbench {
namespace {

using namespace fzgl;

constexpr int kSolverBenchColumns = 200;
constexpr int kSolverBenchHeight = 5;
constexpr int kSolverBenchWarmSteps = 60;  // Bullet's pile settles before it is timed
constexpr int kSolverBenchIterations = 10;
constexpr int kSolverBenchSweeps = 15;  // 10 position sweeps and max(4, 10 / 2) velocity sweeps

Vector4 SolverBenchColumn(int c) { return Vector4{float(c % 20) * 1.5f - 15.0f, 0, float(c / 20) * 1.5f - 7.5f, 1}; }
float SolverBenchHeight(int level) { return 0.5f + float(level) * 1.0f; }

// Our pile: its own heap, world and scene, settled on the block solver.
struct OurPile {
    explicit OurPile(int32_t workers) : memory(size_t(384) << 20) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 24);
        CCollisionContext* context = PhysicsBenchContext();
        world = context->CreateWorld(2048);
        const S_PHYS_THREAD_DESC threads{0, -2, workers};
        scene = world != nullptr ? CPhysScene::Create(&heap, &heap, &heap, world, 1100, 8, 2, &threads) : nullptr;
        if (scene == nullptr) return;
        ground = Add(context, 1, Vector4{0, -0.5f, 0, 1}, Vector4{17, 0.5f, 10, 0});
        ok = ground != nullptr;
        for (int c = 0; c < kSolverBenchColumns && ok; ++c)
            for (int h = 0; h < kSolverBenchHeight && ok; ++h) {
                Vector4 at = SolverBenchColumn(c);
                at.y = SolverBenchHeight(h) - 0.005f * float(h + 1);
                CPhysEntity* box = Add(context, kPhysBodyDynamic, at, Vector4{0.5f, 0.5f, 0.5f, 0});
                ok = box != nullptr;
                boxes.push_back(box);
            }
        // The boxes really touch: every box overlaps the one below it or the slab, and
        // nothing else (the columns stand apart).
        ok = ok && world->RunDiagnosticBroadPhase(false, 0) == uint64_t(kSolverBenchColumns * kSolverBenchHeight);
        ok = ok && MakeContacts();
        CPhysParallelSolver* solver = ok ? GetBlockSolver(scene) : nullptr;
        ok = solver != nullptr && solver->BuildBlocks(false);
    }
    ~OurPile() {
        island.reset();
        if (scene != nullptr) ReleaseRefLocked(scene);
        if (world != nullptr) ReleaseRefLocked(world);
        heap.Terminate();
    }
    CPhysEntity* Add(CCollisionContext* context, int32_t kind, const Vector4& at, const Vector4& half) {
        return AddBenchBox(scene, context, kind, at, half);
    }
    // Four corner contacts under every box: on the slab or on the box below.
    bool MakeContacts() {
        CPhysContactGraph* graph = scene->GetContactGraph();
        for (size_t i = 0; i < boxes.size(); ++i) {
            CPhysEntity* upper = boxes[i];
            CPhysEntity* lower = i % kSolverBenchHeight == 0 ? ground : boxes[i - 1];
            const Vector4 c = upper->GetMotion()->m_centreOfMass;
            const float top = i % kSolverBenchHeight == 0 ? 0.0f : lower->GetMotion()->m_centreOfMass.y + 0.5f;
            S_PHYS_CONTACT_DESC corners[4];
            for (int k = 0; k < 4; ++k) {
                const float x = c.x + ((k & 1) ? 0.5f : -0.5f);
                const float z = c.z + ((k & 2) ? 0.5f : -0.5f);
                corners[k] = S_PHYS_CONTACT_DESC{Vector4{x, top, z, 0}, Vector4{x, c.y - 0.5f, z, 0},
                                                 Vector4{0, 1, 0, 0}, uint64_t(k), uint64_t(k)};
            }
            S_PHYS_GRAPH_EDGE* edge = graph->AddContactEdge(lower, upper);
            CPhysContactConstraint* first =
                edge != nullptr ? scene->AddContactConstraints(lower, upper, corners, 4) : nullptr;
            if (first == nullptr) return false;
            CPhysContactGraph::SetEdgeConstraints(edge, first, 4);
        }
        return true;
    }
    // The solve did its work: every impulse finite, and the pile pushed up.
    static bool Pushed(const CPhysLcp& lcp) {
        double up = 0.0;
        for (int32_t i = 0; i < lcp.m_rowCount; ++i) {
            if (!std::isfinite(lcp.m_impulse[i])) return false;
            up += lcp.m_impulse[i];
        }
        return up > 0.0;
    }
    // One island of the whole awake graph, its entries built.
    bool MakeIsland() {
        CPhysContactGraph* graph = scene->GetContactGraph();
        island = std::make_unique<CPhysIsland>(graph, &heap);
        for (PhysCell* c = graph->GetNodeList().First(); c != graph->GetNodeList().End(); c = c->next) {
            auto* node = static_cast<S_PHYS_GRAPH_NODE*>(c->payload);
            if (node->dynamic && !island->m_nodes.PushBack(node)) return false;
        }
        for (PhysCell* c = graph->GetEdgeList().First(); c != graph->GetEdgeList().End(); c = c->next) {
            auto* edge = static_cast<S_PHYS_GRAPH_EDGE*>(c->payload);
            if (edge->constraintCount > 0 && !island->m_links.PushBack(edge)) return false;
        }
        return BuildIslandEntries(island.get(), scene) && island->m_entries.Count() > 0;
    }
    // The island's solve phase: rows built, both passes.
    bool SolveRows() {
        CPhysLcp& lcp = island->m_lcp;
        if (!lcp.Setup(int32_t(island->m_bodies.Count()), CountRows(*island), int32_t(island->m_entries.Count())))
            return false;
        lcp.SetStepParameters(*scene);
        if (!lcp.LoadBodiesAndRows(island->m_bodies.Data(), island->m_entries.Data())) return false;
        lcp.RunPasses(island->m_entries.Data(), kSolverBenchIterations, true);
        return Pushed(lcp);
    }
    // The block solver's solve phase on the blocks of the last step.
    bool SolveBlocks() {
        CPhysParallelSolver* solver = GetBlockSolver(scene);
        if (solver == nullptr || !solver->LoadBlocks(false)) return false;
        solver->ClearGlobalArrays();
        solver->SolvePasses(kSolverBenchIterations, false);
        for (uint64_t b = 0; b < solver->GetBlocks().Count(); ++b)
            if (!Pushed(solver->GetBlocks()[b]->m_lcp)) return false;
        return solver->GetBlocks().Count() > 1;
    }

    std::vector<uint8_t> memory;
    CSafeMemoryAllocator heap;
    CCollisionWorld* world = nullptr;
    CPhysScene* scene = nullptr;
    CPhysEntity* ground = nullptr;
    std::vector<CPhysEntity*> boxes;
    std::unique_ptr<CPhysIsland> island;
    bool ok = false;
};

OurPile* SolverBenchPile(int32_t workers) {
    static OurPile* piles[9] = {};
    if (piles[workers] == nullptr) piles[workers] = new OurPile(workers);
    return piles[workers];
}

#ifdef OVT_HAVE_BULLET
struct BulletPile : BulletBoxWorld<TimedBulletSolver> {
    BulletPile() : BulletBoxWorld<TimedBulletSolver>(kSolverBenchSweeps) {
        Add(0.0f, btVector3(0, -0.5f, 0), btVector3(17, 0.5f, 10));
        for (int c = 0; c < kSolverBenchColumns; ++c)
            for (int h = 0; h < kSolverBenchHeight; ++h) {
                const Vector4 at = SolverBenchColumn(c);
                Add(1.0f, btVector3(at.x, SolverBenchHeight(h) - 0.01f, at.z), btVector3(0.5f, 0.5f, 0.5f));
            }
        for (int s = 0; s < kSolverBenchWarmSteps; ++s) Step();
    }
};

void BM_PileSolveBesideBullet(benchmark::State& state) {
    OurPile* ours = SolverBenchPile(1);
    if (!ours->ok || !ours->MakeIsland()) {
        state.SkipWithError("our pile could not be built");
        return;
    }
    static BulletPile* peer = new BulletPile();
    if (!peer->Rests(0.0f, 0.5f)) {
        state.SkipWithError("the peer's pile does not rest on its slab");
        return;
    }
    const double ourRows = double(CountRows(*ours->island));
    double oursSeconds = 0.0;
    double peerSeconds = 0.0;
    double peerRows = 0.0;
    for (auto _ : state) {
        const auto t0 = benchside::Clock::now();
        if (!ours->SolveRows()) {
            state.SkipWithError("our side failed");
            return;
        }
        oursSeconds += benchside::Seconds(t0, benchside::Clock::now());
        peer->solver.seconds = 0.0;
        peer->solver.rows = 0;
        peer->Step();
        if (peer->solver.rows == 0) {
            state.SkipWithError("the peer solved nothing");
            return;
        }
        peerSeconds += peer->solver.seconds;
        peerRows += double(peer->solver.rows);
    }
    if (!peer->Rests(0.0f, 0.5f)) {
        state.SkipWithError("the peer's pile stopped resting on its slab");
        return;
    }
    const double n = double(state.iterations());
    const double ourPerUpdate = oursSeconds / (n * ourRows * kSolverBenchSweeps);
    const double peerPerUpdate = peerSeconds / (peerRows * kSolverBenchSweeps);
    state.counters["our_rows"] = ourRows;
    state.counters["bullet_rows"] = peerRows / n;
    state.counters["ours_ns_per_row_update"] = ourPerUpdate * 1e9;
    state.counters["bullet_ns_per_row_update"] = peerPerUpdate * 1e9;
    state.counters["ratio"] = peerPerUpdate / ourPerUpdate;
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_PileSolveBesideBullet)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// The block solver's passes with n workers beside one worker: ratio = speed-up.
// serial_ratio: the same scene's passes over the same blocks with every pass kept on
// the stepping thread (a hand-over no pass reaches), timed in the same loop, over the
// workers' time. (A scene without a pool would split the pile into other blocks.)
void BM_PileBlocksOnWorkers(benchmark::State& state) {
    const int32_t workers = int32_t(state.range(0));
    OurPile* many = SolverBenchPile(workers);
    OurPile* one = SolverBenchPile(1);
    // The island benchmark renumbers the constraints' bodies: partition again.
    if (!many->ok || !one->ok || !GetBlockSolver(many->scene)->BuildBlocks(false) ||
        !GetBlockSolver(one->scene)->BuildBlocks(false)) {
        state.SkipWithError("a pile could not be built");
        return;
    }
    CPhysScene& scene = *many->scene;
    const uint32_t handOver = scene.m_handOverNs;
    benchside::PairTimes times;
    double serialSeconds = 0.0;
    auto manySolve = [&] { return many->SolveBlocks(); };
    auto oneSolve = [&] { return one->SolveBlocks(); };
    for (auto _ : state) {
        if (!benchside::TimeStep(state, times, manySolve, oneSolve)) break;
        scene.m_handOverNs = UINT32_MAX;
        const auto t0 = benchside::Clock::now();
        const bool solved = many->SolveBlocks();
        serialSeconds += benchside::Seconds(t0, benchside::Clock::now());
        scene.m_handOverNs = handOver;
        if (!solved) {
            state.SkipWithError("the serial passes failed");
            break;
        }
    }
    benchside::ReportPair(state, times, "one_worker", double(GetBlockSolver(many->scene)->GetBlocks().Count()));
    if (state.error_occurred()) return;
    if (times.ours > 0.0) state.counters["serial_ratio"] = serialSeconds / times.ours;
    state.counters["colours"] = double(GetBlockSolver(many->scene)->GetColourCount());
}
BENCHMARK(BM_PileBlocksOnWorkers)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// An empty kick and wait: the fixed cost of every colour's round.
void BM_PoolKickWaitRoundTrip(benchmark::State& state) {
    OurPile* pile = SolverBenchPile(int32_t(state.range(0)));
    CPhysWorkerPool* pool = pile->scene != nullptr ? pile->scene->GetWorkerPool() : nullptr;
    if (pool == nullptr || pool->GetActiveCount() != int32_t(state.range(0))) {
        state.SkipWithError("no pool of that many workers");
        return;
    }
    for (auto _ : state) {
        pool->KickAll();
        pool->WaitAll();
    }
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_PoolKickWaitRoundTrip)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace physicsbench
