// Portal penetration of two cylinders, side by side with libccd's MPR penetration over
// the same support function (so the two solvers, not the shapes, are compared). libccd
// is built in double precision here. Built only when libccd is installed.

#ifdef OVT_HAVE_CCD

#include <benchmark/benchmark.h>
#include <ccd/ccd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bench/engine/collision/CollisionCases.h"
#include "bench/engine/collision/SideBySide.h"
#include "engine/collision/ConvexPairQueries.h"
#include "engine/collision/Support.h"
#include "tools/collision/Oracles.h"

namespace collisionbench {
namespace {

void CylinderSupport(const void* obj, const ccd_vec3_t* dir, ccd_vec3_t* out) {
    const S_CYLINDER& c = *static_cast<const S_CYLINDER*>(obj);
    const float len = static_cast<float>(std::sqrt(dir->v[0] * dir->v[0] + dir->v[1] * dir->v[1] + dir->v[2] * dir->v[2]));
    const Vector4 d{static_cast<float>(dir->v[0]) / len, static_cast<float>(dir->v[1]) / len,
                    static_cast<float>(dir->v[2]) / len, 0.0f};
    Vector4 p;
    GetCylinderSupport(c, &p, d);
    out->v[0] = p.x;
    out->v[1] = p.y;
    out->v[2] = p.z;
}

void CylinderCentre(const void* obj, ccd_vec3_t* out) {
    const S_CYLINDER& c = *static_cast<const S_CYLINDER*>(obj);
    out->v[0] = c.centre.x;
    out->v[1] = c.centre.y;
    out->v[2] = c.centre.z;
}

void BM_VsCcd_CylinderCylinderPenetration(benchmark::State& state) {
    const PairCases cases = MakePairCases(Prim::Cylinder, Prim::Cylinder, 70);
    ccd_t ccd;
    CCD_INIT(&ccd);
    ccd.support1 = ccd.support2 = CylinderSupport;
    ccd.center1 = ccd.center2 = CylinderCentre;
    ccd.mpr_tolerance = 0.0002;  // our termination gap
    auto ours = [&](int i) {
        Vector4 pA, pB, n;
        return PenetrationCylinderCylinder(&pA, &pB, cases.a[i].cylinder, cases.b[i].cylinder, &n);
    };
    auto peer = [&](int i) {
        ccd_real_t depth;
        ccd_vec3_t dir, pos;
        return ccdMPRPenetration(&cases.a[i].cylinder, &cases.b[i].cylinder, &ccd, &depth, &dir, &pos) == 0;
    };
    int disagree = 0;
    ShapeRng rng(6);
    for (int i = 0; i < kCaseCount; ++i) {
        if (ours(i) == peer(i)) continue;
        // Both solvers stop within an absolute gap of D's surface (ours 0.0002 per probe).
        const double band = 2e-3 * (ShapeScale(cases.a[i]) + ShapeScale(cases.b[i])) + 1e-3;
        const double gap = PairGap(cases.a[i], cases.b[i], rng);
        if (std::fabs(gap) > band) {
            if (std::getenv("OVT_BENCH_DEBUG") && disagree < 5)
                std::fprintf(stderr, "  case %d ours %d ccd %d gap %g %s | %s\n", i, ours(i), peer(i), gap,
                             Describe(cases.a[i]).c_str(), Describe(cases.b[i]).c_str());
            ++disagree;
        }
    }
    state.counters["disagree"] = disagree;
    if (disagree > 0) {
        state.SkipWithError("libccd disagrees outside the tolerance band");
        return;
    }
    TimeSideBySide(state, kCaseCount, "ccd", ours, peer, [](int) {});
}
BENCHMARK(BM_VsCcd_CylinderCylinderPenetration);

}  // namespace
}  // namespace collisionbench

#endif  // OVT_HAVE_CCD
