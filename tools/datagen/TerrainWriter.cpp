/*
 * Generates each heightfield planned in a fixed table, quantises it and puts its image into the
 * sink, stopping at the first one refused.
 */
#include "tools/datagen/TerrainWriter.h"

#include "tools/collision/HeightFieldWriter.h"
#include "tools/datagen/EntrySink.h"

namespace datagen {

namespace {

// One square terrain; cells counts along a side, so 64 cells of 2 units span 128.
struct TerrainPlan {
    std::uint16_t cells;
    float cellSize;
    float amplitude;
    std::uint32_t seed;
    collisiontest::HeightFieldSplits splits;
};

// A small practice field, rolling hills and a wide valley floor.
constexpr TerrainPlan kTerrains[kHeightFieldCount] = {
    {16, 2.0f, 1.0f, 1, collisiontest::HeightFieldSplits::None},
    {64, 2.0f, 6.0f, 2, collisiontest::HeightFieldSplits::Checker},
    {128, 4.0f, 12.0f, 3, collisiontest::HeightFieldSplits::All},
};

} // namespace

bool WriteTerrainHeightFields(EntrySink& sink) {
    for (std::uint32_t i = 0; i < kHeightFieldCount; ++i) {
        const TerrainPlan& t = kTerrains[i];
        const auto layout = collisiontest::QuantiseHeightField(
            t.cells, t.cells, t.cellSize, collisiontest::MakeTerrainHeights(t.cells, t.amplitude, t.seed), t.splits);
        // Ids follow the table's order, 6440 to 6442, so reordering the rows changes which terrain
        // an id holds.
        if (!sink.PutRaw(Writer::HeightFields, kFirstHeightFieldId + i, collisiontest::WriteHeightFieldImage(layout)))
            return false;
    }
    return true;
}

} // namespace datagen
