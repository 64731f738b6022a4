// Rates of the primitive queries on seeded arrays of 4096 cases, one thread.

#include <benchmark/benchmark.h>

#include "bench/engine/collision/CollisionCases.h"
#include "engine/collision/ClosestPoint.h"
#include "engine/collision/Frustum.h"
#include "engine/collision/RayCast.h"

namespace collisionbench {
namespace {

void BM_FrustumAabb(benchmark::State& state) {
    const FrustumCases cases = MakeFrustumCases(1);
    for (auto _ : state) {
        int inside = 0;
        for (const S_AABB& b : cases.boxes) inside += IsAabbInFrustum(b, cases.frustum) ? 1 : 0;
        benchmark::DoNotOptimize(inside);
    }
    state.SetItemsProcessed(state.iterations() * kCaseCount);
}
BENCHMARK(BM_FrustumAabb);

template <Prim kKind>
void BM_RayCast(benchmark::State& state) {
    const RayCases cases = MakeRayCases(kKind, 2 + static_cast<uint32_t>(kKind));
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < kCaseCount; ++i) {
            Vector4 p, n;
            const AnyShape& s = cases.shapes[i];
            const S_RAY& r = cases.rays[i];
            bool hit = false;
            switch (kKind) {
                case Prim::Aabb: hit = CastRayAabb(&p, &n, s.aabb, r); break;
                case Prim::Box: hit = CastRayOrientedBox(&p, &n, s.box, r, nullptr); break;
                case Prim::Sphere: hit = CastRaySphere(&p, &n, s.sphere, r, nullptr); break;
                case Prim::Capsule: hit = CastRayCapsule(&p, &n, s.capsule, r, nullptr); break;
                case Prim::Triangle: hit = CastRayTriangle(&p, &n, s.triangle, r, nullptr); break;
                case Prim::Cylinder: hit = CastRayCylinder(&p, &n, s.cylinder, r, nullptr); break;
            }
            hits += hit ? 1 : 0;
            benchmark::DoNotOptimize(p);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kCaseCount);
}
BENCHMARK(BM_RayCast<Prim::Aabb>)->Name("BM_RayCast/Aabb");
BENCHMARK(BM_RayCast<Prim::Box>)->Name("BM_RayCast/OrientedBox");
BENCHMARK(BM_RayCast<Prim::Sphere>)->Name("BM_RayCast/Sphere");
BENCHMARK(BM_RayCast<Prim::Capsule>)->Name("BM_RayCast/Capsule");
BENCHMARK(BM_RayCast<Prim::Cylinder>)->Name("BM_RayCast/Cylinder");
BENCHMARK(BM_RayCast<Prim::Triangle>)->Name("BM_RayCast/Triangle");

void BM_ClosestPointOnCapsule(benchmark::State& state) {
    const PointCases cases = MakePointCases(Prim::Capsule, 20);
    for (auto _ : state) {
        for (int i = 0; i < kCaseCount; ++i) {
            Vector4 q;
            GetClosestPointOnCapsule(cases.shapes[i].capsule, &q, cases.points[i]);
            benchmark::DoNotOptimize(q);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCaseCount);
}
BENCHMARK(BM_ClosestPointOnCapsule);

void BM_ClosestPointOnOrientedBox(benchmark::State& state) {
    const PointCases cases = MakePointCases(Prim::Box, 21);
    for (auto _ : state) {
        for (int i = 0; i < kCaseCount; ++i) {
            Vector4 q;
            GetClosestPointOnOrientedBox(cases.shapes[i].box, &q, cases.points[i]);
            benchmark::DoNotOptimize(q);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCaseCount);
}
BENCHMARK(BM_ClosestPointOnOrientedBox);

}  // namespace
}  // namespace collisionbench
