#pragma once
// Times our query and a peer's over the same case array, alternating within every
// iteration so that both see the same machine load, and reports both rates and the
// ratio (peer time / our time: above 1, ours is faster).

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace collisionbench {

template <typename Ours, typename Peer, typename BeforePeer>
void TimeSideBySide(benchmark::State& state, int count, const std::string& peerName, Ours ours, Peer peer,
                    BeforePeer beforePeer) {
    using Clock = std::chrono::steady_clock;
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
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        peerSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double items = static_cast<double>(state.iterations()) * count;
    state.counters["ours_per_s"] = items / oursSeconds;
    state.counters[peerName + "_per_s"] = items / peerSeconds;
    state.counters["ratio"] = peerSeconds / oursSeconds;
}

}  // namespace collisionbench
