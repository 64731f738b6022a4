// The same ray queries answered by Bullet, timed side by side with ours on the same
// cases after checking that both agree. Ratio = Bullet's time / ours (above 1: ours
// is faster). Built only when Bullet is installed.

#ifdef OVT_HAVE_BULLET

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <BulletCollision/CollisionDispatch/SphereTriangleDetector.h>
#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <memory>

#include "bench/engine/collision/BulletPeerShapes.h"
#include "bench/engine/collision/CollisionCases.h"
#include "bench/engine/collision/SideBySide.h"
#include "engine/collision/Geometry.h"
#include "engine/collision/BoxBox.h"
#include "engine/collision/RayCast.h"
#include "engine/collision/SegmentPairs.h"
#include "engine/collision/SphereQueries.h"
#include "tools/collision/Oracles.h"

namespace collisionbench {
namespace {

// Bullet's rays are segments: each case's reaches past its shape (ours are unbounded).
// Keeping it short keeps Bullet's fraction-based answers as precise as they can be.
std::vector<float> gRayLength;

// Measures from the origin to one reference point of the shape, then adds four times its scale
// plus 1 so that the segment runs on past the far side. A centre 10 units away and a scale of 2
// give 10 + 8 + 1 = 19. For a triangle the reference is its first vertex, for an AABB its maximum
// corner.
float RayLengthFor(const AnyShape& s, const S_RAY& r) {
    Vector4 c{};
    switch (s.kind) {
        case Prim::Box: c = s.box.centre; break;
        case Prim::Sphere: c = s.sphere.centre; break;
        case Prim::Capsule: c = s.capsule.centre; break;
        case Prim::Triangle: c = s.triangle.vertex[0]; break;
        case Prim::Aabb: c = s.aabb.maximum; break;
        default: break;
    }
    return Length3(c - r.origin) + 4.0f * ShapeScale(s) + 1.0f;
}

// t is the distance along the ray to the entry point, in the same units for both libraries, and
// has meaning when hit is true.
struct Answer {
    bool hit;
    float t;
};

btVector3 Bt(const Vector4& v) { return btVector3(v.x, v.y, v.z); }

// Read once at program start. Setting the variable to any value, even an empty one, switches
// Bullet's convex ray test to its GJK cast.
unsigned gPeerFlags = std::getenv("OVT_BENCH_GJK") ? unsigned(btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest) : 0u;
// Shared between the runner and the peer callbacks: RayEnd uses it to place the segment's end, and
// the peers multiply Bullet's hit fraction by it to get a distance. It must therefore be set to
// the current case's length before each peer call, both when checking agreement and when timing.
float gLength = 1.0f;  // length of the ray being tested

btVector3 RayEnd(const S_RAY& r) { return Bt(r.origin + r.direction * gLength); }

// Bullet's ray test against one convex object, margins 0.
struct BulletObject {
    // Declared before the collision object, which keeps a plain pointer to it; members are
    // destroyed in reverse order, so the shape outlives its user.
    std::unique_ptr<btCollisionShape> shape;
    btCollisionObject object;
};

// Calls Bullet's single-object test directly, so no world or broad phase is involved. The callback
// keeps the nearest hit as a fraction of the segment, and multiplying by the length gives a
// distance: 0.25 of a 20-unit segment is 5. On a miss the fraction stays at 1, so hit has to be
// checked before t.
Answer BulletRayTest(BulletObject& o, const S_RAY& r) {
    const btVector3 from = Bt(r.origin), to = RayEnd(r);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    cb.m_flags = gPeerFlags;
    btTransform fromT, toT;
    fromT.setIdentity();
    toT.setIdentity();
    fromT.setOrigin(from);
    toT.setOrigin(to);
    btCollisionWorld::rayTestSingle(fromT, toT, &o.object, o.shape.get(), o.object.getWorldTransform(), cb);
    return {cb.hasHit(), cb.m_closestHitFraction * gLength};
}

// Makes one object per case in the same order, so index i picks the matching ray. Each is
// allocated separately, so the pointers between object and shape stay valid while the vector
// grows. The cases must be boxes, spheres or capsules, the kinds for which a shape is built here.
std::vector<std::unique_ptr<BulletObject>> MakeBulletObjects(const RayCases& cases) {
    std::vector<std::unique_ptr<BulletObject>> out;
    for (const AnyShape& s : cases.shapes) {
        auto o = std::make_unique<BulletObject>();
        btTransform t;
        t.setIdentity();
        switch (s.kind) {
            case Prim::Box: {
                o->shape = std::make_unique<btBoxShape>(Bt(s.box.halfExtents));
                const Vector4* a = s.box.axis;
                // btMatrix3x3 takes its values row by row, so each row gathers one component of
                // the three axes and the box's axes end up as columns.
                t.setBasis(btMatrix3x3(a[0].x, a[1].x, a[2].x, a[0].y, a[1].y, a[2].y, a[0].z, a[1].z, a[2].z));
                t.setOrigin(Bt(s.box.centre));
                break;
            }
            case Prim::Sphere:
                o->shape = std::make_unique<btSphereShape>(s.sphere.radius);
                t.setOrigin(Bt(s.sphere.centre));
                break;
            case Prim::Capsule: {
                // Bullet measures a capsule's height between the centres of its two caps, which is
                // twice our half length, and lays it along its local y axis.
                o->shape = std::make_unique<btCapsuleShape>(s.capsule.radius, 2.0f * s.capsule.halfLength);
                const Vector4 y = s.capsule.axis;
                Vector4 x;
                GetPerpendicular(&x, y);
                // With y set to the capsule's axis and x to some perpendicular, x cross y
                // completes a right-handed basis. Which perpendicular is chosen makes no
                // difference, as a capsule looks the same when turned about its axis.
                const Vector4 z = Cross3V(x, y);
                t.setBasis(btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z));
                t.setOrigin(Bt(s.capsule.centre));
                break;
            }
            default: break;
        }
        o->shape->setMargin(s.kind == Prim::Box ? 0.0f : o->shape->getMargin());  // round shapes keep radius = margin
        o->object.setCollisionShape(o->shape.get());
        o->object.setWorldTransform(t);
        out.push_back(std::move(o));
    }
    return out;
}

// Picks our cast by shape kind and reduces the hit point to a distance by projecting it on the
// ray's direction, which gives true units for a unit direction. On a miss p is not read and t is
// 0.
Answer OurRay(const AnyShape& s, const S_RAY& r) {
    Vector4 p, n;
    bool hit = false;
    switch (s.kind) {
        case Prim::Aabb: hit = CastRayAabb(&p, &n, s.aabb, r); break;
        case Prim::Box: hit = CastRayOrientedBox(&p, &n, s.box, r, nullptr); break;
        case Prim::Sphere: hit = CastRaySphere(&p, &n, s.sphere, r, nullptr); break;
        case Prim::Capsule: hit = CastRayCapsule(&p, &n, s.capsule, r, nullptr); break;
        case Prim::Triangle: hit = CastRayTriangle(&p, &n, s.triangle, r, nullptr); break;
        default: break;
    }
    return {hit, hit ? Dot3V(p - r.origin, r.direction) : 0.0f};
}

// The AABB cast called directly, as Bullet's is: no dispatch on the kind in the loop.
Answer OurAabbRay(const S_AABB& box, const S_RAY& r) {
    Vector4 p, n;
    const bool hit = CastRayAabb(&p, &n, box, r);
    return {hit, hit ? Dot3V(p - r.origin, r.direction) : 0.0f};
}

// Agreement first (hit flags, and entry distance within 1e-3 relative), then the
// timing of both over the same array.
template <typename Ours, typename Peer>
void RunPaired(benchmark::State& state, const RayCases& cases, Ours ours, Peer peer) {
    // The lengths are worked out once up front and kept in the global list, so the timing pass
    // further down looks them up instead of computing them.
    gRayLength.clear();
    for (int i = 0; i < kCaseCount; ++i) gRayLength.push_back(RayLengthFor(cases.shapes[i], cases.rays[i]));
    // Bullet answers convex shapes by an iterative cast that stops within a few percent
    // of the shape's size and a few hundredths of a unit absolute (it shows on shapes
    // under 0.1): where the ray passes within that band of the surface, or the entry
    // distances differ by less, the two count as agreeing.
    int disagree = 0, strict = 0;
    for (int i = 0; i < kCaseCount; ++i) {
        // Has to come before peer(i), which reads the length both for the segment's end and for
        // its distance.
        gLength = gRayLength[i];
        const Answer a = ours(i), b = peer(i);
        // Two misses agree outright; two hits must also match in distance. The allowance grows
        // with distance: 0.001 at t = 0, 0.011 at t = 10.
        const bool same = a.hit == b.hit && (!a.hit || std::fabs(a.t - b.t) <= 1e-3f * (1.0f + a.t));
        if (same) continue;
        ++strict;
        const AnyShape& s = cases.shapes[i];
        // For a shape of scale 2 the band is 0.05 * 2 + 0.03 = 0.13 units.
        const double band = 0.05 * ShapeScale(s) + 0.03;
        double tMin;
        // Grazing asks the oracle how close the ray comes to the surface, so it can excuse a hit
        // on one side and a miss on the other. The near test below covers two hits whose distances
        // differ by no more than the band; a pair of misses has already left the loop.
        const bool grazing = std::fabs(MinDistanceAlongRay(s, cases.rays[i], &tMin)) <= band;
        const bool near = a.hit == b.hit && std::fabs(a.t - b.t) <= band;
        if (!grazing && !near) {
            // Prints at most the first six real disagreements, and does so when the debug variable
            // is set.
            if (std::getenv("OVT_BENCH_DEBUG") && disagree < 6)
                std::fprintf(stderr, "  case %d ours %d t=%g peer %d t=%g %s %s\n", i, a.hit, a.t, b.hit, b.t,
                             Describe(s).c_str(), Describe(cases.rays[i]).c_str());
            ++disagree;
        }
    }
    // Both counters are stored before the possible skip, so a rejected run still carries them. The
    // second also includes the cases the band excused.
    state.counters["disagree"] = disagree;
    state.counters["differ_1e-3"] = strict;
    // One case outside the band is enough to drop the timing, since a ratio between two routines
    // that give different answers would mean nothing.
    if (disagree > 0) {
        state.SkipWithError("the peer disagrees outside its tolerance band");
        return;
    }
    // The callbacks are cut down to the hit flag, and the last one sets the segment length for
    // case i. Our casts ignore that length, but the peer would test the wrong segment without it.
    TimeSideBySide(
        state, kCaseCount, "bullet", [&](int i) { return ours(i).hit; }, [&](int i) { return peer(i).hit; },
        [](int i) { gLength = gRayLength[i]; });
}

void BM_VsBullet_RayAabb(benchmark::State& state) {
    // The seed is built from the shape kind, so each kind draws its own cases and a rerun gets the
    // same ones.
    const RayCases cases = MakeRayCases(Prim::Aabb, 2 + static_cast<uint32_t>(Prim::Aabb));
    RunPaired(
        state, cases, [&](int i) { return OurAabbRay(cases.shapes[i].aabb, cases.rays[i]); },
        [&](int i) {
            // btRayAabb reads this as the furthest fraction still of interest and overwrites it
            // with the entry fraction, so it has to start again at 1, the whole segment, for each
            // call.
            btScalar param = 1.0f;
            btVector3 normal;
            const S_AABB& b = cases.shapes[i].aabb;
            const bool hit = btRayAabb(Bt(cases.rays[i].origin), RayEnd(cases.rays[i]), Bt(b.minimum), Bt(b.maximum),
                                       param, normal);
            return Answer{hit, param * gLength};
        });
}
BENCHMARK(BM_VsBullet_RayAabb);

// Shared by the kinds that become Bullet convex objects. These are built before RunPaired, so
// building them stays out of the timing, and both callbacks refer to locals of this function,
// which live until it returns.
void RayVsBulletObjects(benchmark::State& state, Prim kind) {
    const RayCases cases = MakeRayCases(kind, 2 + static_cast<uint32_t>(kind));
    auto objects = MakeBulletObjects(cases);
    RunPaired(
        state, cases, [&](int i) { return OurRay(cases.shapes[i], cases.rays[i]); },
        [&](int i) { return BulletRayTest(*objects[i], cases.rays[i]); });
}

// Box, sphere and capsule differ just in the kind passed on; the AABB and the triangle have their
// own functions because Bullet offers a direct routine for each.
void BM_VsBullet_RayOrientedBox(benchmark::State& state) { RayVsBulletObjects(state, Prim::Box); }
void BM_VsBullet_RaySphere(benchmark::State& state) { RayVsBulletObjects(state, Prim::Sphere); }
void BM_VsBullet_RayCapsule(benchmark::State& state) { RayVsBulletObjects(state, Prim::Capsule); }
BENCHMARK(BM_VsBullet_RayOrientedBox);
BENCHMARK(BM_VsBullet_RaySphere);
BENCHMARK(BM_VsBullet_RayCapsule);

// Bullet's per-triangle ray routine, two-sided like ours.
struct TriangleHit : btTriangleRaycastCallback {
    // Starts false for each new callback object, and processTriangle changes it through reportHit
    // when the segment meets the triangle.
    bool hit = false;
    TriangleHit(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {}
    // The base class stores the returned value as its new hit fraction. Returning the fraction
    // unchanged is what lets the caller read the hit distance from m_hitFraction afterwards.
    btScalar reportHit(const btVector3&, btScalar fraction, int, int) override {
        hit = true;
        return fraction;
    }
};

void BM_VsBullet_RayTriangle(benchmark::State& state) {
    const RayCases cases = MakeRayCases(Prim::Triangle, 2 + static_cast<uint32_t>(Prim::Triangle));
    RunPaired(
        state, cases, [&](int i) { return OurRay(cases.shapes[i], cases.rays[i]); },
        [&](int i) {
            const S_TRIANGLE& t = cases.shapes[i].triangle;
            btVector3 tri[3] = {Bt(t.vertex[0]), Bt(t.vertex[1]), Bt(t.vertex[2])};
            // A fresh callback for each ray: the stored fraction limits later hits, so reusing one
            // would carry the previous ray's result into this test.
            TriangleHit cb(Bt(cases.rays[i].origin), RayEnd(cases.rays[i]));
            cb.processTriangle(tri, 0, 0);
            return Answer{cb.hit, cb.m_hitFraction * gLength};
        });
}
BENCHMARK(BM_VsBullet_RayTriangle);

// Pairs: agreement on the answer (overlap) for pairs whose oracle gap is clear of the
// peer's tolerance, then both timed over the same array.
template <typename Ours, typename Peer>
void RunPairedPairs(benchmark::State& state, const PairCases& cases, Ours ours, Peer peer) {
    int disagree = 0;
    // A fixed seed, so the oracle draws the same numbers on every run and the disagreement count
    // can be repeated.
    ShapeRng rng(5);
    for (int i = 0; i < kCaseCount; ++i) {
        if (ours(i) == peer(i)) continue;
        // Two shapes of scale 1 and 2 get a band of 0.001 * 3 + 0.0001 = 0.0031. The oracle is
        // asked just for pairs on which the two sides differ, and the absolute value excuses
        // shallow overlaps as well as narrow gaps.
        const double band = 1e-3 * (ShapeScale(cases.a[i]) + ShapeScale(cases.b[i])) + 1e-4;
        if (std::fabs(PairGap(cases.a[i], cases.b[i], rng)) > band) ++disagree;
    }
    state.counters["disagree"] = disagree;
    if (disagree > 0) {
        state.SkipWithError("the peer disagrees outside its tolerance band");
        return;
    }
    // Pairs have no ray length to prepare, so the per-case step is empty.
    TimeSideBySide(state, kCaseCount, "bullet", ours, peer, [](int) {});
}

// Capsule against capsule: our closed form against Bullet's general GJK pair detector
// (penetration by its EPA solver), both giving points and a normal.
void BM_VsBullet_CapsuleCapsule(benchmark::State& state) {
    const PairCases cases = MakePairCases(Prim::Capsule, Prim::Capsule, 60);
    std::vector<std::unique_ptr<btCapsuleShape>> shapesA, shapesB;
    std::vector<btTransform> ta, tb;
    for (int i = 0; i < kCaseCount; ++i) {
        const S_CAPSULE& a = cases.a[i].capsule;
        const S_CAPSULE& b = cases.b[i].capsule;
        // Shapes and frames are prepared for all cases beforehand, which leaves the detector and
        // its input as the set-up done inside each timed call.
        shapesA.push_back(std::make_unique<btCapsuleShape>(a.radius, 2.0f * a.halfLength));
        shapesB.push_back(std::make_unique<btCapsuleShape>(b.radius, 2.0f * b.halfLength));
        ta.push_back(BulletCapsuleFrame(a));
        tb.push_back(BulletCapsuleFrame(b));
    }
    // One simplex solver and one penetration solver serve all pairs; the detector resets the
    // simplex at the start of each query, so nothing carries over from the pair before.
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    RunPairedPairs(
        state, cases,
        [&](int i) {
            Vector4 pA, pB, n;
            // Our function returns true for capsules that are apart, so the result is turned round
            // to mean overlap, as the peer's does.
            return !ComputeCapsuleCapsule(cases.a[i].capsule, cases.b[i].capsule, &pA, &pB, &n);
        },
        [&](int i) {
            btGjkPairDetector gjk(shapesA[i].get(), shapesB[i].get(), &simplex, &epa);
            btGjkPairDetector::ClosestPointInput input;
            input.m_transformA = ta[i];
            input.m_transformB = tb[i];
            btPointCollector out;
            gjk.getClosestPoints(input, out, nullptr);
            // The detector also reports a closest point for separated capsules, with a positive
            // distance, so having a result is not enough and the sign decides. Exact touching
            // counts as overlap.
            return out.m_hasResult && out.m_distance <= 0.0f;
        });
}
BENCHMARK(BM_VsBullet_CapsuleCapsule);

// Sphere against triangle: our contact against Bullet's sphere-triangle detector.
void BM_VsBullet_SphereTriangle(benchmark::State& state) {
    // In these cases the triangle is shape a and the sphere shape b, while Bullet's detector
    // expects the sphere first; its transform A is therefore the sphere's.
    const PairCases cases = MakePairCases(Prim::Triangle, Prim::Sphere, 61);
    std::vector<std::unique_ptr<btSphereShape>> spheres;
    std::vector<std::unique_ptr<btTriangleShape>> triangles;
    std::vector<btTransform> sphereAt;
    for (int i = 0; i < kCaseCount; ++i) {
        const S_TRIANGLE& t = cases.a[i].triangle;
        const S_SPHERE& s = cases.b[i].sphere;
        spheres.push_back(std::make_unique<btSphereShape>(s.radius));
        triangles.push_back(std::make_unique<btTriangleShape>(Bt(t.vertex[0]), Bt(t.vertex[1]), Bt(t.vertex[2])));
        btTransform tr;
        tr.setIdentity();
        tr.setOrigin(Bt(s.centre));
        sphereAt.push_back(tr);
    }
    // The triangle's vertices are already in world space, so its transform has to be the identity.
    btTransform identity;
    identity.setIdentity();
    RunPairedPairs(
        state, cases,
        [&](int i) {
            Vector4 pT, pS, n;
            return ContactTriangleSphere(&pT, &pS, cases.a[i].triangle, cases.b[i].sphere, &n);
        },
        [&](int i) {
            // The last argument is the extra distance at which a contact would still be reported;
            // zero limits it to the sphere's own radius.
            SphereTriangleDetector detector(spheres[i].get(), triangles[i].get(), 0.0f);
            btDiscreteCollisionDetectorInterface::ClosestPointInput input;
            input.m_transformA = sphereAt[i];
            input.m_transformB = identity;
            btPointCollector out;
            detector.getClosestPoints(input, out, nullptr);
            // Strictly below zero: a sphere that just touches the triangle does not count here,
            // whereas the capsule and box tests accept a distance of 0.
            return out.m_hasResult && out.m_distance < 0.0f;
        });
}
BENCHMARK(BM_VsBullet_SphereTriangle);

// Box against box contact: ours against Bullet's box-box detector (which clips a full
// manifold; ours gives the single deepest contact the collision world asks for).
void BM_VsBullet_BoxBoxContact(benchmark::State& state) {
    const PairCases cases = MakePairCases(Prim::Box, Prim::Box, 62);
    std::vector<std::unique_ptr<btBoxShape>> shapesA, shapesB;
    std::vector<btTransform> ta, tb;
    // Puts the box's axes in the matrix columns, with the same row-by-row argument order as in
    // MakeBulletObjects.
    auto transformOf = [](const S_ORIENTED_BOX& b) {
        const Vector4* a = b.axis;
        btTransform t;
        t.setBasis(btMatrix3x3(a[0].x, a[1].x, a[2].x, a[0].y, a[1].y, a[2].y, a[0].z, a[1].z, a[2].z));
        t.setOrigin(Bt(b.centre));
        return t;
    };
    for (int i = 0; i < kCaseCount; ++i) {
        shapesA.push_back(std::make_unique<btBoxShape>(Bt(cases.a[i].box.halfExtents)));
        shapesB.push_back(std::make_unique<btBoxShape>(Bt(cases.b[i].box.halfExtents)));
        shapesA.back()->setMargin(0.0f);
        shapesB.back()->setMargin(0.0f);
        ta.push_back(transformOf(cases.a[i].box));
        tb.push_back(transformOf(cases.b[i].box));
    }
    RunPairedPairs(
        state, cases,
        [&](int i) {
            Vector4 pA, pB, n;
            return BoxBoxPenetration(&pA, &pB, cases.a[i].box, cases.b[i].box, &n);
        },
        [&](int i) {
            btBoxBoxDetector detector(shapesA[i].get(), shapesB[i].get());
            btDiscreteCollisionDetectorInterface::ClosestPointInput input;
            input.m_transformA = ta[i];
            input.m_transformB = tb[i];
            // The detector may add several contacts, and this collector keeps the one with the
            // smallest distance, which is the deepest, so the answer can be set beside our single
            // contact.
            btPointCollector out;
            detector.getClosestPoints(input, out, nullptr);
            return out.m_hasResult && out.m_distance <= 0.0f;
        });
    // Not like with like: the ratio flatters the peer's per-call work.
    state.SetLabel("ours: one deepest contact; bullet: clipped manifold of up to 4 points");
}
BENCHMARK(BM_VsBullet_BoxBoxContact);

}  // namespace
}  // namespace collisionbench

#endif  // OVT_HAVE_BULLET
