// Mesh and hull queries against the plain loops they replace, side by side on the same
// cases after checking that both give the same answer. Ratio = loop time / ours.

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>

#include "bench/engine/collision/CollisionCases.h"
#include "bench/engine/collision/MeshTerrainCases.h"
#include "bench/engine/collision/SideBySide.h"
#include "engine/collision/HullQueries.h"
#include "engine/collision/MeshQueries.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/SphereQueries.h"
#include "engine/math/VectorOperators.h"
#include "tools/collision/HullImageWriter.h"

namespace collisionbench {
namespace {

// Even indices go high and odd ones low, so a leading run of even length, such as the first 256
// used below, holds as many of one kind as of the other.
std::vector<S_SPHERE> TerrainSpheres(uint32_t seed) {
    ShapeRng rng(seed);
    std::vector<S_SPHERE> out;
    for (int i = 0; i < kCaseCount; ++i) {
        // Half just above the hills (mostly apart), half sunk into them.
        const float y = (i % 2 == 0) ? rng.Uniform(4.5f, 8.0f) : rng.Uniform(-2.0f, 1.0f);
        S_SPHERE s;
        SetSphere(&s, Vector4{rng.Uniform(-110, 110), y, rng.Uniform(-110, 110), 0}, rng.Uniform(0.2f, 1.5f));
        out.push_back(s);
    }
    return out;
}

// Tests the triangles in turn and returns the least squared distance, or -1 as soon as one
// triangle yields no closest pair. TreeClosest keeps the same convention, so the two can be
// compared without taking roots.
float LoopClosest(const collisiontest::PlacedMesh& mesh, const S_SPHERE& s) {
    float best = FLT_MAX;
    for (uint32_t t = 0; t < mesh.view.triangleCount; ++t) {
        S_TRIANGLE tri;
        GetMeshTriangle(mesh.view, t, false, &tri);
        Vector4 p, q;
        if (!ClosestPointsSphereTriangle(&p, &q, s, tri)) return -1.0f;
        const Vector4 d = WithW(p - q, 0.0f);
        best = std::fmin(best, Dot3V(d, d));
    }
    return best;
}

float TreeClosest(const collisiontest::PlacedMesh& mesh, const S_SPHERE& s) {
    Vector4 p, q;
    if (!ClosestPointsShapeMesh(&p, &q, s, mesh.instance)) return -1.0f;
    const Vector4 d = WithW(p - q, 0.0f);
    return Dot3V(d, d);
}

void BM_Mesh_SphereClosestVsLoop(benchmark::State& state) {
    const TerrainBench& terrain = GetTerrainBench();
    // The loop visits 100,352 triangles per case: a few hundred cases keep a run short.
    const std::vector<S_SPHERE> all = TerrainSpheres(41);
    const std::vector<S_SPHERE> spheres(all.begin(), all.begin() + 256);
    for (const S_SPHERE& s : spheres) {
        const float a = TreeClosest(terrain.mesh, s), b = LoopClosest(terrain.mesh, s);
        // When both return -1 the difference and the allowance 1e-4 * (1 + b) are both 0, and the
        // strict > lets that pair pass.
        if ((a < 0) != (b < 0) || std::fabs(a - b) > 1e-4f * (1 + b)) {
            state.SkipWithError("tree and loop disagree");
            return;
        }
    }
    TimeSideBySide(
        state, static_cast<int>(spheres.size()), "loop",
        [&](int i) { return TreeClosest(terrain.mesh, spheres[i]) >= 0; },
        [&](int i) { return LoopClosest(terrain.mesh, spheres[i]) >= 0; }, [](int) {});
}
BENCHMARK(BM_Mesh_SphereClosestVsLoop)->Unit(benchmark::kMillisecond);

// A dot product with a fixed direction peaks at a vertex, so scanning the vertices gives the
// answer for the whole mesh.
float LoopSupport(const TerrainBench& terrain, const Vector4& d) {
    float best = -FLT_MAX;
    for (const Vector4& v : terrain.vertices) best = std::fmax(best, Dot3V(v, d));
    return best;
}

void BM_Mesh_SupportVsVertexScan(benchmark::State& state) {
    const TerrainBench& terrain = GetTerrainBench();
    ShapeRng rng(43);
    std::vector<Vector4> dirs;
    for (int i = 0; i < 512; ++i) dirs.push_back(rng.UnitVector());
    for (const Vector4& d : dirs) {
        Vector4 p;
        TriangleMeshSupportPoint(terrain.mesh.instance, &p, d);
        // The projections are compared and not the points, because several vertices can lie
        // equally far along d and the two sides may pick different ones. d has unit length, so the
        // tolerance is a distance.
        if (std::fabs(Dot3V(p, d) - LoopSupport(terrain, d)) > 1e-4f) {
            state.SkipWithError("tree and scan disagree");
            return;
        }
    }
    TimeSideBySide(
        state, static_cast<int>(dirs.size()), "scan",
        [&](int i) {
            Vector4 p;
            TriangleMeshSupportPoint(terrain.mesh.instance, &p, dirs[i]);
            // The returned flag just uses the result; whether the two sides agree was settled
            // above.
            return p.y > 0.0f;
        },
        [&](int i) { return LoopSupport(terrain, dirs[i]) > 0.0f; }, [](int) {});
}
BENCHMARK(BM_Mesh_SupportVsVertexScan)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace collisionbench
