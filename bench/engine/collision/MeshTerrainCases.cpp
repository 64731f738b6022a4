/*
 * Builds one terrain mesh for the whole process and seeds capsules that rest on its surface. The
 * mesh goes through the same image writing and loading a stored one would, and the capsule maker
 * then casts rays at the loaded instance to find the ground height. The same seed therefore gives
 * the same capsules.
 */
#include "bench/engine/collision/MeshTerrainCases.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bench/engine/collision/CollisionCases.h"
#include "engine/collision/MeshQueries.h"
#include "engine/collision/ShapeOps.h"

namespace collisionbench {

const TerrainBench& GetTerrainBench() {
    // Initialised on the first call, even with several threads calling; the object is never
    // deleted, so references to it stay valid until exit.
    static TerrainBench* bench = [] {
        auto* b = new TerrainBench;
        std::vector<collisiontest::MeshTriangleIndices> t;
        collisiontest::MakeTerrainGrid(224, 1.0f, 4.0f, 12, &b->vertices, &t);
        const collisiontest::MeshImageLayout layout = collisiontest::BuildMeshTree(b->vertices, t, 4, 4);
        // Taken from the layout, not from t, so indices follow the image's triangle order.
        b->triangles = layout.triangles;
        if (!b->mesh.Load(collisiontest::WriteMeshImage(layout), true, false)) {
            std::fprintf(stderr, "terrain image refused: %s\n", fzgl::DescribeMeshImageError(b->mesh.error));
            std::abort();
        }
        return b;
    }();
    return *bench;
}

std::vector<S_CAPSULE> TerrainCapsules(uint32_t seed) {
    ShapeRng rng(seed);
    std::vector<S_CAPSULE> out;
    for (int i = 0; i < kCaseCount; ++i) {
        // The ground under the centre, found by a ray from far above.
        const float x = rng.Uniform(-100, 100), z = rng.Uniform(-100, 100);
        const S_RAY down{Vector4{x, 100.0f, z, 0}, Vector4{0, -1, 0, 0}};
        Vector4 ground, normal;
        if (!CastRayTriangleMesh(&ground, &normal, GetTerrainBench().mesh.instance, down, nullptr)) {
            std::fprintf(stderr, "no ground under (%g %g)\n", x, z);
            std::abort();
        }
        const float halfLength = rng.Uniform(0.2f, 1.0f), radius = rng.Uniform(0.3f, 1.0f);
        const Vector4 axis = rng.UnitVector();
        // The lowest point from up to a radius into the ground to as far above it.
        const float reach = halfLength * std::fabs(axis.y) + radius;
        // With halfLength 0.5, axis.y 0.6 and radius 0.4, reach is 0.7; a draw of -1 puts the
        // centre 0.3 above the ground and the lowest point 0.4 below it.
        S_CAPSULE c;
        SetCapsule(&c, Vector4{x, ground.y + reach + rng.Uniform(-1.0f, 1.0f) * radius, z, 0}, axis, halfLength,
                   radius);
        out.push_back(c);
    }
    return out;
}

}  // namespace collisionbench
