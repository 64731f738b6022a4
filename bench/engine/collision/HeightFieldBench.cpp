// Heightfield queries on the stage-sized terrain (224 x 224 cells, the mesh benchmarks'
// heights) as a heightfield image: rays and sphere contacts side by side with Bullet's
// heightfield shape (its default triangulation is our split flag 0), height-and-normal
// lookups beside a bare bilinear lookup, capsule sweeps, and the lookup rate on every
// core. Ratio = peer time / ours; every side is checked for agreement first.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/engine/collision/BulletPeerShapes.h"
#include "bench/engine/collision/BulletRayCallback.h"
#include "bench/engine/collision/CollisionCases.h"
#include "bench/engine/collision/MeshTerrainCases.h"
#include "bench/engine/collision/SideBySide.h"
#include "engine/collision/Geometry.h"
#include "engine/collision/HeightField.h"
#include "engine/collision/HeightFieldRay.h"
#include "engine/collision/HeightFieldShapeQueries.h"
#include "engine/collision/HeightFieldSurface.h"
#include "engine/collision/MeshCapsuleQueries.h"
#include "engine/collision/MeshQueries.h"
#include "engine/collision/RayCast.h"
#include "engine/collision/ShapeOps.h"
#include "tools/collision/HeightFieldWriter.h"

#ifdef OVT_HAVE_BULLET
#include <btBulletCollisionCommon.h>

#include <BulletCollision/CollisionDispatch/SphereTriangleDetector.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#endif

namespace collisionbench {
namespace {

// One instance of this is shared by the heightfield benchmarks, so both sides query one surface.
// The Bullet shape reads its samples straight from heights, so that vector must not be resized or
// freed once the shape has been built.
struct HeightFieldTerrain {
    collisiontest::PlacedHeightField placed;
    // Row-major with 225 samples to a row, so column c of row r sits at r * 225 + c. They are read
    // back from the loaded field, so the peers see the same rounded heights as our side.
    std::vector<float> heights;  // dequantised, for the peers
    float minimum = 0, maximum = 0;
};

// The mesh benchmarks' terrain (224 cells of 1 m, amplitude 4, seed 12), centred on the
// origin with the height range centred on 0, as the peer places its shape.
const HeightFieldTerrain& GetHeightFieldTerrain() {
    // A function-local static is initialised by one thread while the others wait, which matters
    // because the threaded benchmark calls this from each of its threads. The object is never
    // deleted, so references and pointers into it hold for the whole run.
    static HeightFieldTerrain* terrain = [] {
        auto* t = new HeightFieldTerrain;
        const auto layout = collisiontest::QuantiseHeightField(224, 224, 1.0f, collisiontest::MakeTerrainHeights(224, 4.0f, 12),
                                                               collisiontest::HeightFieldSplits::None);
        if (!t->placed.Load(collisiontest::WriteHeightFieldImage(layout))) {
            std::fprintf(stderr, "heightfield image refused\n");
            std::abort();
        }
        // With the centre at the origin, x and z each run from -112 to 112 and world coordinates
        // equal the ones Bullet's centred shape uses, so no case has to be moved for the peer.
        fzgl::SetHeightfieldCentre(&t->placed.placement, Vector4{0, 0, 0, 0});
        const fzgl::CHeightField& f = *t->placed.field;
        t->minimum = f.GetMinimumHeight();
        t->maximum = f.GetMaximumHeight();
        // The bounds are inclusive because 224 cells need 225 samples a side, 50,625 in all. Rows
        // must be the outer loop: the bilinear lookup and Bullet both step by one value per column
        // and 225 per row.
        for (uint32_t r = 0; r <= 224; ++r) {
            for (uint32_t c = 0; c <= 224; ++c) t->heights.push_back(f.GetSampleHeight(c, r));
        }
        return t;
    }();
    return *terrain;
}

// GetHeight answers on the scale of the stored samples; taking the shift off gives y in the frame
// centred on 0, where the benchmarks place their shapes.
float SurfaceY(float x, float z) {
    const fzgl::CHeightField& f = *GetHeightFieldTerrain().placed.field;
    return f.GetHeight(x, z) - f.GetShiftY();
}

// Nearest surface point under a point by plain bilinear interpolation of the samples:
// the least any height lookup must do.
float BareBilinearHeight(const HeightFieldTerrain& t, float x, float z) {
    // Moves the centred range -112..112 to grid units 0..224; cells are 1 m, so no scaling is
    // needed. For x = -110.25, lx is 1.75, giving column 1 and fraction 0.75.
    const float lx = x + 112.0f, lz = z + 112.0f;
    int c = int(lx), r = int(lz);
    // The last cell starts at 223, and the lookup reads one sample further in both directions. At
    // x = z = 112 the clamp gives cell 223 with fraction 1, and the farthest read is 223 * 225 +
    // 223 + 226 = 50,624, the last sample.
    c = c < 0 ? 0 : (c > 223 ? 223 : c);
    r = r < 0 ? 0 : (r > 223 ? 223 : r);
    const float fx = lx - float(c), fz = lz - float(r);
    const float* row = t.heights.data() + size_t(r) * 225 + size_t(c);
    // row[225] and row[226] are the same two columns one row on. With corners 1, 2 and 3, 4 and
    // both fractions 0.5, a is 1.5, b is 3.5 and the result 2.5.
    const float a = row[0] + (row[1] - row[0]) * fx, b = row[225] + (row[226] - row[225]) * fx;
    return a + (b - a) * fz;
}

void BM_HeightFieldHeightAndNormal(benchmark::State& state) {
    const HeightFieldTerrain& t = GetHeightFieldTerrain();
    const fzgl::CHeightField& f = *t.placed.field;
    ShapeRng rng(61);
    std::vector<Vector4> points;
    for (int i = 0; i < kCaseCount; ++i) points.push_back(Vector4{rng.Uniform(-111, 111), 0, rng.Uniform(-111, 111), 0});
    // Both must answer the same height up to the triangulation's difference from the
    // bilinear patch (well under the terrain's 8 m of relief).
    for (const Vector4& p : points) {
        Vector4 n;
        const float ours = fzgl::GetHeightFieldHeightAndNormal(f, &n, p.x, p.z);
        // Our height is centred while the bare one is on the stored scale, hence the added shift.
        // The normal test is written negated so that a NaN component fails it too.
        if (std::fabs(ours + f.GetShiftY() - BareBilinearHeight(t, p.x, p.z)) > 0.5f || !(n.y > 0.0f)) {
            state.SkipWithError("the lookups disagree");
            return;
        }
    }
    benchside::TimeSideBySide(
        state, kCaseCount, "bilinear",
        [&](int i) {
            Vector4 n;
            const float h = fzgl::GetHeightFieldHeightAndNormal(f, &n, points[i].x, points[i].z);
            return h == h && n.y > 0.0f;
        },
        [&](int i) { return BareBilinearHeight(t, points[i].x, points[i].z) > -1e9f; }, [](int) {});
    state.SetLabel("height and smoothed normal vs bare bilinear height");
}
BENCHMARK(BM_HeightFieldHeightAndNormal);

// The lookup on every core at once: rate per thread against the one-thread rate.
void BM_HeightFieldHeightThreads(benchmark::State& state) {
    const fzgl::CHeightField& f = *GetHeightFieldTerrain().placed.field;
    // The thread index goes into the seed, so thread 0 draws from 62, thread 1 from 63 and so on,
    // and the threads look up different points in the one shared field.
    ShapeRng rng(62 + uint32_t(state.thread_index()));
    std::vector<Vector4> points;
    for (int i = 0; i < kCaseCount; ++i) points.push_back(Vector4{rng.Uniform(-111, 111), 0, rng.Uniform(-111, 111), 0});
    int64_t done = 0;
    for (auto _ : state) {
        float sum = 0;
        for (const Vector4& p : points) {
            Vector4 n;
            sum += fzgl::GetHeightFieldHeightAndNormal(f, &n, p.x, p.z);
        }
        // Without this the compiler would be free to drop the lookups, as nothing else reads the
        // sum.
        benchmark::DoNotOptimize(sum);
        done += kCaseCount;
    }
    state.counters["lookups_per_s"] = benchmark::Counter(double(done), benchmark::Counter::kIsRate);
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_HeightFieldHeightThreads)->Threads(1)->ThreadPerCpu()->UseRealTime();

void BM_HeightFieldCapsuleSweep(benchmark::State& state) {
    const fzgl::S_HEIGHTFIELD_PLACEMENT& placement = GetHeightFieldTerrain().placed.placement;
    ShapeRng rng(63);
    std::vector<S_CAPSULE> capsules;
    std::vector<Vector4> motions;
    for (int i = 0; i < kCaseCount; ++i) {
        const float x = rng.Uniform(-100, 100), z = rng.Uniform(-100, 100);
        S_CAPSULE c;
        // Half length 0.5 plus radius 0.4 puts the capsule's foot 0.9 below its centre. With the
        // centre 1.1 to 1.8 above the surface, the gap straight down is 0.2 to 0.9, within the 1.0
        // that each motion falls.
        fzgl::SetCapsule(&c, Vector4{x, SurfaceY(x, z) + 1.0f + rng.Uniform(0.1f, 0.8f), z, 0}, Vector4{0, 1, 0, 0}, 0.5f,
                         0.4f);
        capsules.push_back(c);
        motions.push_back(Vector4{rng.Uniform(-0.5f, 0.5f), -1.0f, rng.Uniform(-0.5f, 0.5f), 0});
    }
    int hits = 0;
    for (auto _ : state) {
        // Reset on each pass so that the counter holds the hits of one pass, whatever the
        // iteration count. Using the results this way also keeps the sweeps from being optimised
        // away.
        hits = 0;
        for (int i = 0; i < kCaseCount; ++i) {
            float t;
            Vector4 n;
            hits += fzgl::SweepCapsuleHeightField(placement, &t, &n, capsules[i], motions[i]) ? 1 : 0;
        }
    }
    if (hits < kCaseCount / 4) state.SkipWithError("too few sweeps reached the ground");
    state.counters["sweeps_per_s"] = benchmark::Counter(double(state.iterations()) * kCaseCount, benchmark::Counter::kIsRate);
    state.counters["hits"] = hits;
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_HeightFieldCapsuleSweep);

#ifdef OVT_HAVE_BULLET

struct HeightFieldRayCase {
    S_RAY ray;
    float length;
};

// Short rays reach down a few metres from just above the ground; long ones run nearly
// level across about 50 cells. Origins stay inside the field's box, where both sides
// measure the length from the origin.
std::vector<HeightFieldRayCase> HeightFieldRays(uint32_t seed, bool longRays) {
    const HeightFieldTerrain& t = GetHeightFieldTerrain();
    const float top = 0.5f * (t.maximum - t.minimum) + 0.9f;
    ShapeRng rng(seed);
    std::vector<HeightFieldRayCase> out;
    for (int i = 0; i < kCaseCount; ++i) {
        const float x = rng.Uniform(-80, 80), z = rng.Uniform(-80, 80);
        Vector4 d = longRays ? Vector4{rng.Uniform(-1, 1), rng.Uniform(-0.12f, -0.02f), rng.Uniform(-1, 1), 0}
                             : Vector4{rng.Uniform(-0.5f, 0.5f), -1.0f, rng.Uniform(-0.5f, 0.5f), 0};
        // The y component is at most -0.02, so the length divided by is never 0. A unit direction
        // makes the case's length a distance in metres on both sides.
        d = WithW(d * (1.0f / Length3(d)), 0.0f);
        const float y = std::fmin(SurfaceY(x, z) + rng.Uniform(0.5f, 3.0f), top);
        // The most slanted short direction is (0.5, -1, 0.5), of length 1.225, so 3 m of ray drop
        // only 2.45 m. An origin 3 m above level ground then misses, which gives both outcomes to
        // compare.
        out.push_back({S_RAY{Vector4{x, y, z, 0}, d}, longRays ? 50.0f : 3.0f});
    }
    return out;
}

// Returns the distance in metres, or -1 for a miss; a real distance can't be negative, so callers
// test the sign. A point found beyond the length also counts as a miss, as Bullet's segment ends
// there.
float OurRayDistance(const HeightFieldRayCase& c) {
    const fzgl::S_RAY_QUERY_OPTIONS options{0, c.length};
    Vector4 p, n;
    if (!fzgl::CastRayHeightField(&p, &n, GetHeightFieldTerrain().placed.placement, c.ray, &options)) return -1.0f;
    const float t = Length3(p - c.ray.origin);
    return t <= c.length ? t : -1.0f;
}

btVector3 HeightFieldToBt(const Vector4& v) { return btVector3(v.x, v.y, v.z); }

// Cases built in contact: both sides must find every one before they are timed.
template <typename Ours, typename Peer>
bool TimeContactsSideBySide(benchmark::State& state, Ours& ours, Peer& peer) {
    for (int i = 0; i < kCaseCount; ++i) {
        if (!ours(i) || !peer(i)) {
            // Our side is asked again to tell who failed: if it does find the contact, the test
            // above can only have failed on the peer.
            state.SkipWithError(ours(i) ? "the peer found no contact" : "our side found no contact");
            return false;
        }
    }
    benchside::TimeSideBySide(state, kCaseCount, "bullet", ours, peer, [](int) {});
    return true;
}

// Built on first use and kept for the run. Bullet stores the pointer to the samples instead of
// copying them, which is why the terrain's vector has to outlive the shape.
btHeightfieldTerrainShape& GetBulletHeightField() {
    static btHeightfieldTerrainShape* shape = [] {
        const HeightFieldTerrain& t = GetHeightFieldTerrain();
        // The counts are samples, not cells. The 1 makes y the up axis, false leaves the default
        // diagonals, and the two heights set the range Bullet centres: a stored height h ends up
        // at h - (minimum + maximum) / 2.
        auto* s = new btHeightfieldTerrainShape(225, 225, t.heights.data(), t.minimum, t.maximum, 1, false);
        // Bullet gives shapes a collision margin by default, which would pad the peer's surface
        // and move its contacts away from ours.
        s->setMargin(0.0f);
        s->buildAccelerator();
        return s;
    }();
    return *shape;
}

// best is a fraction of the segment, so 0.4 on a 50 m ray is 20 m. Misses give -1 as on our side,
// which lets the two results be compared directly.
float BulletRayDistance(const HeightFieldRayCase& c) {
    const btVector3 from = HeightFieldToBt(c.ray.origin);
    const btVector3 to = HeightFieldToBt(c.ray.origin + c.ray.direction * c.length);
    ClosestRayCallback cb(from, to);
    GetBulletHeightField().performRaycast(&cb, from, to);
    return cb.hit ? cb.best * c.length : -1.0f;
}

void HeightFieldRayVsBullet(benchmark::State& state, bool longRays) {
    const std::vector<HeightFieldRayCase> rays = HeightFieldRays(longRays ? 72 : 71, longRays);
    int disagree = 0, hits = 0, thin = 0;
    for (int i = 0; i < kCaseCount; ++i) {
        const float a = OurRayDistance(rays[i]), b = BulletRayDistance(rays[i]);
        hits += a >= 0 ? 1 : 0;
        // The allowed gap grows with distance: about 0.001 near the origin, 0.051 at 50 m. When
        // both miss, a and b are -1, and gap and allowance are both 0, so <= is needed for the
        // pair to count as agreement.
        if ((a < 0) == (b < 0) && std::fabs(a - b) <= 1e-3f * (1 + b)) continue;
        // The march samples once a cell: a ray that dips into a bump and out again within
        // one cell length keeps going. Counted apart when the ray comes out again within 1.5 m
        // of the peer's hit.
        bool reemerges = false;
        // Walks on past Bullet's hit in 1 cm steps, about 150 of them. The b >= 0 test keeps the
        // loop from running when Bullet missed, so a hit found by our side alone is not excused as
        // thin.
        for (float s = b + 0.01f; b >= 0 && s < b + 1.5f; s += 0.01f) {
            const Vector4 p = rays[i].ray.origin + rays[i].ray.direction * s;
            reemerges = reemerges || p.y > SurfaceY(p.x, p.z);
        }
        // Stepping over a bump can only lose a hit or delay it. A hit of ours nearer than Bullet's
        // is therefore still counted as a disagreement.
        if (reemerges && (a < 0 || a > b)) {
            ++thin;
            continue;
        }
        if (++disagree <= 5) {
            std::fprintf(stderr, "case %d ours %g bullet %g origin (%g %g %g) direction (%g %g %g)\n", i, a, b,
                         rays[i].ray.origin.x, rays[i].ray.origin.y, rays[i].ray.origin.z, rays[i].ray.direction.x,
                         rays[i].ray.direction.y, rays[i].ray.direction.z);
        }
    }
    state.counters["disagree"] = disagree;
    state.counters["thin_crossings"] = thin;
    state.counters["hits"] = hits;
    // A ray through a shared edge may slip between two triangles on either side.
    if (disagree > kCaseCount / 1000) {
        state.SkipWithError("the peer disagrees");
        return;
    }
    benchside::TimeSideBySide(
        state, kCaseCount, "bullet", [&](int i) { return OurRayDistance(rays[i]) >= 0; },
        [&](int i) { return BulletRayDistance(rays[i]) >= 0; }, [](int) {});
    state.SetLabel(longRays ? "rays across ~50 cells" : "short rays (3 m)");
}
void BM_VsBullet_HeightFieldRayShort(benchmark::State& state) { HeightFieldRayVsBullet(state, false); }
void BM_VsBullet_HeightFieldRayLong(benchmark::State& state) { HeightFieldRayVsBullet(state, true); }
BENCHMARK(BM_VsBullet_HeightFieldRayShort);
BENCHMARK(BM_VsBullet_HeightFieldRayLong);

// Bullet hands over the triangles near the sphere one at a time, and this keeps the lowest signed
// distance seen: 0.1, -0.05 and -0.2 leave -0.2. Each query needs a new object, because the value
// is carried from triangle to triangle.
struct HeightFieldSphereCallback : btTriangleCallback {
    HeightFieldSphereCallback(btSphereShape* s, const btTransform& at) : sphere(s), where(at) {}
    void processTriangle(btVector3* v, int, int) override {
        btTriangleShape triangle(v[0], v[1], v[2]);
        triangle.setMargin(0.0f);
        SphereTriangleDetector detector(sphere, &triangle, 0.0f);
        btDiscreteCollisionDetectorInterface::ClosestPointInput input;
        input.m_transformA = where;
        // The triangle's corners are already in the terrain's frame, which sits unrotated at the
        // origin, so only the sphere needs a transform.
        input.m_transformB.setIdentity();
        btPointCollector out;
        detector.getClosestPoints(input, out, nullptr);
        if (out.m_hasResult && out.m_distance < deepest) deepest = out.m_distance;
    }
    btSphereShape* sphere;
    btTransform where;
    // Starting at 0 means only penetration is recorded; a sphere that merely touches leaves it at
    // 0 and counts as no contact.
    btScalar deepest = 0.0f;
};

// Spheres sunk 0.05 to 0.3 into the ground: both sides must report a contact.
void BM_VsBullet_HeightFieldSphereManifold(benchmark::State& state) {
    const fzgl::CHeightField& f = *GetHeightFieldTerrain().placed.field;
    btHeightfieldTerrainShape& shape = GetBulletHeightField();
    ShapeRng rng(73);
    std::vector<S_SPHERE> spheres;
    std::vector<std::unique_ptr<btSphereShape>> peers;
    for (int i = 0; i < kCaseCount; ++i) {
        const float x = rng.Uniform(-100, 100), z = rng.Uniform(-100, 100), r = rng.Uniform(0.3f, 1.0f);
        S_SPHERE s;
        // With the surface at 1.0, r = 0.5 and a sink of 0.2, the centre is at 1.3 and the bottom
        // of the sphere at 0.8.
        fzgl::SetSphere(&s, Vector4{x, SurfaceY(x, z) + r - rng.Uniform(0.05f, 0.3f), z, 0}, r);
        spheres.push_back(s);
        peers.push_back(std::make_unique<btSphereShape>(r));
    }
    auto ours = [&](int i) {
        fzgl::S_CONTACT_MANIFOLD m;
        // The field is passed without its placement, so the sphere has to be in the centred frame
        // already; SurfaceY and the placement at the origin see to that.
        return fzgl::ContactManifoldShapeHeightfield(&m, spheres[i], f) == 1;
    };
    auto peer = [&](int i) {
        btTransform at;
        at.setIdentity();
        at.setOrigin(HeightFieldToBt(spheres[i].centre));
        HeightFieldSphereCallback cb(peers[i].get(), at);
        const btVector3 r(spheres[i].radius, spheres[i].radius, spheres[i].radius);
        shape.processAllTriangles(&cb, HeightFieldToBt(spheres[i].centre) - r, HeightFieldToBt(spheres[i].centre) + r);
        return cb.deepest < 0.0f;
    };
    if (!TimeContactsSideBySide(state, ours, peer)) return;
    state.SetLabel("sphere contact: ours samples the surface, the peer tests every triangle in the box");
}
BENCHMARK(BM_VsBullet_HeightFieldSphereManifold);


// Capsules upright and boxes lying flat, placed so that their lowest point under which
// the surface is highest sits 0.05 to 0.3 below it: both sides must find the contact.
void ConvexManifoldVsBullet(benchmark::State& state, bool boxes) {
    const fzgl::CHeightField& f = *GetHeightFieldTerrain().placed.field;
    btHeightfieldTerrainShape& terrain = GetBulletHeightField();
    ShapeRng rng(boxes ? 75 : 74);
    std::vector<S_CAPSULE> capsules;
    std::vector<S_ORIENTED_BOX> boxList;
    std::vector<std::unique_ptr<btConvexShape>> peers;
    std::vector<btTransform> places;
    for (int i = 0; i < kCaseCount; ++i) {
        const float x = rng.Uniform(-100, 100), z = rng.Uniform(-100, 100), depth = rng.Uniform(0.05f, 0.3f);
        btTransform at;
        at.setIdentity();
        if (boxes) {
            const Vector4 half{rng.Uniform(0.2f, 0.5f), rng.Uniform(0.2f, 0.5f), rng.Uniform(0.2f, 0.5f), 0};
            float highest = -1e30f;
            for (float sx : {-1.0f, 1.0f}) {
                for (float sz : {-1.0f, 1.0f}) highest = std::fmax(highest, SurfaceY(x + sx * half.x, z + sz * half.z));
            }
            S_ORIENTED_BOX box;
            // With highest at 2.0, depth 0.1 and half.y 0.4 the centre is at 2.3 and the flat
            // bottom face at 1.9, which is 0.1 under the highest corner sample.
            fzgl::SetOrientedBox(&box, Vector4{x, highest - depth + half.y, z, 0}, Vector4{1, 0, 0, 0}, Vector4{0, 1, 0, 0},
                                 Vector4{0, 0, 1, 0}, half);
            boxList.push_back(box);
            auto shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
            shape->setMargin(0.0f);
            peers.push_back(std::move(shape));
            at.setOrigin(HeightFieldToBt(box.centre));
        } else {
            const float radius = rng.Uniform(0.2f, 0.5f), half = rng.Uniform(0.2f, 0.8f);
            S_CAPSULE capsule;
            fzgl::SetCapsule(&capsule, Vector4{x, SurfaceY(x, z) - depth + radius + half, z, 0}, Vector4{0, 1, 0, 0}, half,
                             radius);
            capsules.push_back(capsule);
            // Bullet takes the full distance between the cap centres where ours takes half of it.
            // Its capsule runs along y, so an identity rotation is enough for an upright one.
            peers.push_back(std::make_unique<btCapsuleShape>(radius, 2.0f * half));
            at.setOrigin(HeightFieldToBt(capsule.centre));
        }
        places.push_back(at);
    }
    auto ours = [&](int i) {
        fzgl::S_CONTACT_MANIFOLD m;
        return (boxes ? fzgl::ContactManifoldShapeHeightfield(&m, boxList[i], f)
                      : fzgl::ContactManifoldShapeHeightfield(&m, capsules[i], f)) == 1;
    };
    auto peer = [&](int i) {
        DeepestConvexCallback cb(peers[i].get(), places[i]);
        btVector3 lo, hi;
        peers[i]->getAabb(places[i], lo, hi);
        terrain.processAllTriangles(&cb, lo, hi);
        return cb.deepest < 0.0f;
    };
    if (!TimeContactsSideBySide(state, ours, peer)) return;
    state.SetLabel(boxes ? "box contact: ours samples the lowest face, the peer runs its pair detector per triangle"
                         : "capsule contact: ours samples both ends, the peer runs its pair detector per triangle");
}
void BM_VsBullet_HeightFieldCapsuleManifold(benchmark::State& state) { ConvexManifoldVsBullet(state, false); }
void BM_VsBullet_HeightFieldBoxManifold(benchmark::State& state) { ConvexManifoldVsBullet(state, true); }
BENCHMARK(BM_VsBullet_HeightFieldCapsuleManifold);
BENCHMARK(BM_VsBullet_HeightFieldBoxManifold);

// Capsules sunk 0.05 to 0.3 into the triangle-mesh terrain: our contact planes against
// the peer's pair detector on every triangle of the same surface in the capsule's box
// (its heightfield shape over the mesh's own heights, centred on their range).
void BM_VsBullet_MeshCapsuleContacts(benchmark::State& state) {
    const TerrainBench& terrain = GetTerrainBench();
    static btHeightfieldTerrainShape* peerTerrain = nullptr;
    static float lift = 0.0f;
    static std::vector<float> heights;
    // The library may call this function several times while it settles the iteration count. The
    // guard keeps heights from being appended twice, and the vector is static because the shape
    // goes on reading from it.
    if (peerTerrain == nullptr) {
        float lo = 1e30f, hi = -1e30f;
        for (const Vector4& v : terrain.vertices) {
            // Takes the vertices in their stored order, so the list must hold the 225 x 225 grid
            // row by row for Bullet's shape to describe the same surface.
            heights.push_back(v.y);
            lo = std::fmin(lo, v.y);
            hi = std::fmax(hi, v.y);
        }
        // Bullet centres its shape on the middle of the height range but the mesh is not moved.
        // With heights from -3 to 5, lift is 1, and a capsule at y = 2 over the mesh has to be
        // tested at y = 1 by the peer.
        lift = 0.5f * (lo + hi);
        peerTerrain = new btHeightfieldTerrainShape(225, 225, heights.data(), lo, hi, 1, false);
        peerTerrain->setMargin(0.0f);
    }
    ShapeRng rng(76);
    std::vector<S_CAPSULE> capsules;
    std::vector<std::unique_ptr<btCapsuleShape>> peers;
    for (int i = 0; i < kCaseCount; ++i) {
        const float x = rng.Uniform(-100, 100), z = rng.Uniform(-100, 100);
        const float radius = rng.Uniform(0.2f, 0.5f), half = rng.Uniform(0.2f, 0.8f);
        Vector4 p, n;
        const S_RAY down{{x, 50, z, 0}, {0, -1, 0, 0}};
        if (!CastRayTriangleMesh(&p, &n, terrain.mesh.instance, down, nullptr)) {
            state.SkipWithError("terrain ray missed");
            return;
        }
        S_CAPSULE c;
        fzgl::SetCapsule(&c, Vector4{x, p.y - rng.Uniform(0.05f, 0.3f) + radius + half, z, 0}, Vector4{0, 1, 0, 0}, half,
                         radius);
        capsules.push_back(c);
        peers.push_back(std::make_unique<btCapsuleShape>(radius, 2.0f * half));
    }
    auto ours = [&](int i) {
        // The array has to have room for kMeshCapsuleContactCapacity entries, as no size is passed
        // to the call.
        fzgl::S_MESH_CONTACT contacts[fzgl::kMeshCapsuleContactCapacity];
        return fzgl::GetCapsuleMeshContactPlanes(terrain.mesh.instance, contacts, capsules[i]) > 0;
    };
    auto peer = [&](int i) {
        btTransform at;
        at.setIdentity();
        at.setOrigin(HeightFieldToBt(capsules[i].centre) - btVector3(0, lift, 0));
        DeepestConvexCallback cb(peers[i].get(), at);
        btVector3 lo, hi;
        peers[i]->getAabb(at, lo, hi);
        peerTerrain->processAllTriangles(&cb, lo, hi);
        return cb.deepest < 0.0f;
    };
    if (!TimeContactsSideBySide(state, ours, peer)) return;
    state.SetLabel("capsule contact planes on the mesh terrain vs the peer's pair detector per triangle");
}
BENCHMARK(BM_VsBullet_MeshCapsuleContacts);

#endif  // OVT_HAVE_BULLET

}  // namespace
}  // namespace collisionbench
