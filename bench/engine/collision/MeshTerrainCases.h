#pragma once
// The stage-sized terrain of the mesh benchmarks (224 x 224 cells, 100,352 triangles,
// fan-out 4) and its seeded cases, half hits.

#include <vector>

#include "tools/collision/MeshImageWriter.h"
#include "engine/collision/ShapeRecords.h"
#include "tools/collision/PlacedCollisionData.h"

namespace collisionbench {

struct TerrainBench {
    std::vector<Vector4> vertices;
    std::vector<collisiontest::MeshTriangleIndices> triangles;  // in the image's order
    collisiontest::PlacedMesh mesh;
};

// Built once per process.
const TerrainBench& GetTerrainBench();

// Capsules of any tilt over the whole terrain, resting on it as a body would: about
// half sink into the ground, up to a radius deep, the others hover just above it.
std::vector<fzgl::S_CAPSULE> TerrainCapsules(uint32_t seed);

}  // namespace collisionbench
