// Mesh and hull queries side by side with Bullet's triangle-mesh tree and hull shape on
// the same cases after checking that both agree. Ratio = Bullet's time / ours. Built
// only when Bullet is installed.

#ifdef OVT_HAVE_BULLET

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <BulletCollision/CollisionDispatch/SphereTriangleDetector.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <cfloat>
#include <cstdio>
#include <cmath>
#include <memory>

#include "bench/engine/collision/BulletPeerShapes.h"
#include "bench/engine/collision/BulletRayCallback.h"
#include "bench/engine/collision/CollisionCases.h"
#include "bench/engine/collision/MeshTerrainCases.h"
#include "bench/engine/collision/SideBySide.h"
#include "engine/collision/ContactRecord.h"
#include "engine/collision/Geometry.h"
#include "engine/collision/HullQueries.h"
#include "engine/collision/MeshContactQueries.h"
#include "engine/collision/MeshQueries.h"
#include "engine/collision/RayCast.h"
#include "engine/collision/ShapeOps.h"
#include "tools/collision/HullImageWriter.h"

namespace collisionbench {
namespace {

btVector3 ToBt(const Vector4& v) { return btVector3(v.x, v.y, v.z); }

// The shape refers to array, and array refers to the two vectors without copying them, so neither
// vector may grow once array exists. Members are destroyed in reverse order, which takes the shape
// down before the data it reads.
struct BulletTerrain {
    std::vector<int> indices;
    std::vector<float> vertices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

// Built on first use and never freed, so the pointers held inside it stay valid for the whole run.
const BulletTerrain& GetBulletTerrain() {
    static BulletTerrain* t = [] {
        auto* b = new BulletTerrain;
        const TerrainBench& terrain = GetTerrainBench();
        for (const auto& tri : terrain.triangles) {
            // The mesh's 16-bit indices are widened to int because that is the index type this
            // Bullet constructor takes.
            for (uint16_t i : tri) b->indices.push_back(i);
        }
        for (const Vector4& v : terrain.vertices) {
            b->vertices.insert(b->vertices.end(), {v.x, v.y, v.z});
        }
        // Strides are in bytes: 12 for a triangle of three ints and 12 for a packed vertex of
        // three floats, which is why w was left out above.
        b->array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(terrain.triangles.size()), b->indices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(terrain.vertices.size()), b->vertices.data(), 3 * static_cast<int>(sizeof(float)));
        // The constructor builds the tree, so the arrays must be complete by now. true asks for
        // quantised, more compact tree nodes.
        b->shape = std::make_unique<btBvhTriangleMeshShape>(b->array.get(), true);
        b->shape->setMargin(0.0f);
        return b;
    }();
    return *t;
}

struct RayCase {
    S_RAY ray;
    // In metres, as the direction is a unit vector.
    float length;
};

// Short rays (a few metres) from above the hills, half of them reaching the ground;
// long ones cross a quarter of the terrain.
std::vector<RayCase> TerrainRays(uint32_t seed, bool longRays) {
    ShapeRng rng(seed);
    std::vector<RayCase> out;
    for (int i = 0; i < kCaseCount; ++i) {
        const Vector4 o{rng.Uniform(-100, 100), rng.Uniform(4.5f, 6.0f), rng.Uniform(-100, 100), 0};
        Vector4 d = Vector4{rng.Uniform(-0.5f, 0.5f), -1.0f, rng.Uniform(-0.5f, 0.5f), 0};
        d = WithW(d * (1.0f / Length3(d)), 0.0f);
        // A 0.5 m ray from y = 4.5 ends no lower than 4.0, while a 12 m ray drops at least 9.8 m
        // even at the greatest slant, from 6.0 down to -3.8. The short set thus holds rays that
        // stop high and rays that go deep.
        const float length = longRays ? 60.0f : (i % 2 == 0 ? 12.0f : 0.5f);
        out.push_back({S_RAY{o, d}, length});
    }
    return out;
}

void RayVsBullet(benchmark::State& state, bool longRays) {
    const TerrainBench& terrain = GetTerrainBench();
    const BulletTerrain& bt = GetBulletTerrain();
    const std::vector<RayCase> rays = TerrainRays(longRays ? 52 : 51, longRays);
    // Both sides search the same segment: ours is bounded by its length as the peer is
    // by its end point.
    auto ours = [&](int i) {
        const S_RAY_QUERY_OPTIONS options{0, rays[i].length};
        Vector4 p, n;
        if (!CastRayTriangleMesh(&p, &n, terrain.mesh.instance, rays[i].ray, &options)) return -1.0f;
        return Length3(p - rays[i].ray.origin);
    };
    auto peer = [&](int i) {
        const btVector3 from = ToBt(rays[i].ray.origin);
        const btVector3 to = ToBt(rays[i].ray.origin + rays[i].ray.direction * rays[i].length);
        ClosestRayCallback cb(from, to);
        bt.shape->performRaycast(&cb, from, to);
        // best is a fraction of the segment: 0.25 on a 12 m ray is a distance of 3 m.
        return cb.hit ? cb.best * rays[i].length : -1.0f;
    };
    // A ray through a shared edge or vertex of the grid may slip between the two
    // triangles in either implementation: a few such cases in 4096 are counted and
    // printed; more stop the run.
    int disagree = 0;
    for (int i = 0; i < kCaseCount; ++i) {
        const float a = ours(i), b = peer(i);
        // The first test catches a hit on one side only, the second a hit at another distance,
        // with 0.013 allowed at 12 m. Two misses are -1 each, and a difference of 0 is not greater
        // than an allowance of 0, so they agree.
        if ((a < 0) != (b < 0) || std::fabs(a - b) > 1e-3f * (1 + b)) {
            ++disagree;
            std::fprintf(stderr, "case %d ours %g bullet %g origin (%g %g %g) direction (%g %g %g)\n", i, a, b,
                         rays[i].ray.origin.x, rays[i].ray.origin.y, rays[i].ray.origin.z, rays[i].ray.direction.x,
                         rays[i].ray.direction.y, rays[i].ray.direction.z);
        }
    }
    state.counters["disagree"] = disagree;
    // Integer division: for 4096 cases up to 4 disagreements are let through.
    if (disagree > kCaseCount / 1000) {
        state.SkipWithError("the peer disagrees");
        return;
    }
    TimeSideBySide(
        state, kCaseCount, "bullet", [&](int i) { return ours(i) >= 0; }, [&](int i) { return peer(i) >= 0; },
        [](int) {});
    state.SetLabel(longRays ? "long rays (60 m), both bounded" : "short rays, both bounded");
}
void BM_VsBullet_MeshRayShort(benchmark::State& state) { RayVsBullet(state, false); }
void BM_VsBullet_MeshRayLong(benchmark::State& state) { RayVsBullet(state, true); }
BENCHMARK(BM_VsBullet_MeshRayShort);
BENCHMARK(BM_VsBullet_MeshRayLong);

// Answers whether some triangle touches the sphere. hit is never cleared, so each query needs a
// new object.
struct SphereOverlapCallback : btTriangleCallback {
    explicit SphereOverlapCallback(const btSphereShape* s, const btTransform& at) : sphere(s), where(at) {}
    void processTriangle(btVector3* v, int, int) override {
        // Bullet's triangle callback returns nothing and so can't end the walk; once a hit is
        // known, the remaining triangles are passed over here without a detector run.
        if (hit) return;
        btTriangleShape triangle(v[0], v[1], v[2]);
        triangle.setMargin(0.0f);
        SphereTriangleDetector detector(const_cast<btSphereShape*>(sphere), &triangle, 0.0f);
        btDiscreteCollisionDetectorInterface::ClosestPointInput input;
        input.m_transformA = where;
        input.m_transformB.setIdentity();
        btPointCollector out;
        detector.getClosestPoints(input, out, nullptr);
        // A distance of exactly 0 counts, so a sphere that just touches a triangle overlaps it.
        hit = out.m_hasResult && out.m_distance <= 0.0f;
    }
    const btSphereShape* sphere;
    btTransform where;
    bool hit = false;
};

void BM_VsBullet_MeshSphereOverlap(benchmark::State& state) {
    const TerrainBench& terrain = GetTerrainBench();
    const BulletTerrain& bt = GetBulletTerrain();
    ShapeRng rng(53);
    std::vector<S_SPHERE> spheres;
    std::vector<std::unique_ptr<btSphereShape>> shapes;
    for (int i = 0; i < kCaseCount; ++i) {
        S_SPHERE s;
        SetSphere(&s, Vector4{rng.Uniform(-100, 100), rng.Uniform(-1.5f, 5.0f), rng.Uniform(-100, 100), 0},
                  rng.Uniform(0.3f, 1.5f));
        spheres.push_back(s);
        shapes.push_back(std::make_unique<btSphereShape>(s.radius));
    }
    auto peer = [&](int i) {
        btTransform at;
        at.setIdentity();
        at.setOrigin(ToBt(spheres[i].centre));
        SphereOverlapCallback cb(shapes[i].get(), at);
        const btVector3 r(spheres[i].radius, spheres[i].radius, spheres[i].radius);
        // The box of centre plus or minus radius limits the walk to triangles the sphere can
        // reach. The mesh sits at the origin, so world coordinates serve as the shape's own.
        bt.shape->processAllTriangles(&cb, ToBt(spheres[i].centre) - r, ToBt(spheres[i].centre) + r);
        return cb.hit;
    };
    auto ours = [&](int i) { return OverlapShapeMesh(spheres[i], terrain.mesh.instance); };
    int disagree = 0, hits = 0;
    for (int i = 0; i < kCaseCount; ++i) {
        hits += ours(i) ? 1 : 0;
        if (ours(i) != peer(i)) {
            Vector4 p, q;
            // Only grazing contacts may differ.
            if (ClosestPointsShapeMesh(&p, &q, spheres[i], terrain.mesh.instance) && Length3(p - q) > 1e-3f) ++disagree;
        }
    }
    state.counters["disagree"] = disagree;
    state.counters["hits"] = hits;
    if (disagree > 0) {
        state.SkipWithError("the peer disagrees");
        return;
    }
    TimeSideBySide(state, kCaseCount, "bullet", ours, peer, [](int) {});
}
BENCHMARK(BM_VsBullet_MeshSphereOverlap);

// Our deepest contact of a capsule against the terrain, one contact with features,
// beside Bullet's pair detector run on each triangle under the capsule's box.
void BM_VsBullet_MeshCapsuleDeepestContact(benchmark::State& state) {
    const TerrainBench& terrain = GetTerrainBench();
    const BulletTerrain& bt = GetBulletTerrain();
    const std::vector<S_CAPSULE> capsules = TerrainCapsules(55);
    std::vector<std::unique_ptr<btCapsuleShape>> shapes;
    std::vector<btTransform> frames;
    for (const S_CAPSULE& c : capsules) {
        // Bullet takes the full distance between the cap centres, so a halfLength of 0.5 becomes a
        // height of 1.0; the radius is added beyond that on both sides.
        shapes.push_back(std::make_unique<btCapsuleShape>(c.radius, 2.0f * c.halfLength));
        frames.push_back(BulletCapsuleFrame(c));
    }
    // Depth of our contact, or -1 without one.
    auto ourDepth = [&](int i) {
        S_CONTACT_MANIFOLD m;
        if (ContactManifoldShapeMesh(&m, capsules[i], terrain.mesh.instance) == 0) return -1.0f;
        // The two points of a contact lie on the two surfaces, so the distance between them is the
        // depth. A depth of 0 is a valid contact, which is why none is reported as -1.
        return Length3(m.contacts[0].pointA - m.contacts[0].pointB);
    };
    auto peerDistance = [&](int i) {
        DeepestConvexCallback cb(shapes[i].get(), frames[i]);
        btVector3 lo, hi;
        shapes[i]->getAabb(frames[i], lo, hi);
        bt.shape->processAllTriangles(&cb, lo, hi);
        // The sign runs the other way from ourDepth: here a negative value means penetration.
        return cb.deepest;
    };
    int disagree = 0, hits = 0;
    for (int i = 0; i < kCaseCount; ++i) {
        const float ours = ourDepth(i), peer = peerDistance(i);
        hits += ours >= 0.0f ? 1 : 0;
        // Agreement means only that both sides see a contact or neither does; where both see one,
        // the depths are not compared.
        if ((ours >= 0.0f) == (peer < 0.0f)) continue;
        // Only grazing contacts may differ: the side that sees one sees it barely.
        const float depth = ours >= 0.0f ? ours : -peer;
        if (depth > 2e-3f) {
            ++disagree;
            std::fprintf(stderr, "case %d ours %g bullet %g centre (%g %g %g)\n", i, ours, peer,
                         capsules[i].centre.x, capsules[i].centre.y, capsules[i].centre.z);
        }
    }
    state.counters["disagree"] = disagree;
    state.counters["hits"] = hits;
    if (disagree > 0) {
        state.SkipWithError("the peer disagrees");
        return;
    }
    TimeSideBySide(
        state, kCaseCount, "bullet", [&](int i) { return ourDepth(i) >= 0.0f; },
        [&](int i) { return peerDistance(i) < 0.0f; }, [](int) {});
}
BENCHMARK(BM_VsBullet_MeshCapsuleDeepestContact);

void HullSupportVsBullet(benchmark::State& state, uint32_t levels) {
    std::vector<Vector4> v;
    std::vector<HullFace> f;
    MakeHullGeodesicSphere(levels, 1.0f, &v, &f);
    collisiontest::PlacedHull hull;
    if (!hull.Load(WriteHullImage(v, f, true))) {
        state.SkipWithError("hull image refused");
        return;
    }
    btConvexHullShape peerShape;
    // The points are read back from the loaded image, so both hulls hold the same vertices. false
    // puts off the bounding box update, which would otherwise be redone for each point; the call
    // after the loop does it once.
    for (uint32_t i = 0; i < hull.view.vertexCount; ++i) peerShape.addPoint(ToBt(ReadHullVertex(hull.view, i)), false);
    peerShape.recalcLocalAabb();
    peerShape.setMargin(0.0f);
    ShapeRng rng(54);
    std::vector<Vector4> dirs;
    for (int i = 0; i < kCaseCount; ++i) dirs.push_back(rng.UnitVector());
    auto ours = [&](int i) {
        Vector4 p;
        ConvexMeshSupportLocal(hull.instance, &p, dirs[i], nullptr);
        return p;
    };
    auto peer = [&](int i) { return peerShape.localGetSupportingVertexWithoutMargin(ToBt(dirs[i])); };
    int disagree = 0;
    for (int i = 0; i < kCaseCount; ++i) {
        // The octant lists are sampled: the answer may be a vertex a hair less far.
        if (Dot3V(ours(i), dirs[i]) < peer(i).dot(ToBt(dirs[i])) - 2e-3f) ++disagree;
    }
    state.counters["disagree"] = disagree;
    if (disagree > 0) {
        state.SkipWithError("the peer disagrees");
        return;
    }
    TimeSideBySide(
        state, kCaseCount, "bullet", [&](int i) { return ours(i).y > 0.0f; }, [&](int i) { return peer(i).y() > 0.0f; },
        [](int) {});
    state.counters["vertices"] = hull.view.vertexCount;
}
// Splitting an icosahedron n times gives 10 * 4^n + 2 vertices, so 2 levels make 162 and 3 levels
// make 642.
void BM_VsBullet_HullSupport162(benchmark::State& state) { HullSupportVsBullet(state, 2); }
void BM_VsBullet_HullSupport642(benchmark::State& state) { HullSupportVsBullet(state, 3); }
BENCHMARK(BM_VsBullet_HullSupport162);
BENCHMARK(BM_VsBullet_HullSupport642);

}  // namespace
}  // namespace collisionbench

#endif  // OVT_HAVE_BULLET
