#pragma once
// Times our code and its natural peer over the same work, one after the other within
// every iteration, so that both see the same machine load. Each benchmark row then
// carries both rates, the ratio (peer time / our time: above 1, ours is faster), the
// core count and the one-minute load, so a figure can be quoted without a second run.
// A step that answers false stops the benchmark with an error naming the side, and
// the run's output then holds "ERROR OCCURRED" (scripts/bench fails on it).

#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace benchside {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// CPU time of every thread of the process, helpers included.
inline double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The cores this process may run on: under taskset or a container's CPU limit the
// machine's own count would overstate what the rows had.
inline int CoreCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
}

inline double Cores() { return static_cast<double>(CoreCount()); }

inline double LoadAverage() {
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

// The core count and the load, as averages so that threaded rows show them once.
inline void AddMachineCounters(benchmark::State& state) {
    state.counters["cores"] = benchmark::Counter(Cores(), benchmark::Counter::kAvgThreads);
    state.counters["load"] = benchmark::Counter(LoadAverage(), benchmark::Counter::kAvgThreads);
}

struct PairTimes {
    double ours = 0.0;
    double peer = 0.0;
};

// One step of each side; false (and the benchmark marked failed) when either fails.
template <typename Ours, typename Peer>
bool TimeStep(benchmark::State& state, PairTimes& times, Ours& ours, Peer& peer) {
    const auto t0 = Clock::now();
    if (!ours()) {
        state.SkipWithError("our side failed");
        return false;
    }
    const auto t1 = Clock::now();
    if (!peer()) {
        state.SkipWithError("the peer failed");
        return false;
    }
    const auto t2 = Clock::now();
    times.ours += Seconds(t0, t1);
    times.peer += Seconds(t1, t2);
    return true;
}

// `items` is the work one step of one side does (bytes, calls, blocks).
inline void ReportPair(benchmark::State& state, const PairTimes& times, const std::string& peerName, double items) {
    if (state.error_occurred() || times.ours <= 0.0 || times.peer <= 0.0) return;
    const double total = static_cast<double>(state.iterations()) * items;
    state.counters["ours_per_s"] = benchmark::Counter(total / times.ours, benchmark::Counter::kAvgThreads);
    state.counters[peerName + "_per_s"] = benchmark::Counter(total / times.peer, benchmark::Counter::kAvgThreads);
    state.counters["ratio"] = benchmark::Counter(times.peer / times.ours, benchmark::Counter::kAvgThreads);
    AddMachineCounters(state);
}

// The common case: the same step of each side in every iteration.
template <typename Ours, typename Peer>
void RunPair(benchmark::State& state, const std::string& peerName, double items, Ours ours, Peer peer) {
    PairTimes times;
    for (auto _ : state) {
        if (!TimeStep(state, times, ours, peer)) break;
    }
    ReportPair(state, times, peerName, items);
}

// A query of ours and a peer's over one case array, `count` cases a step: the
// answers are summed so that neither side's work is optimised away. `beforePeer`
// runs before each peer case, inside the peer's time (a peer reset per case).
template <typename Ours, typename Peer, typename BeforePeer>
void TimeSideBySide(benchmark::State& state, int count, const std::string& peerName, Ours ours, Peer peer,
                    BeforePeer beforePeer) {
    double oursSeconds = 0.0, peerSeconds = 0.0;
    for (auto _ : state) {
        int sink = 0;
        const auto t0 = Clock::now();
        for (int i = 0; i < count; ++i) sink += ours(i) ? 1 : 0;
        const auto t1 = Clock::now();
        for (int i = 0; i < count; ++i) {
            beforePeer(i);
            sink += peer(i) ? 1 : 0;
        }
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(sink);
        oursSeconds += Seconds(t0, t1);
        peerSeconds += Seconds(t1, t2);
    }
    const double items = static_cast<double>(state.iterations()) * count;
    state.counters["ours_per_s"] = items / oursSeconds;
    state.counters[peerName + "_per_s"] = items / peerSeconds;
    state.counters["ratio"] = peerSeconds / oursSeconds;
    AddMachineCounters(state);
}

// The given percentile (0-100) of a run's samples (0 for none).
inline double Percentile(std::vector<double> v, std::size_t percent) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * percent / 100)];
}
inline double P50(std::vector<double> v) { return Percentile(std::move(v), 50); }
// The 99th percentile of a run's samples (0 for none).
inline double P99(std::vector<double> v) { return Percentile(std::move(v), 99); }

} // namespace benchside
