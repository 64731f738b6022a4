/*
 * Fills the benches' case arrays from a seeded generator. Rays, pairs and frustum boxes use
 * rejection: a draw is kept only if its query answer suits the next slot, hits at even indices and
 * misses at odd ones. Points take every draw. Rejected draws also advance the generator, so
 * changing one draw or test shifts the cases after it.
 */
#include "bench/engine/collision/CollisionCases.h"

#include <cmath>

#include "engine/math/Math.h"
#include "engine/math/VectorOperators.h"
#include "tools/collision/Oracles.h"
#include "tools/collision/PairDispatch.h"
#include "tools/collision/ShapeDispatch.h"

namespace collisionbench {

RayCases MakeRayCases(Prim kind, uint32_t seed) {
    ShapeRng rng(seed);
    RayCases cases;
    while (static_cast<int>(cases.rays.size()) < kCaseCount) {
        const AnyShape s = MakeShape(rng, kind, false);
        const S_RAY ray = MakeRayToward(rng, s, 0.6f);
        // Drops origins inside the shape or within 5% of its size from the surface, where rounding
        // could decide the answer.
        if (SignedDistance(s, ray.origin) < 0.05 * ShapeScale(s)) continue;
        Vector4 p, n;
        const bool hit = CastRay(s, ray, &p, &n);
        if (hit != (cases.rays.size() % 2 == 0)) continue;
        cases.shapes.push_back(s);
        cases.rays.push_back(ray);
        cases.hits.push_back(hit);
    }
    return cases;
}

PointCases MakePointCases(Prim kind, uint32_t seed) {
    ShapeRng rng(seed);
    PointCases cases;
    for (int i = 0; i < kCaseCount; ++i) {
        const AnyShape s = MakeShape(rng, kind, false);
        // Kinds other than Box are read as a capsule, so callers must pass Box or Capsule.
        const Vector4 centre = kind == Prim::Box ? s.box.centre : s.capsule.centre;
        cases.shapes.push_back(s);
        cases.points.push_back(WithW(centre + rng.UnitVector() * (ShapeScale(s) * rng.Uniform(0.0f, 2.5f)), 0.0f));
    }
    return cases;
}

PairCases MakePairCases(Prim kindA, Prim kindB, uint32_t seed) {
    ShapeRng rng(seed);
    PairCases cases;
    while (static_cast<int>(cases.a.size()) < kCaseCount) {
        AnyShape a = MakeShape(rng, kindA, false), b = MakeShape(rng, kindB, false);
        const float reach = ShapeScale(a) + ShapeScale(b);
        // Puts b's centre up to 1.2 reaches from a's: scales 1 and 2 give 0 to 3.6, so both
        // answers turn up.
        TranslateShape(&b, ShapeCentre(a) + rng.UnitVector() * (reach * rng.Uniform(0.0f, 1.2f)) - ShapeCentre(b));
        PairResult r;
        RunPair(PairOp::Overlap, a, b, &r);
        if (r.answer != (cases.a.size() % 2 == 0)) continue;
        cases.a.push_back(a);
        cases.b.push_back(b);
    }
    return cases;
}

FrustumCases MakeFrustumCases(uint32_t seed) {
    ShapeRng rng(seed);
    FrustumCases cases;
    Matrix44 proj{};
    const float n = 0.5f, f = 200.0f;
    proj.m[0][0] = 1.0f;
    proj.m[1][1] = 1.5f;
    // With w = z, depth runs from 0 at z = 0.5 to 1 at z = 200, as FRUSTUM_NEAR_Z_ZERO needs.
    proj.m[2][2] = f / (f - n);
    proj.m[2][3] = 1.0f;
    proj.m[3][2] = -n * f / (f - n);
    BuildFrustumFromMatrix(&cases.frustum, proj, FRUSTUM_NEAR_Z_ZERO);
    while (static_cast<int>(cases.boxes.size()) < kCaseCount) {
        const Vector4 c{rng.Uniform(-150, 150), rng.Uniform(-150, 150), rng.Uniform(-20, 220), 0};
        const Vector4 h{rng.Extent(false), rng.Extent(false), rng.Extent(false), 0};
        const S_AABB box{c + h, c - h};
        if (IsAabbInFrustum(box, cases.frustum) != (cases.boxes.size() % 2 == 0)) continue;
        cases.boxes.push_back(box);
    }
    return cases;
}

}  // namespace collisionbench
