// The collision world's frame beside Bullet's collision world on the same field of
// moving capsules (radius 0.4, half length 0.5, side sqrt(1.28 N), every capsule moving
// up to 0.1 a frame): broad phase, broad phase with contact tests, and 10-unit rays;
// rays also beside a loop over every object, and the OpenMP broad phase beside the
// serial one. Ratio = peer time / ours (above 1: ours is faster). Bullet rows are built
// only when Bullet is installed.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/SideBySide.h"
#include "bench/engine/physics/PhysicsBenchContext.h"
#include "engine/core/LazyFunctionoid.h"
#include "engine/physics/CollisionBroadPhase.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"

#ifdef OVT_HAVE_BULLET
#include <btBulletCollisionCommon.h>
#endif

namespace physicsbench {
namespace {

using namespace fzgl;

// Runs the same field of moving capsules through two collision worlds and times the same step on
// each. CapsuleField holds the positions; the two world wrappers copy them in through Place,
// object i taking position i, and then run a broad phase, a full frame or a set of rays. The
// moving benchmarks advance the field in the first lambda only, so that one has to run before its
// partner. The ray benchmarks run one broad phase, then leave the field still. A step that answers
// zero counts as failed, so an idle world cannot post a good time.
constexpr float kWorldBenchRadius = 0.4f;
constexpr float kWorldBenchHalfLength = 0.5f;
constexpr float kWorldBenchRayLength = 10.0f;
constexpr int kWorldBenchRays = 256;

// Shared by all OurWorld instances: Frame zeroes it, the callback adds to it, Frame reads it back.
// Frames of two worlds must therefore not overlap, and as a plain integer it needs the callbacks
// to arrive one at a time.
uint64_t g_worldBenchHits = 0;

// Adds the hit field instead of one, so a call that reports hit as 0 leaves the total unchanged.
uint64_t WorldBenchCountHit(S_CE_BNP_INPUT*, S_CE_BNP_OUTPUT* output) {
    g_worldBenchHits += output->hit;
    return 0;
}

// One field, the same positions on both sides; every frame moves every capsule.
struct CapsuleField {
    // The area grows with n, so both sizes have the same density: 1000 capsules get a side of
    // about 35.8 and 10000 about 113.1, which is 1.28 square units per capsule either way. The
    // seed is n itself, so two fields of one size start out identical and move identically.
    explicit CapsuleField(int n) : count(n), side(std::sqrt(1.28f * float(n))), random(uint32_t(n)) {
        std::uniform_real_distribution<float> place(0.0f, side);
        for (int i = 0; i < n; ++i) positions.push_back(Vector4{place(random), 0, place(random), 0});
    }
    void NextFrame() {
        std::uniform_real_distribution<float> step(-0.1f, 0.1f);
        for (Vector4& p : positions) {
            // Clamping keeps the density from thinning out: a capsule at x = 0.03 with a step of
            // -0.08 stops at 0 instead of leaving the square. Height is never touched, so the
            // capsules stay in one layer.
            p.x = std::fmin(std::fmax(p.x + step(random), 0.0f), side);
            p.z = std::fmin(std::fmax(p.z + step(random), 0.0f), side);
        }
    }
    int count;
    float side;
    std::mt19937 random;
    std::vector<Vector4> positions;
};

// Owns one world filled from a field. The world is given the address of the handler member, so an
// instance has to stay where it was built. Check ok before using any method, because Place and the
// steps use world without a null test.
struct OurWorld {
    explicit OurWorld(const CapsuleField& field) {
        CCollisionContext* context = PhysicsBenchContext();
        // The finest grid the broad phase has: a field this wide puts over a thousand
        // capsules in each of the default 8 x 4 slab crossings.
        S_COLLISION_WORLD_DESC desc{};
        desc.slabCountA = kBroadPhaseMaxSlabs;
        desc.slabCountB = kBroadPhaseMaxSlabs;
        world = CCollisionWorld::Create(context, uint64_t(field.count), &desc);
        if (world == nullptr) {
            ok = false;
            return;
        }
        // The serial worlds get this setting too; the argument of BroadPhase is what chooses
        // between the threaded and the serial path.
        world->SetThreadCount(4);
        world->RegisterCallback(0, 1, kCallbackEither, &handler);
        for (const Vector4& p : field.positions) {
            CCollisionShape* s = CCollisionShape::CreateCapsule(
                context, S_CAPSULE{p, Vector4{0, 1, 0, 0}, kWorldBenchHalfLength, kWorldBenchRadius});
            // A failure only clears ok and the loop goes on. Indices may then no longer match the
            // field's, which is why the benchmarks stop on ok before they place anything.
            if (s == nullptr || !world->AddObject(s)) ok = false;
            // Drops the reference held here whether or not the add succeeded; afterwards the shape
            // is reached only through the world.
            if (s != nullptr) ReleaseRefLocked(s);
        }
    }
    ~OurWorld() {
        // Runs before the members are destroyed, so the world is gone before the handler it points
        // to. The null test covers a failed Create.
        if (world != nullptr) world->Destroy();
    }
    void Place(const CapsuleField& field) {
        // Depends on GetObject(i) giving the i-th shape added, so the constructor must keep adding
        // in the order of positions.
        for (int i = 0; i < field.count; ++i) world->GetObject(uint64_t(i))->SetCentre(field.positions[size_t(i)]);
    }
    // Broad phase alone, then its dirty objects rest; answers the pair count.
    uint64_t BroadPhase(bool parallel) {
        CCollisionBroadPhase* bp = world->GetBroadPhase();
        bp->SetParallel(parallel);
        // A failed update looks the same as a field without pairs; callers treat both as an error.
        if (!bp->Update(nullptr)) return 0;
        bp->ResetDirty(true);
        return bp->GetPairCount();
    }
    // The whole frame with contact tests; answers the hits delivered.
    uint64_t Frame() {
        g_worldBenchHits = 0;
        // Order matters: pairs are processed only after a successful update, and processing them
        // is what fills the counter returned below.
        if (!world->Update(false, false, false, true, nullptr) || !world->ProcessPairs()) return 0;
        return g_worldBenchHits;
    }
    CCollisionWorld* world = nullptr;
    bool ok = true;
    gp::LazyConcreteFunctionoid<S_CE_BNP_INPUT*, S_CE_BNP_OUTPUT*> handler{&WorldBenchCountHit};
};

struct BenchRays {
    explicit BenchRays(const CapsuleField& field) {
        std::mt19937 random(99);
        // Heights within 0.5 of the centres' plane meet the straight part of the capsules, not the
        // round caps. The angle covers a full turn, and cosine with sine gives a unit direction,
        // so a ray's length can be applied as a plain factor.
        std::uniform_real_distribution<float> place(0.0f, field.side), height(-0.5f, 0.5f), angle(0.0f, 6.2831855f);
        for (int i = 0; i < kWorldBenchRays; ++i) {
            const float a = angle(random);
            rays.push_back(S_RAY{Vector4{place(random), height(random), place(random), 0},
                                 Vector4{std::cos(a), 0, std::sin(a), 0}});
        }
    }
    std::vector<S_RAY> rays;
};

// The nearest hit within the length over every object.
CCollisionShape* WorldBenchLoopRay(CCollisionWorld* world, const S_RAY& ray) {
    CCollisionShape* best = nullptr;
    // Distances are compared squared, which saves a root per hit. Starting at 10 * 10 = 100 also
    // enforces the ray length: a hit 11 units away gives 121 and is dropped. On equal distances
    // the lower index stays.
    float nearest = kWorldBenchRayLength * kWorldBenchRayLength;
    for (uint64_t i = 0; i < world->GetObjectCount(); ++i) {
        Vector4 p{}, n{};
        CCollisionShape* s = world->GetObject(i);
        if (!s->RayCast(&p, &n, ray, nullptr)) continue;
        const float dx = p.x - ray.origin.x, dy = p.y - ray.origin.y, dz = p.z - ray.origin.z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < nearest) nearest = d, best = s;
    }
    return best;
}

void BM_WorldRayAgainstLoop(benchmark::State& state) {
    CapsuleField field(int(state.range(0)));
    OurWorld ours(field);
    BenchRays rays(field);
    if (!ours.ok || ours.BroadPhase(false) == 0) return state.SkipWithError("our world failed to build");
    int hits = 0;
    for (const S_RAY& r : rays.rays) {
        Vector4 p{}, n{};
        CCollisionShape* a = ours.world->RayCast(&p, &n, r, kWorldBenchRayLength);
        // Compares shape pointers, so both must name the same capsule or both must miss. This runs
        // before timing starts.
        if (a != WorldBenchLoopRay(ours.world, r)) return state.SkipWithError("our ray disagrees with the loop");
        hits += a != nullptr;
    }
    // If every ray missed, the two sides would agree without proving anything.
    if (hits == 0) return state.SkipWithError("no ray hit anything");
    // Only the loop's lambda advances this, so both sides cast the same ray in one step. The
    // remainder wraps it: after ray 255 comes 256 % 256 = 0.
    size_t next = 0;
    benchside::RunPair(
        state, "loop", 1.0,
        [&] {
            Vector4 p{}, n{};
            benchmark::DoNotOptimize(ours.world->RayCast(&p, &n, rays.rays[next % rays.rays.size()], kWorldBenchRayLength));
            return true;
        },
        [&] {
            benchmark::DoNotOptimize(WorldBenchLoopRay(ours.world, rays.rays[next++ % rays.rays.size()]));
            return true;
        });
}
BENCHMARK(BM_WorldRayAgainstLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The threaded broad phase beside the serial one over the same field in the same loop;
// both must find the same pairs every frame. serial_ratio = serial time / threaded time.
void BM_WorldBroadPhaseOpenMpAgainstSerial(benchmark::State& state) {
    CapsuleField field(int(state.range(0)));
    OurWorld serial(field), parallel(field);
    if (!serial.ok || !parallel.ok) return state.SkipWithError("our world failed to build");
    uint64_t parallelPairs = 0;
    benchside::PairTimes times;
    // Has to run before alone: it moves the field and stores the pair count that alone compares
    // against after placing the same positions in its own world.
    auto threaded = [&] {
        field.NextFrame();
        parallel.Place(field);
        parallelPairs = parallel.BroadPhase(true);
        return parallelPairs > 0;
    };
    auto alone = [&] {
        serial.Place(field);
        return serial.BroadPhase(false) == parallelPairs;
    };
    for (auto _ : state)
        if (!benchside::TimeStep(state, times, threaded, alone)) break;
    benchside::ReportPair(state, times, "serial", 1.0);
    // Left out after an error or when no time was measured, which would divide by zero.
    if (!state.error_occurred() && times.ours > 0.0) state.counters["serial_ratio"] = times.peer / times.ours;
}
BENCHMARK(BM_WorldBroadPhaseOpenMpAgainstSerial)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

#ifdef OVT_HAVE_BULLET

// Bullet keeps plain pointers to what it is given, so member order matters: the world is declared
// after the configuration, dispatcher and broad phase it uses, and is destroyed before them. All
// objects share one capsule shape, whose height excludes the caps: 2 * 0.5 = 1.0. Its axis is y,
// so the identity rotation matches our capsules.
struct PeerWorld {
    explicit PeerWorld(const CapsuleField& field)
        : dispatcher(&configuration), world(&dispatcher, &broadphase, &configuration),
          capsule(kWorldBenchRadius, 2.0f * kWorldBenchHalfLength) {
        objects.reserve(size_t(field.count));
        for (const Vector4& p : field.positions) {
            objects.push_back(std::make_unique<btCollisionObject>());
            btCollisionObject* o = objects.back().get();
            o->setCollisionShape(&capsule);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            world.addCollisionObject(o);
        }
    }
    ~PeerWorld() {
        // The objects are declared last and so are freed first; without this removal the world
        // would be left with dangling pointers while it shuts down.
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
    void Place(const CapsuleField& field) {
        for (size_t i = 0; i < objects.size(); ++i) {
            const Vector4& p = field.positions[i];
            objects[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        }
    }
    uint64_t BroadPhase() {
        // Pairs are found from the stored boxes, so these must be refreshed after Place moved the
        // objects.
        world.updateAabbs();
        world.computeOverlappingPairs();
        return uint64_t(broadphase.getOverlappingPairCache()->getNumOverlappingPairs());
    }
    uint64_t Frame() {
        // Includes the box update and the pair search, so BroadPhase need not be called first.
        world.performDiscreteCollisionDetection();
        uint64_t touching = 0;
        // A manifold can exist for a pair whose boxes overlap while the capsules do not touch;
        // only those with contact points count.
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) touching += dispatcher.getManifoldByIndexInternal(m)->getNumContacts() > 0;
        return touching;
    }
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    btCapsuleShape capsule;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
};

// Each frame moves every capsule on both sides, then runs the step of each: a count of
// zero (no pair, no hit) means the work was not done.
void WorldBenchFrames(benchmark::State& state, uint64_t (*ours)(OurWorld&), uint64_t (PeerWorld::*peer)()) {
    CapsuleField field(int(state.range(0)));
    OurWorld our(field);
    PeerWorld their(field);
    if (!our.ok) return state.SkipWithError("our world failed to build");
    benchside::RunPair(
        state, "bullet", 1.0,
        [&] {
            // The field moves here only, and the other lambda places the same positions, so both
            // worlds see the same frame.
            field.NextFrame();
            our.Place(field);
            return ours(our) > 0;
        },
        [&] {
            their.Place(field);
            return (their.*peer)() > 0;
        });
}

void BM_WorldBroadPhase(benchmark::State& state) {
    WorldBenchFrames(state, [](OurWorld& w) { return w.BroadPhase(false); }, &PeerWorld::BroadPhase);
}
BENCHMARK(BM_WorldBroadPhase)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_WorldFrameWithContacts(benchmark::State& state) {
    // The two counts differ in kind, delivered hits here and touching manifolds there, so they are
    // tested against zero and never against each other.
    WorldBenchFrames(state, [](OurWorld& w) { return w.Frame(); }, &PeerWorld::Frame);
}
BENCHMARK(BM_WorldFrameWithContacts)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_WorldRay(benchmark::State& state) {
    CapsuleField field(int(state.range(0)));
    OurWorld ours(field);
    PeerWorld peer(field);
    BenchRays rays(field);
    if (!ours.ok || ours.BroadPhase(false) == 0) return state.SkipWithError("our world failed to build");
    peer.BroadPhase();
    auto peerRay = [&](const S_RAY& r) {
        const btVector3 from(r.origin.x, r.origin.y, r.origin.z);
        // Bullet takes end points instead of a length; the unit direction makes this segment
        // exactly 10 units long.
        const btVector3 to = from + btVector3(r.direction.x, r.direction.y, r.direction.z) * kWorldBenchRayLength;
        btCollisionWorld::ClosestRayResultCallback result(from, to);
        peer.world.rayTest(from, to, result);
        return result.hasHit();
    };
    // Both must agree on which rays hit (Bullet's capsule has a small margin).
    int ourHits = 0, peerHits = 0;
    for (const S_RAY& r : rays.rays) {
        Vector4 p{}, n{};
        ourHits += ours.world->RayCast(&p, &n, r, kWorldBenchRayLength) != nullptr;
        peerHits += peerRay(r);
    }
    // Integer division gives 256 / 20 = 12, so totals of 120 and 132 pass while 120 and 133 stop
    // the run. Totals are compared, not single rays.
    if (ourHits == 0 || std::abs(ourHits - peerHits) > kWorldBenchRays / 20) {
        return state.SkipWithError("ray answers of the two sides disagree");
    }
    size_t next = 0;
    benchside::RunPair(
        state, "bullet", 1.0,
        [&] {
            Vector4 p{}, n{};
            benchmark::DoNotOptimize(ours.world->RayCast(&p, &n, rays.rays[next % rays.rays.size()], kWorldBenchRayLength));
            return true;
        },
        [&] {
            benchmark::DoNotOptimize(peerRay(rays.rays[next++ % rays.rays.size()]));
            return true;
        });
}
BENCHMARK(BM_WorldRay)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

#endif  // OVT_HAVE_BULLET

}  // namespace
}  // namespace physicsbench
