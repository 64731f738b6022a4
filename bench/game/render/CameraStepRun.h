#pragma once
// One camera step timed beside its peer, each of our steps also kept for the p99: the
// run the camera benchmarks share. `Bench` has `ready`, `Ours()` and `Peer()`.
#include "bench/SideBySide.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

template <class Bench>
void RunCameraStepPair(benchmark::State& state, Bench& bench, const char* peerName) {
    if (!bench.ready) {
        state.SkipWithError("the camera manager could not be set up");
        return;
    }
    benchside::PairTimes times;
    std::vector<double> ours;
    ours.reserve(1u << 16);
    auto timedOurs = [&] {
        const auto t0 = benchside::Clock::now();
        const bool ok = bench.Ours();
        if (ours.size() < ours.capacity()) ours.push_back(benchside::Seconds(t0, benchside::Clock::now()));
        return ok;
    };
    auto peer = [&] { return bench.Peer(); };
    for (auto _ : state) {
        if (!benchside::TimeStep(state, times, timedOurs, peer)) break;
    }
    benchside::ReportPair(state, times, peerName, 1.0);
    if (!state.error_occurred() && !ours.empty()) {
        std::sort(ours.begin(), ours.end());
        state.counters["ours_p99_us"] = ours[ours.size() * 99 / 100] * 1e6;
        state.counters["ours_us"] = times.ours / static_cast<double>(state.iterations()) * 1e6;
        state.counters["peer_us"] = times.peer / static_cast<double>(state.iterations()) * 1e6;
    }
}
