#pragma once
// Writes triangle-mesh ("HVB_") images from the format: a top-down tree over the
// triangles, or nodes given one by one for malformed fixtures.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math/MathTypes.h"

namespace collisiontest {

using MeshTriangleIndices = std::array<uint16_t, 3>;

// One node as laid out: children by absolute node number (the writer stores them
// relative), a leaf by its triangle range. Boxes are written as given.
struct MeshNodeLayout {
    Vector4 maximum{}, minimum{};
    uint32_t childCount = 0, firstChild = 0, triangleCount = 0, firstTriangle = 0;
};

struct MeshImageLayout {
    std::vector<Vector4> vertices;
    std::vector<MeshTriangleIndices> triangles;
    std::vector<MeshNodeLayout> nodes;  // node 0 is the root
    uint32_t version = 50;
    uint32_t planeOffsetField = 0;  // written as is; readers never take planes from files
};

std::vector<uint8_t> WriteMeshImage(const MeshImageLayout& layout);

// Splits the triangles top down by their centroids along the widest axis into fanOut
// (2-8) groups until a group holds at most leafSize (1-8); triangles are reordered so
// each leaf owns a consecutive range. Boxes are the exact bounds of their triangles.
MeshImageLayout BuildMeshTree(const std::vector<Vector4>& vertices, std::vector<MeshTriangleIndices> triangles,
                            uint32_t fanOut, uint32_t leafSize);

// A height grid of cells x cells squares (two triangles each) of the given size, heights
// from seeded gradient noise of the given amplitude, centred on the origin in x and z.
void MakeTerrainGrid(uint32_t cells, float cellSize, float amplitude, uint32_t seed, std::vector<Vector4>* vertices,
                     std::vector<MeshTriangleIndices>* triangles);

}  // namespace collisiontest
