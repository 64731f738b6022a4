// Portal penetration of two cylinders and of a hull and a box, side by side with
// libccd's MPR penetration over the same support functions (so the two solvers, not the
// shapes, are compared). libccd is built in double precision here. Built only when
// libccd is installed.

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
#include "engine/collision/HullQueries.h"
#include "engine/collision/HullSupport.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/Support.h"
#include "tools/collision/HullImageWriter.h"
#include "tools/collision/Oracles.h"
#include "tools/collision/PlacedCollisionData.h"

namespace collisionbench {
namespace {

Vector4 CcdDirection(const ccd_vec3_t* dir) {
    const double len = std::sqrt(dir->v[0] * dir->v[0] + dir->v[1] * dir->v[1] + dir->v[2] * dir->v[2]);
    return Vector4{static_cast<float>(dir->v[0] / len), static_cast<float>(dir->v[1] / len),
                   static_cast<float>(dir->v[2] / len), 0.0f};
}

void CcdStore(const Vector4& p, ccd_vec3_t* out) {
    out->v[0] = p.x;
    out->v[1] = p.y;
    out->v[2] = p.z;
}

void CylinderSupport(const void* obj, const ccd_vec3_t* dir, ccd_vec3_t* out) {
    Vector4 p;
    CcdStore(*GetCylinderSupport(*static_cast<const S_CYLINDER*>(obj), &p, CcdDirection(dir)), out);
}

void CylinderCentre(const void* obj, ccd_vec3_t* out) { CcdStore(static_cast<const S_CYLINDER*>(obj)->centre, out); }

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

void HullSupportForCcd(const void* obj, const ccd_vec3_t* dir, ccd_vec3_t* out) {
    Vector4 p;
    CcdStore(*ConvexMeshSupport(*static_cast<const S_SHAPE_INSTANCE*>(obj), &p, CcdDirection(dir), nullptr), out);
}

void HullCentreForCcd(const void* obj, ccd_vec3_t* out) {
    const float* t = static_cast<const S_SHAPE_INSTANCE*>(obj)->matrix.m[3];  // the translation row
    CcdStore(Vector4{t[0], t[1], t[2], 1.0f}, out);
}

void BoxSupportForCcd(const void* obj, const ccd_vec3_t* dir, ccd_vec3_t* out) {
    Vector4 p;
    CcdStore(*GetOrientedBoxSupport(*static_cast<const S_ORIENTED_BOX*>(obj), &p, CcdDirection(dir)), out);
}

void BoxCentreForCcd(const void* obj, ccd_vec3_t* out) { CcdStore(static_cast<const S_ORIENTED_BOX*>(obj)->centre, out); }

// A tilted twelve-sided prism and boxes of any turn around it, about half touching it.
void BM_VsCcd_HullBoxContact(benchmark::State& state) {
    std::vector<Vector4> v;
    std::vector<HullFace> f;
    MakeHullPrism(12, 1.0f, 0.75f, &v, &f);
    PlacedHull hull;
    if (!hull.Load(WriteHullImage(v, f, true))) {
        state.SkipWithError("hull image refused");
        return;
    }
    const float half = 0.2f;  // half the tilt angle, radians
    const Vector4 at{1.0f, 2.0f, -3.0f, 1.0f};
    SetInstanceTransform(&hull.instance, Quaternion{std::sin(half), 0.0f, 0.0f, std::cos(half)}, 1.0f, at);
    ShapeRng rng(71);
    std::vector<S_ORIENTED_BOX> boxes;
    for (int i = 0; i < kCaseCount; ++i) {
        Vector4 axes[3];
        rng.Frame(axes);
        const Vector4 extents{rng.Uniform(0.1f, 0.8f), rng.Uniform(0.1f, 0.8f), rng.Uniform(0.1f, 0.8f), 0.0f};
        const Vector4 centre = WithW(at + rng.UnitVector() * rng.Uniform(0.6f, 2.2f), 0.0f);
        S_ORIENTED_BOX box;
        SetOrientedBox(&box, centre, axes[0], axes[1], axes[2], extents);
        boxes.push_back(box);
    }
    ccd_t ccd;
    CCD_INIT(&ccd);
    ccd.support1 = HullSupportForCcd;
    ccd.center1 = HullCentreForCcd;
    ccd.support2 = BoxSupportForCcd;
    ccd.center2 = BoxCentreForCcd;
    ccd.mpr_tolerance = 0.0002;  // our termination gap
    // Depth of each side's answer, or -1 without contact; ours keeps its push-out.
    Vector4 push{};
    auto ours = [&](int i) {
        Vector4 pHull, pBox, n;
        if (!ContactConvexShape(&pHull, &pBox, hull.instance, boxes[i], &n)) return -1.0;
        push = WithW(pHull - pBox, 0.0f);
        return static_cast<double>(Length3(push));
    };
    auto peer = [&](int i) {
        ccd_real_t depth;
        ccd_vec3_t dir, pos;
        return ccdMPRPenetration(&hull.instance, &boxes[i], &ccd, &depth, &dir, &pos) == 0 ? depth : -1.0;
    };
    int disagree = 0, hits = 0;
    for (int i = 0; i < kCaseCount; ++i) {
        const double a = ours(i), b = peer(i);
        hits += a >= 0.0 ? 1 : 0;
        // Both solvers stop within an absolute gap of the difference's surface: a touch
        // one sees and the other not is a graze. Each depth is measured along its own
        // direction, so only bounds the least: ours must be no deeper than libccd's, and
        // the box moved by our push-out (and that gap) must be clear by libccd's test.
        bool apart = false;
        if ((a >= 0.0) != (b >= 0.0)) {
            apart = std::fmax(a, b) > 2e-3;
        } else if (a >= 0.0) {
            S_ORIENTED_BOX moved = boxes[i];
            moved.centre = moved.centre + push * static_cast<float>(1.0 + 2e-3 / a);
            apart = a > b + 2e-3 || ccdMPRIntersect(&hull.instance, &moved, &ccd) != 0;
        }
        if (apart) {
            if (std::getenv("OVT_BENCH_DEBUG") && disagree < 5)
                std::fprintf(stderr, "  case %d ours %g ccd %g\n", i, a, b);
            ++disagree;
        }
    }
    state.counters["disagree"] = disagree;
    state.counters["hits"] = hits;
    if (disagree > 0) {
        state.SkipWithError("libccd disagrees outside the tolerance band");
        return;
    }
    TimeSideBySide(
        state, kCaseCount, "ccd", [&](int i) { return ours(i) >= 0.0; }, [&](int i) { return peer(i) >= 0.0; },
        [](int) {});
    state.counters["vertices"] = hull.view.vertexCount;
}
BENCHMARK(BM_VsCcd_HullBoxContact);

}  // namespace
}  // namespace collisionbench

#endif  // OVT_HAVE_CCD
