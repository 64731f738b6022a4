// The army-unit sorter's pass against std::stable_sort by (bucket, index) over the same
// entries, and the full area distance computation against a binary-heap Dijkstra per
// class and target, each checked against the other.
#include "../../SideBySide.h"

#include "game/battle/AreaRouteTable.h"
#include "game/battle/ArmyUnitSorter.h"
#include "game/battle/FieldAreas.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <queue>
#include <random>
#include <vector>

namespace {

// Each benchmark builds fixed synthetic data before any timing, so runs can be compared. The sort
// and full-route benchmarks hand RunPair two callables, ours and a peer, and each returns whether
// its work holds up. Both route benchmarks take their grid from BenchRouteField and build the
// table over that array; ComputeAll leaves its costs in the area records themselves, where they
// are summed and compared with HeapDijkstraAll's total. The last benchmark has no peer: it
// invalidates the table and times single steps until the table reports itself complete.
void BM_ArmyUnitSort(benchmark::State& state) {
    auto sorter = std::make_unique<CArmyUnitSorter>();
    sorter->Reset();
    std::mt19937 rng(7);
    const Vector4 player = {20000.0f, 0.0f, 20000.0f, 1.0f};
    sorter->SetPlayers(1, player, player);
    std::vector<Vector4> positions(CArmyUnitSorter::kUnits);
    for (std::uint32_t i = 0; i < CArmyUnitSorter::kUnits; ++i) {
        positions[i] = {float(rng() % 40000), 0.0f, float(rng() % 40000), 1.0f};
        sorter->UnitEntry(i).position = positions[i];
        sorter->UnitEntry(i).flags = CArmyUnitSorter::kValid | CArmyUnitSorter::kActive;
    }
    // Actor i stands exactly where unit i does, which lets the peer reuse the unit buckets when it
    // orders the actors.
    for (std::uint32_t i = 0; i < CArmyUnitSorter::kActors; ++i) {
        sorter->ActorEntry(i).position = positions[i];
        sorter->ActorEntry(i).flags = CArmyUnitSorter::kValid;
        sorter->ActorEntry(i).unitSlot = static_cast<std::uint16_t>(i);
    }
    std::vector<std::uint32_t> order(CArmyUnitSorter::kUnits), actorOrder(CArmyUnitSorter::kActors);
    std::vector<std::uint8_t> buckets(CArmyUnitSorter::kUnits);
    std::uint32_t nearest = CArmyUnitSorter::kNoPart;
    for (const Vector4& p : positions) nearest = std::min(nearest, CArmyUnitSorter::DistanceBucket(p, player));
    benchside::RunPair(
        state, "std_stable_sort", 1.0,
        [&] {
            sorter->Sort();
            benchmark::DoNotOptimize(sorter->GetUnitResults());
            // The nearest unit leads: its bucket is the smallest.
            const std::uint32_t first = static_cast<std::uint32_t>(sorter->GetUnitResults()[0] & 0xFFF);
            // Several units can share the nearest bucket, so the bucket is compared and not the
            // index. The range test has to come first: an end marker of -1 would mask to 4095 and
            // must not index positions.
            return first < CArmyUnitSorter::kUnits &&
                   CArmyUnitSorter::DistanceBucket(positions[first], player) == nearest;
        },
        [&] {
            for (std::uint32_t i = 0; i < CArmyUnitSorter::kUnits; ++i)
                buckets[i] = static_cast<std::uint8_t>(CArmyUnitSorter::DistanceBucket(positions[i], player));
            // Starting again from 0, 1, 2 gives every run the same unsorted input and makes ties
            // come out in index order. Without it, later runs would sort a list that is already in
            // order.
            std::iota(order.begin(), order.end(), 0u);
            std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return buckets[a] < buckets[b]; });
            std::iota(actorOrder.begin(), actorOrder.end(), 0u);
            std::stable_sort(actorOrder.begin(), actorOrder.end(),
                             [&](std::uint32_t a, std::uint32_t b) { return buckets[a] < buckets[b]; });
            benchmark::DoNotOptimize(order.data());
            return true;
        });
}
BENCHMARK(BM_ArmyUnitSort)->Unit(benchmark::kMicrosecond);

// 159 usable areas on a grid, each linked to its four neighbours for every class.
void BenchRouteField(S_BATTLE_AREA* areas) {
    for (std::uint32_t a = 0; a < AreaRouteTable::kAreas; ++a) {
        S_BATTLE_AREA& area = areas[a];
        area.Reset();
        // Area 0 gets state 6, just outside the usable 0 to 5, so the unusable-target path runs
        // too. The others cycle through all six weights: area 17 gets state 5.
        area.state = static_cast<std::int8_t>(a == 0 ? 6 : a % 6);
        area.kind = 1;
        area.mark = 0;
        // Rows are 16 areas wide and neighbours lie 700 apart. Area 37 is column 5, row 2, with
        // its centre at x 3500, z 1400.
        area.centre = {float(a % 16) * 700.0f, 0.0f, float(a / 16) * 700.0f, 1.0f};
        const std::int32_t x = static_cast<std::int32_t>(a % 16), z = static_cast<std::int32_t>(a / 16);
        const std::int32_t next[4][2] = {{x + 1, z}, {x - 1, z}, {x, z + 1}, {x, z - 1}};
        for (std::uint32_t l = 0; l < 4; ++l) {
            if (next[l][0] < 0 || next[l][0] >= 16 || next[l][1] < 0 || next[l][1] >= 10) continue;
            area.links[l].neighbour = static_cast<std::uint8_t>(next[l][1] * 16 + next[l][0]);
            for (std::uint8_t& passage : area.links[l].stateB) passage = 2;
        }
    }
}

// Runs one search per class and target, outwards from the target, and returns the total of all the
// costs. The caller's out is scratch space of kAreas entries, refilled for each target.
std::uint64_t HeapDijkstraAll(const S_BATTLE_AREA* areas, std::vector<std::uint16_t>& out) {
    static constexpr std::uint32_t kWeights[6] = {10, 10, 15, 50, 1, 10};
    auto usable = [&](std::uint32_t a) { return areas[a].state >= 0 && areas[a].state < 6 && areas[a].kind >= 1 && areas[a].kind <= 3; };
    std::uint64_t sum = 0;
    using Entry = std::pair<std::uint32_t, std::uint32_t>;
    for (std::uint32_t c = 0; c < 4; ++c) {
        for (std::uint32_t t = 0; t < AreaRouteTable::kAreas; ++t) {
            std::fill(out.begin(), out.end(), 65535);
            if (!usable(t)) {
                // Adds what the summing loop below would have added, as every entry of out is
                // still 65535.
                sum += 65535ull * AreaRouteTable::kAreas;
                continue;
            }
            std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
            out[t] = 0;
            open.push({0, t});
            while (!open.empty()) {
                const auto [d, x] = open.top();
                open.pop();
                // An area is pushed again whenever its cost drops, and its older, dearer entries
                // stay in the heap. They no longer match out and are skipped here.
                if (d != out[x]) continue;
                for (const S_AREA_LINK& link : areas[x].links) {
                    const std::uint32_t n = link.neighbour;
                    // The index is checked before usable reads the area, and usable in turn keeps
                    // the state within kWeights.
                    if (n >= AreaRouteTable::kAreas || !usable(n) || areas[n].mark == 3) continue;
                    if (link.stateB[c] != 2 && link.stateB[c] != 3) continue;
                    const double dx = double(areas[n].centre.x) - areas[x].centre.x;
                    const double dz = double(areas[n].centre.z) - areas[x].centre.z;
                    // The length is cut to whole hundreds before weighting: 700 apart into state 3
                    // costs 7 * 50 = 350 on top of d. The cap of 65534 fits 16 bits and keeps a
                    // reached area distinct from 65535, the unreached mark.
                    const std::uint32_t cost = std::min<std::uint32_t>(
                        static_cast<std::uint32_t>(std::sqrt(dx * dx + dz * dz)) / 100 * kWeights[areas[n].state] + d, 65534);
                    if (cost < out[n]) {
                        out[n] = static_cast<std::uint16_t>(cost);
                        open.push({cost, n});
                    }
                }
            }
            for (std::uint16_t v : out) sum += v;
        }
    }
    return sum;
}

void BM_AreaRoutesComputeAll(benchmark::State& state) {
    auto areas = std::make_unique<S_BATTLE_AREA[]>(AreaRouteTable::kAreas);
    BenchRouteField(areas.get());
    auto table = std::make_unique<AreaRouteTable>(areas.get());
    std::vector<std::uint16_t> out(AreaRouteTable::kAreas);
    // Computed once, outside the timing; both sides are checked against this total.
    const std::uint64_t expected = HeapDijkstraAll(areas.get(), out);
    benchside::RunPair(
        state, "binary_heap_dijkstra", 1.0,
        [&] {
            table->ComputeAll();
            std::uint64_t sum = 0;
            for (std::uint32_t c = 0; c < 4; ++c)
                for (std::uint32_t t = 0; t < AreaRouteTable::kAreas; ++t)
                    for (std::uint32_t a = 0; a < AreaRouteTable::kAreas; ++a) sum += areas[a].liveCosts[c][t];
            // Unusable targets keep their (never computed) columns at 65535 as the peer does.
            return sum == expected;
        },
        [&] { return HeapDijkstraAll(areas.get(), out) == expected; });
}
BENCHMARK(BM_AreaRoutesComputeAll)->Unit(benchmark::kMillisecond);

// The worst frame of an incremental recomputation after every area changed.
void BM_AreaRoutesWorstStep(benchmark::State& state) {
    auto areas = std::make_unique<S_BATTLE_AREA[]>(AreaRouteTable::kAreas);
    BenchRouteField(areas.get());
    auto table = std::make_unique<AreaRouteTable>(areas.get());
    table->ComputeAll();
    double worst = 0.0;
    double total = 0.0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        table->Invalidate();
        while (!table->IsComplete()) {
            // The clock closes around the single step, leaving Invalidate and the completeness
            // test out of the figures.
            const auto from = benchside::Clock::now();
            table->StepOnAlgoThread();
            const double spent = benchside::Seconds(from, benchside::Clock::now());
            worst = std::max(worst, spent);
            total += spent;
            ++frames;
        }
    }
    state.counters["worst_step_us"] = worst * 1e6;
    state.counters["mean_step_us"] = frames != 0 ? total / double(frames) * 1e6 : 0.0;
    // Average number of steps one full recomputation takes: 400 steps over 20 iterations would
    // report 20.
    state.counters["frames"] = double(frames) / double(state.iterations());
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_AreaRoutesWorstStep)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
