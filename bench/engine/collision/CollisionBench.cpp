// Rates of the primitive queries on seeded arrays of 4096 cases, one thread. Every
// timed pass checks its answers: the cases alternate between in and out (hit and
// miss), and before timing, each ray hit and closest point is held to the
// brute-force signed distance of the shape (tools/collision/Oracles.h).

#include <benchmark/benchmark.h>

#include "bench/engine/collision/CollisionCases.h"
#include "engine/collision/ClosestPoint.h"
#include "engine/collision/Frustum.h"
#include "engine/collision/RayCast.h"
#include "engine/math/VectorOperators.h"
#include "tools/collision/Oracles.h"

#include <cmath>

namespace collisionbench {
namespace {

// The cases alternate: even ones in (hit), odd ones out (miss).
bool AlternatesFromIn(int i, bool answer) { return answer == (i % 2 == 0); }

void BM_FrustumAabb(benchmark::State& state) {
    const FrustumCases cases = MakeFrustumCases(1);
    for (auto _ : state) {
        int agree = 0;
        for (int i = 0; i < kCaseCount; ++i) agree += AlternatesFromIn(i, IsAabbInFrustum(cases.boxes[i], cases.frustum));
        if (agree != kCaseCount) {
            state.SkipWithError("a box was answered differently from its case");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCaseCount);
}
BENCHMARK(BM_FrustumAabb);

template <Prim kKind>
bool CastBenchRay(const AnyShape& s, const S_RAY& r, Vector4* p, Vector4* n) {
    switch (kKind) {
        case Prim::Aabb: return CastRayAabb(p, n, s.aabb, r);
        case Prim::Box: return CastRayOrientedBox(p, n, s.box, r, nullptr);
        case Prim::Sphere: return CastRaySphere(p, n, s.sphere, r, nullptr);
        case Prim::Capsule: return CastRayCapsule(p, n, s.capsule, r, nullptr);
        case Prim::Triangle: return CastRayTriangle(p, n, s.triangle, r, nullptr);
        case Prim::Cylinder: return CastRayCylinder(p, n, s.cylinder, r, nullptr);
        default: return false;
    }
}

// A hit point lies on the shape's surface (the oracle's distance within a thousandth
// of the shape's size) and on the ray, ahead of its origin.
bool RayHitOnSurface(const AnyShape& s, const S_RAY& r, const Vector4& p) {
    const double tolerance = 1e-3 * ShapeScale(s);
    const Vector4 along = p - r.origin;
    const float ahead = along.x * r.direction.x + along.y * r.direction.y + along.z * r.direction.z;
    const float offX = along.y * r.direction.z - along.z * r.direction.y;
    const float offY = along.z * r.direction.x - along.x * r.direction.z;
    const float offZ = along.x * r.direction.y - along.y * r.direction.x;
    const double off = std::sqrt(double(offX) * offX + double(offY) * offY + double(offZ) * offZ);
    return std::fabs(SignedDistance(s, p)) <= tolerance && ahead >= -tolerance && off <= tolerance;
}

template <Prim kKind>
void BM_RayCast(benchmark::State& state) {
    const RayCases cases = MakeRayCases(kKind, 2 + static_cast<uint32_t>(kKind));
    for (int i = 0; i < kCaseCount; ++i) {
        Vector4 p, n;
        if (CastBenchRay<kKind>(cases.shapes[i], cases.rays[i], &p, &n) &&
            !RayHitOnSurface(cases.shapes[i], cases.rays[i], p)) {
            state.SkipWithError("a hit point is off the shape or off the ray");
            return;
        }
    }
    for (auto _ : state) {
        int agree = 0;
        for (int i = 0; i < kCaseCount; ++i) {
            Vector4 p, n;
            agree += AlternatesFromIn(i, CastBenchRay<kKind>(cases.shapes[i], cases.rays[i], &p, &n));
            benchmark::DoNotOptimize(p);
        }
        if (agree != kCaseCount) {
            state.SkipWithError("a ray was answered differently from its case");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kCaseCount);
}
BENCHMARK(BM_RayCast<Prim::Aabb>)->Name("BM_RayCast/Aabb");
BENCHMARK(BM_RayCast<Prim::Box>)->Name("BM_RayCast/OrientedBox");
BENCHMARK(BM_RayCast<Prim::Sphere>)->Name("BM_RayCast/Sphere");
BENCHMARK(BM_RayCast<Prim::Capsule>)->Name("BM_RayCast/Capsule");
BENCHMARK(BM_RayCast<Prim::Cylinder>)->Name("BM_RayCast/Cylinder");
BENCHMARK(BM_RayCast<Prim::Triangle>)->Name("BM_RayCast/Triangle");

// The closest point lies in or on the shape and, for a point outside, as far from the
// point as the shape's surface is (the oracle's distance, to a thousandth of its size).
template <typename Closest>
bool ClosestPointsAgree(const PointCases& cases, Closest closest) {
    for (int i = 0; i < kCaseCount; ++i) {
        const AnyShape& s = cases.shapes[i];
        Vector4 q;
        closest(s, &q, cases.points[i]);
        const double tolerance = 1e-3 * ShapeScale(s);
        const Vector4 d = q - cases.points[i];
        const double gap = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
        const double outside = SignedDistance(s, cases.points[i]);
        if (SignedDistance(s, q) > tolerance) return false;
        if (outside > 0 && std::fabs(gap - outside) > tolerance) return false;
    }
    return true;
}

void BM_ClosestPointOnCapsule(benchmark::State& state) {
    const PointCases cases = MakePointCases(Prim::Capsule, 20);
    if (!ClosestPointsAgree(cases, [](const AnyShape& s, Vector4* q, const Vector4& p) {
            GetClosestPointOnCapsule(s.capsule, q, p);
        })) {
        state.SkipWithError("a closest point is not the shape's nearest");
        return;
    }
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
    if (!ClosestPointsAgree(cases, [](const AnyShape& s, Vector4* q, const Vector4& p) {
            GetClosestPointOnOrientedBox(s.box, q, p);
        })) {
        state.SkipWithError("a closest point is not the shape's nearest");
        return;
    }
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
