// Rates of the pair queries on seeded arrays of 4096 pairs, about half overlapping.

#include <benchmark/benchmark.h>

#include "bench/engine/collision/CollisionCases.h"
#include "tools/collision/PairDispatch.h"

namespace collisionbench {
namespace {

// The pairs alternate between overlapping (even) and apart (odd) by the overlap query;
// every query here must answer them so (closest points answer true when apart), but
// for pairs that only graze, which the deeper queries may judge the other way: at
// most one in a hundred.
void RunPairs(benchmark::State& state, Prim a, Prim b, PairOp op) {
    const PairCases cases = MakePairCases(a, b, 40 + static_cast<uint32_t>(a) * 8 + static_cast<uint32_t>(b));
    for (auto _ : state) {
        int disagree = 0;
        bool missing = false;
        for (int i = 0; i < kCaseCount; ++i) {
            PairResult r;
            missing = !RunPair(op, cases.a[i], cases.b[i], &r) || missing;
            const bool overlapping = i % 2 == 0;
            disagree += r.answer != (op == PairOp::ClosestPoints ? !overlapping : overlapping) ? 1 : 0;
        }
        if (missing || disagree > kCaseCount / 100) {
            state.SkipWithError(missing ? "the library has no query for this pair" : "pairs answered against their cases");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCaseCount);
}

void BM_Pair_CapsuleCapsule_Penetration(benchmark::State& s) { RunPairs(s, Prim::Capsule, Prim::Capsule, PairOp::Penetration); }
void BM_Pair_CapsuleCapsule_ClosestPoints(benchmark::State& s) { RunPairs(s, Prim::Capsule, Prim::Capsule, PairOp::ClosestPoints); }
void BM_Pair_TriangleSphere_Contact(benchmark::State& s) { RunPairs(s, Prim::Triangle, Prim::Sphere, PairOp::Penetration); }
void BM_Pair_BoxCapsule_Penetration(benchmark::State& s) { RunPairs(s, Prim::Box, Prim::Capsule, PairOp::Penetration); }
void BM_Pair_BoxSegment_Overlap(benchmark::State& s) { RunPairs(s, Prim::Box, Prim::Segment, PairOp::Overlap); }
void BM_Pair_BoxCylinder_Penetration(benchmark::State& s) { RunPairs(s, Prim::Box, Prim::Cylinder, PairOp::Penetration); }
BENCHMARK(BM_Pair_CapsuleCapsule_Penetration);
BENCHMARK(BM_Pair_CapsuleCapsule_ClosestPoints);
BENCHMARK(BM_Pair_TriangleSphere_Contact);
BENCHMARK(BM_Pair_BoxCapsule_Penetration);
BENCHMARK(BM_Pair_BoxSegment_Overlap);
BENCHMARK(BM_Pair_BoxCylinder_Penetration);

}  // namespace
}  // namespace collisionbench
