// The battle world's tables beside their plain peers:
// - CollectUnits at radius 2000, 4000 and 6000 over 536 units on two sides, each
//   candidate then put to the distance test, against a scan of the side's units with
//   the same test (goal: 4x at 2000, never slower); both must find the same units;
// - GetAreaIndexAt and FindUnitType over a million random inputs against the bare
//   arithmetic and array read that stand under them, over the same tables (goal:
//   within 2x);
// - 536 units crossing a coarse-cell border in one step against rebuilding the grid
//   (goal: under 50 us a step).
#include "../../SideBySide.h"

#include "game/battle/Battle.h"
#include "game/battle/UnitGrid.h"
#include "tools/fixtures/BattleSetupWriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kBenchUnits = 536;
constexpr std::uint32_t kBenchSideUnits = kBenchUnits / 2;
// A battle's units gather over a part of the field.
constexpr float kBenchSpread = 20000.0f;
constexpr float kBenchOrigin = 22000.0f;

struct SBenchUnits {
    Vector4 positions[kBenchUnits];
    CUnitGrid grid;
    std::vector<Vector4> probes;
};

std::unique_ptr<SBenchUnits> MakeBenchUnits() {
    auto units = std::make_unique<SBenchUnits>();
    std::mt19937 random(11);
    std::uniform_real_distribution<float> spread(kBenchOrigin, kBenchOrigin + kBenchSpread);
    for (std::uint32_t slot = 0; slot < kBenchUnits; ++slot) {
        units->positions[slot] = {spread(random), 0.0f, spread(random), 1.0f};
        (void)units->grid.Insert(slot % 2, slot, units->grid.GetCellIndex(units->positions[slot]));
    }
    for (int i = 0; i < 256; ++i) units->probes.push_back({spread(random), 0.0f, spread(random), 1.0f});
    return units;
}

bool WithinBenchReach(const Vector4& a, const Vector4& b, float radius) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz <= radius * radius;
}

void BM_CollectUnits(benchmark::State& state) {
    const float radius = static_cast<float>(state.range(0));
    const auto units = MakeBenchUnits();
    std::size_t probe = 0;
    std::uint32_t oursFound = 0, peerFound = 0;
    benchside::RunPair(
        state, "scan", 1.0,
        [&] {
            const Vector4& at = units->probes[probe % units->probes.size()];
            std::uint32_t slots[kBenchUnits];
            const std::uint32_t n = units->grid.CollectUnits(1, at, radius, slots, kBenchUnits);
            oursFound = 0;
            for (std::uint32_t i = 0; i < n; ++i) oursFound += WithinBenchReach(units->positions[slots[i]], at, radius) ? 1u : 0u;
            benchmark::DoNotOptimize(oursFound);
            return true;
        },
        [&] {
            const Vector4& at = units->probes[probe++ % units->probes.size()];
            peerFound = 0;
            for (std::uint32_t slot = 1; slot < kBenchUnits; slot += 2)
                peerFound += WithinBenchReach(units->positions[slot], at, radius) ? 1u : 0u;
            benchmark::DoNotOptimize(peerFound);
            // The grid found exactly the units the scan found.
            return peerFound == oursFound;
        });
}
BENCHMARK(BM_CollectUnits)->Arg(2000)->Arg(4000)->Arg(6000);

constexpr int kBenchLookups = 1000000;

void BM_GetAreaIndexAt(benchmark::State& state) {
    fixtures::StageWriter stage;
    for (std::uint32_t a = 1; a < 100; ++a) stage.Area(a, 0, static_cast<std::uint8_t>(a), 5);
    for (std::uint32_t column = 0; column < 128; ++column)
        stage.Cells(column, 0, column, 127, static_cast<std::uint8_t>(1 + column % 99), static_cast<std::uint8_t>(1 + (column + 1) % 99),
                    static_cast<std::uint8_t>(1 + column % 4));
    const fixtures::Bytes bytes = stage.Build();
    auto world = std::make_unique<CBattle>();
    if (!world->LoadStageBytes(bytes.data(), bytes.size())) {
        state.SkipWithError("the stage did not load");
        return;
    }
    // The peer: the first area byte of the cell record under the point, read from the
    // same cell table, so both sides pay the same memory traffic.
    const SFieldCell* cells = world->GetCells();
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(0.0f, 63999.0f);
    std::vector<Vector4> points(kBenchLookups);
    for (Vector4& p : points) p = {coordinate(random), 0.0f, coordinate(random), 1.0f};
    std::uint64_t oursSum = 0, peerSum = 0;
    benchside::RunPair(
        state, "arithmetic", kBenchLookups,
        [&] {
            for (const Vector4& p : points) oursSum += world->GetAreaIndexAt(p, false);
            benchmark::DoNotOptimize(oursSum);
            return true;
        },
        [&] {
            for (const Vector4& p : points) {
                const auto column = static_cast<std::uint32_t>(static_cast<std::int32_t>(p.x)) / 500u;
                const auto row = static_cast<std::uint32_t>(static_cast<std::int32_t>(p.z)) / 500u;
                peerSum += cells[column * 128 + row].bytes[0];
            }
            benchmark::DoNotOptimize(peerSum);
            return true;
        });
}
BENCHMARK(BM_GetAreaIndexAt);

class CBenchUnitType final : public CUnitType {
public:
    explicit CBenchUnitType(CUnitKey key) : m_key(key) {}
    std::uint32_t GetPersonalId() const override { return m_key.id; }
    std::uint32_t GetPersonalFamilyId() const override { return 0; }
    const CUnitKey& GetKey() const override { return m_key; }

private:
    CUnitKey m_key;
};

void BM_FindUnitType(benchmark::State& state) {
    static CUnitTypeManager types;
    std::vector<std::unique_ptr<CBenchUnitType>> owned;
    std::vector<const CUnitType*> byIndex(CUnitTypeManager::kCapacity, nullptr);
    for (std::uint16_t id = 0; id < 200; ++id) {
        for (const std::uint8_t kind : {std::uint8_t{1}, std::uint8_t{2}}) {
            owned.push_back(std::make_unique<CBenchUnitType>(CUnitKey::Make(id, kind)));
            types.Add(owned.back().get());
            byIndex[static_cast<std::size_t>(CUnitTypeManager::GetKeyIndex(owned.back()->GetKey()))] = owned.back().get();
        }
    }
    std::mt19937 random(9);
    std::vector<CUnitKey> keys(kBenchLookups);
    for (CUnitKey& key : keys)
        key = CUnitKey::Make(static_cast<std::uint16_t>(random() % 210), static_cast<std::uint8_t>(1 + random() % 2));
    std::uint64_t oursSum = 0, peerSum = 0;
    benchside::RunPair(
        state, "array", kBenchLookups,
        [&] {
            for (const CUnitKey& key : keys) oursSum += types.FindUnitType(key) != nullptr ? 1u : 0u;
            benchmark::DoNotOptimize(oursSum);
            return true;
        },
        [&] {
            // The peer: the index arithmetic for the two monster kinds, their id bound and
            // one read.
            for (const CUnitKey& key : keys) {
                const std::uint32_t index = key.id + (key.kind == 1 ? 104u : 304u);
                peerSum += key.id < 200 && byIndex[index] != nullptr ? 1u : 0u;
            }
            benchmark::DoNotOptimize(peerSum);
            return peerSum == oursSum;
        });
    types.Init();
}
BENCHMARK(BM_FindUnitType);

// Every unit steps 400 units east each step, so each crosses a coarse-cell border
// about every fifth step; the peer rebuilds the grid from the new positions.
void BM_GridBorderCrossing(benchmark::State& state) {
    auto units = MakeBenchUnits();
    auto rebuilt = std::make_unique<CUnitGrid>();
    float shift = 0.0f;
    benchside::RunPair(
        state, "rebuild", kBenchUnits,
        [&] {
            const float step = shift < 8000.0f ? 400.0f : -8000.0f;
            for (std::uint32_t slot = 0; slot < kBenchUnits; ++slot) {
                Vector4& p = units->positions[slot];
                const std::uint32_t from = units->grid.GetCellIndex(p);
                p.x += step;
                const std::uint32_t to = units->grid.GetCellIndex(p);
                if (from != to && !units->grid.Move(slot % 2, slot, to, from)) return false;
            }
            shift = step > 0.0f ? shift + step : 0.0f;
            return true;
        },
        [&] {
            rebuilt->Reset();
            for (std::uint32_t slot = 0; slot < kBenchUnits; ++slot)
                (void)rebuilt->Insert(slot % 2, slot, rebuilt->GetCellIndex(units->positions[slot]));
            return rebuilt->GetCount(0) + rebuilt->GetCount(1) == kBenchUnits;
        });
}
BENCHMARK(BM_GridBorderCrossing);

} // namespace
