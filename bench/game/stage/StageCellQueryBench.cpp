// The stage's cell queries at seeded points of a whole field: the height grid's value
// under a point and whether its cell links to the neighbour ahead, as the actors and the
// AI ask them, beside reading the same grid entries from a plain array at indices worked
// out from the same coordinates.
#include "../../SideBySide.h"

#include "game/battle/ai/navigation/StageAreaGrids.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

struct SCellBenchField {
    std::unique_ptr<StageAreaGrids> grids = std::make_unique<StageAreaGrids>();
    std::vector<Vector4> points;
};

SCellBenchField& CellBenchField() {
    static SCellBenchField field = [] {
        SCellBenchField f;
        ResetStageAreaGrids(f.grids.get());
        std::mt19937 random(256);
        for (std::uint32_t i = 0; i < StageAreaGrids::kCellCount; ++i) {
            f.grids->heights[i] = static_cast<std::uint16_t>(random() % 3000);
            f.grids->links[i] = static_cast<std::uint8_t>(random());
        }
        // Inside the field but off its last row and column, so that the neighbour ahead
        // along +x lies in the grid too.
        std::uniform_real_distribution<float> place(0.0f, 63700.0f);
        for (int i = 0; i < 4096; ++i) f.points.push_back({place(random), 0.0f, place(random), 1.0f});
        return f;
    }();
    return field;
}

void BM_StageCellQueries(benchmark::State& state) {
    SCellBenchField& field = CellBenchField();
    SetStageAreaGrids(field.grids.get());
    const StageAreaGrids& grids = *field.grids;
    std::uint64_t sum = 0, peerSum = 0;
    benchside::RunPair(
        state, "plain_array", static_cast<double>(field.points.size()),
        [&] {
            for (const Vector4& p : field.points) {
                const auto column = static_cast<std::uint32_t>(p.x) / 250u, row = static_cast<std::uint32_t>(p.z) / 250u;
                sum += GetAreaCellValue(p);
                sum += AreAreaCellsLinkedAt(column, row, column + 1, row) ? 1u : 0u;
            }
            return true;
        },
        [&] {
            for (const Vector4& p : field.points) {
                const auto column = static_cast<std::uint32_t>(p.x) / 250u, row = static_cast<std::uint32_t>(p.z) / 250u;
                const std::uint32_t cell = row * StageAreaGrids::kCells + column;
                peerSum += grids.heights[cell];
                peerSum += (grids.links[cell] >> 2) & 1u;
            }
            return true;
        });
    SetStageAreaGrids(nullptr);
    // Both sides read the same entries: the same sums, and not none.
    if (sum != peerSum || sum == 0) state.SkipWithError("the queries and the array read differ");
    state.counters["points"] = static_cast<double>(field.points.size());
}
BENCHMARK(BM_StageCellQueries)->Unit(benchmark::kMicrosecond);

} // namespace
