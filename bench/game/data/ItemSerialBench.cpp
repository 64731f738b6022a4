// Allocating an item serial with all three bags full and the 1,299 serials right after
// the counter taken (every candidate up to the last is held), beside the same call
// over empty bags. The row's ratio is the empty-bag time over the full-bag time; a
// reward screen may allocate dozens at once, so one call should stay well under
// half a millisecond.
#include "bench/SideBySide.h"
#include "game/data/GameSaveData.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void FillWithSerialsAfter(CGameSaveData& b, std::int16_t first) {
    std::int16_t s = first;
    for (std::int32_t i = 0; i < 999; ++i) b.equipmentBag.GetEntry(i)->serial = s++;
    for (std::int32_t i = 0; i < 150; ++i) b.materialBag.GetEntry(i)->serial = s++;
    for (std::int32_t i = 0; i < 150; ++i) b.importantBag.GetEntry(i)->serial = s++;
}

void BM_AllocateItemSerialFullBags(benchmark::State& state) {
    auto full = std::make_unique<CGameSaveData>();
    auto empty = std::make_unique<CGameSaveData>();
    FillWithSerialsAfter(*full, 1);
    benchside::RunPair(
        state, "empty_bags", 1.0,
        [&full] {
            SetCurrentGameData(full.get());
            std::uint32_t counter = 0;
            return AllocateItemSerial(counter) == 1300; // the first serial past the held run
        },
        [&empty] {
            SetCurrentGameData(empty.get());
            std::uint32_t counter = 0;
            return AllocateItemSerial(counter) == 1;
        });
    SetCurrentGameData(nullptr);
}
BENCHMARK(BM_AllocateItemSerialFullBags)->Unit(benchmark::kMicrosecond);

} // namespace
