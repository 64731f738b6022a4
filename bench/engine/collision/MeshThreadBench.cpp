// The mesh queries share nothing but the read-only image, so every core should answer
// them as fast as one does: one thread per core runs the whole case set, beside a single
// thread running it alone in the same iteration. Ratio = the threads' rate / (threads x
// the one-thread rate); each thread's answers must match the lone thread's exactly.

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "bench/engine/collision/CollisionCases.h"
#include "bench/engine/collision/MeshTerrainCases.h"
#include "bench/engine/collision/SideBySide.h"
#include "engine/collision/ContactRecord.h"
#include "engine/collision/MeshContactQueries.h"
#include "engine/collision/MeshQueries.h"
#include "engine/collision/RayCast.h"
#include "engine/collision/ShapeOps.h"
#include "engine/math/VectorOperators.h"

namespace collisionbench {
namespace {

// What one pass over the cases answered, to compare threads bit for bit.
struct MeshThreadAnswers {
    int contacts = 0;
    int overlaps = 0;
    int rayHits = 0;
    double depthSum = 0.0;
    double rayHeightSum = 0.0;

    bool operator==(const MeshThreadAnswers&) const = default;
};

// Per case: the capsule's deepest contact, the overlap of a sphere at its centre and a
// ray dropped from its centre.
MeshThreadAnswers MeshThreadPass(const std::vector<S_CAPSULE>& capsules, const S_SHAPE_INSTANCE& mesh) {
    MeshThreadAnswers a;
    for (const S_CAPSULE& c : capsules) {
        S_CONTACT_MANIFOLD m;
        if (ContactManifoldShapeMesh(&m, c, mesh) > 0) {
            ++a.contacts;
            a.depthSum += Length3(m.contacts[0].pointA - m.contacts[0].pointB);
        }
        S_SPHERE s;
        SetSphere(&s, c.centre, c.radius);
        a.overlaps += OverlapShapeMesh(s, mesh) ? 1 : 0;
        Vector4 p, n;
        S_RAY_QUERY_OPTIONS options{0, 0.0f};
        if (CastRayTriangleMesh(&p, &n, mesh, S_RAY{c.centre, Vector4{0, -1, 0, 0}}, &options)) {
            ++a.rayHits;
            a.rayHeightSum += p.y;
        }
    }
    return a;
}

// Wall time of `threads` threads each making one pass, their answers in `out`.
double MeshThreadRun(int threads, const std::vector<S_CAPSULE>& capsules, const S_SHAPE_INSTANCE& mesh,
                     std::vector<MeshThreadAnswers>* out) {
    out->assign(static_cast<size_t>(threads), MeshThreadAnswers{});
    std::vector<std::thread> pool;
    const auto t0 = benchside::Clock::now();
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] { (*out)[static_cast<size_t>(t)] = MeshThreadPass(capsules, mesh); });
    }
    for (std::thread& th : pool) th.join();
    return benchside::Seconds(t0, benchside::Clock::now());
}

void BM_MeshQueriesAllCores(benchmark::State& state) {
    const TerrainBench& terrain = GetTerrainBench();
    const std::vector<S_CAPSULE> capsules = TerrainCapsules(56);
    const int threads = benchside::CoreCount();
    const MeshThreadAnswers expected = MeshThreadPass(capsules, terrain.mesh.instance);
    if (expected.contacts == 0 || expected.overlaps == 0 || expected.rayHits != kCaseCount) {
        state.SkipWithError("the queries found no ground");
        return;
    }
    double oneSeconds = 0.0, allSeconds = 0.0;
    std::vector<MeshThreadAnswers> answers;
    for (auto _ : state) {
        oneSeconds += MeshThreadRun(1, capsules, terrain.mesh.instance, &answers);
        if (answers[0] != expected) {
            state.SkipWithError("the lone thread answered differently");
            return;
        }
        allSeconds += MeshThreadRun(threads, capsules, terrain.mesh.instance, &answers);
        for (const MeshThreadAnswers& a : answers) {
            if (a != expected) {
                state.SkipWithError("a thread answered differently");
                return;
            }
        }
    }
    const double passes = static_cast<double>(state.iterations());
    const double oneRate = passes * kCaseCount / oneSeconds;
    const double allRate = passes * kCaseCount * threads / allSeconds;
    state.counters["one_thread_per_s"] = oneRate;
    state.counters["all_threads_per_s"] = allRate;
    state.counters["threads"] = threads;
    state.counters["ratio"] = allRate / (threads * oneRate);
    benchside::AddMachineCounters(state);
}
// The main thread only waits: wall time decides the iteration count.
BENCHMARK(BM_MeshQueriesAllCores)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace collisionbench
