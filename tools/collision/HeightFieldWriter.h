#pragma once
// Writes heightfield ("_MHF") images from the format: heights quantised to 24 bits over
// their range, a split flag per cell; header fields may be overridden for malformed
// fixtures. Also places a heightfield (object over a test allocator) for tests and
// benches, and builds the triangle-mesh twin of one.

#include <cstdint>
#include <vector>

#include "engine/collision/HeightField.h"
#include "engine/core/MemoryHeap.h"
#include "tools/collision/MeshImageWriter.h"

namespace collisiontest {

struct HeightFieldLayout {
    uint16_t width = 0, height = 0;
    float cellSize = 1.0f, minimum = 0.0f, maximum = 0.0f;
    std::vector<uint32_t> samples;  // (width + 1) * (height + 1), row by row along z
    uint32_t magic = fzgl::kHeightFieldMagic;
    uint32_t version = fzgl::kHeightFieldVersion;
    int64_t sizeDelta = 0;  // added to the size field
};

std::vector<uint8_t> WriteHeightFieldImage(const HeightFieldLayout& layout);

// Split pattern of the cells: none split, all split, or alternating in a checkerboard.
enum class HeightFieldSplits : uint8_t { None, All, Checker };

// heights: (width + 1) * (height + 1) local heights; range from their minimum to maximum.
HeightFieldLayout QuantiseHeightField(uint16_t width, uint16_t height, float cellSize, const std::vector<float>& heights,
                                      HeightFieldSplits splits);

// Seeded gradient-noise heights of a (cells + 1)^2 grid, the generator of MakeTerrainGrid.
std::vector<float> MakeTerrainHeights(uint32_t cells, float amplitude, uint32_t seed);

// A heightfield object over its own heap; the heap checks that the object freed itself.
class PlacedHeightField {
public:
    PlacedHeightField();
    ~PlacedHeightField();
    PlacedHeightField(const PlacedHeightField&) = delete;
    PlacedHeightField& operator=(const PlacedHeightField&) = delete;

    bool Load(const std::vector<uint8_t>& image);
    fzgl::CHeightField* field = nullptr;
    fzgl::S_HEIGHTFIELD_PLACEMENT placement{};
    fzgl::CMemoryAllocator heap;

private:
    std::vector<uint8_t> m_memory;
};

// The same surface as a triangle mesh in world space (shifts applied), each cell's two
// triangles as the heightfield splits it.
void HeightFieldToMesh(const fzgl::CHeightField& field, std::vector<Vector4>* vertices,
                       std::vector<MeshTriangleIndices>* triangles);

}  // namespace collisiontest
