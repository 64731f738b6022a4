// Hand-over latency, from a kick to the dispatcher starting the segment, side by side
// with a bare platform semaphore ping between two threads (the least any hand-over
// through a woken thread can cost). Median and 99th percentile of both, and their ratio.
#include "bench/SideBySide.h"
#include "bench/engine/graphics/GfxBenchDevice.h"
#include "platform/Clock.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace fzgl;

// When the dispatcher reached the stamped command, in counter ticks; 0 means not yet.
std::atomic<std::int64_t> g_replayStart{0};

// Runs in place of the default handler during replay. The command is a single word, so the next
// one starts at command + 1.
const std::uint32_t* HandOverStamp(CDX11GraphicsContext*, const std::uint32_t* command, std::uint32_t, std::uint32_t) {
    g_replayStart.store(plat::QueryCounter(), std::memory_order_release);
    return command + 1;
}

struct HandOverTable {
    GfxCommandHandler handlers[kGfxOpCount];
    HandOverTable() {
        std::copy(DefaultGfxHandlerTable(), DefaultGfxHandlerTable() + kGfxOpCount, handlers);
        handlers[kGfxSetPassFlag] = HandOverStamp;
    }
};

// Sorts the caller's samples in place and rounds the index down: for 12000 samples the 99th
// percentile is index 11879. The samples must not be empty, or size() - 1 wraps.
double HandOverPercentile(std::vector<double>& samples, double p) {
    std::sort(samples.begin(), samples.end());
    return samples[static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1))];
}

void HandOverLatency(benchmark::State& state) {
    gfxbench::GfxBenchDevice device;
    if (!device.gfx) {
        state.SkipWithError("no graphics device");
        return;
    }
    static const HandOverTable table;
    device.gfx->SetReplayHandlers(table.handlers);
    // The peer: a thread woken by a semaphore stamps the time it woke.
    plat::Semaphore* ping = plat::CreateSemaphore(0, 1024);
    std::atomic<std::int64_t> peerWoke{0};
    std::atomic<bool> stop{false};
    std::thread peer([&] {
        for (;;) {
            plat::WaitSemaphore(ping, plat::kInfinite);
            // Tested only after a wake, so stopping takes the flag first and then one more
            // release.
            if (stop.load()) return;
            peerWoke.store(plat::QueryCounter(), std::memory_order_release);
        }
    });
    const double tickNs = 1e9 / static_cast<double>(plat::QueryCounterFrequency());
    std::vector<double> ours, theirs;
    constexpr int kSamples = 200;
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            // Cleared before recording, or the wait below would take the previous sample's stamp.
            g_replayStart.store(0);
            std::uint32_t* p = device.gfx->Reserve(1);
            if (!p) {
                state.SkipWithError("recording refused");
                break;
            }
            *p = kGfxSetPassFlag;
            device.gfx->Commit(p + 1);
            // Read after the command is committed, so recording stays out of the sample while the
            // cost of the kick itself is in it.
            const std::int64_t kicked = plat::QueryCounter();
            device.gfx->Kick(false);
            std::int64_t started;
            // Spins rather than blocks, so that no wake-up of this thread is added to the figure.
            while ((started = g_replayStart.load(std::memory_order_acquire)) == 0) {
            }
            ours.push_back(static_cast<double>(started - kicked) * tickNs);
            // Waits for the dispatcher to run dry, so the semaphore ping does not overlap its
            // replay and the next kick finds it idle.
            while (!device.gfx->IsDispatcherIdle()) {
            }

            peerWoke.store(0);
            const std::int64_t released = plat::QueryCounter();
            plat::ReleaseSemaphore(ping, 1, nullptr);
            std::int64_t woke;
            while ((woke = peerWoke.load(std::memory_order_acquire)) == 0) {
            }
            theirs.push_back(static_cast<double>(woke - released) * tickNs);
        }
        // Ends the frame once per 200 samples, outside both measured spans.
        device.gfx->SubmitFrame(nullptr);
    }
    // The flag must be set before the release: the other way round, the peer could wake, see false
    // and block for good, and join would never return.
    stop.store(true);
    plat::ReleaseSemaphore(ping, 1, nullptr);
    peer.join();
    plat::CloseSemaphore(ping);
    // Comes after the join because destroying a std::thread that is still joinable ends the
    // process.
    if (state.error_occurred() || ours.empty()) return;
    const double oursMedian = HandOverPercentile(ours, 0.5), oursP99 = HandOverPercentile(ours, 0.99);
    const double peerMedian = HandOverPercentile(theirs, 0.5), peerP99 = HandOverPercentile(theirs, 0.99);
    state.counters["ours_median_ns"] = oursMedian;
    state.counters["ours_p99_ns"] = oursP99;
    state.counters["semaphore_median_ns"] = peerMedian;
    state.counters["semaphore_p99_ns"] = peerP99;
    // Ours over the peer: at most 1.2 is the goal.
    state.counters["ratio_median"] = oursMedian / peerMedian;
    state.counters["ratio_p99"] = oursP99 / peerP99;
    benchside::AddMachineCounters(state);
}
// 60 iterations of 200 give 12000 samples a side, which leaves about 120 above the 99th
// percentile.
BENCHMARK(HandOverLatency)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
