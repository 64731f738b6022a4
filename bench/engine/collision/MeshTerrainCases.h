#pragma once
// The stage-sized terrain of the mesh benchmarks (224 x 224 cells, 100,352 triangles,
// fan-out 4) and its seeded cases, half hits.

#include <vector>

#include "tools/collision/MeshImageWriter.h"
#include "tools/collision/PlacedCollisionData.h"

namespace collisionbench {

struct TerrainBench {
    std::vector<Vector4> vertices;
    std::vector<collisiontest::MeshTriangleIndices> triangles;  // in the image's order
    collisiontest::PlacedMesh mesh;
};

// Built once per process.
const TerrainBench& GetTerrainBench();

}  // namespace collisionbench
