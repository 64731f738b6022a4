#include "bench/engine/collision/MeshTerrainCases.h"

#include <cstdio>
#include <cstdlib>

namespace collisionbench {

const TerrainBench& GetTerrainBench() {
    static TerrainBench* bench = [] {
        auto* b = new TerrainBench;
        std::vector<collisiontest::MeshTriangleIndices> t;
        collisiontest::MakeTerrainGrid(224, 1.0f, 4.0f, 12, &b->vertices, &t);
        const collisiontest::MeshImageLayout layout = collisiontest::BuildMeshTree(b->vertices, t, 4, 4);
        b->triangles = layout.triangles;
        if (!b->mesh.Load(collisiontest::WriteMeshImage(layout), true, false)) {
            std::fprintf(stderr, "terrain image refused: %s\n", fzgl::DescribeMeshImageError(b->mesh.error));
            std::abort();
        }
        return b;
    }();
    return *bench;
}

}  // namespace collisionbench
