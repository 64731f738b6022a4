// The render manager's hand-over under a slow draw: the update side steps at 60 a second
// (as the battle does) while the draw side takes 100 ms a frame, against a single-buffer
// peer whose update waits for each draw to finish with the buffer. Goal: at least 59
// update steps a second on 2 cores. Both sides check that every drawn frame was whole
// and newer than the one before.
#include "bench/SideBySide.h"
#include "game/render/RenderManager.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int kSteps = 30;
constexpr auto kStepPeriod = std::chrono::microseconds(16667);
constexpr auto kDrawTime = std::chrono::milliseconds(100);

// The update side's pace: step k starts no earlier than k sixtieths after the first.
struct StepClock {
    benchside::Clock::time_point start = benchside::Clock::now();
    void WaitForStep(int k) const { std::this_thread::sleep_until(start + k * kStepPeriod); }
};

// Ours: kSteps update frames through the manager while a thread draws at 100 ms a frame.
bool RunManager(CRenderManager& manager, std::uint64_t* drawn) {
    std::atomic<bool> done{false};
    std::atomic<bool> whole{true};
    std::atomic<std::uint64_t> draws{0};
    std::thread draw([&] {
        std::uint64_t last = 0;
        while (!done.load()) {
            if (!manager.BeginDrawFrame()) {
                manager.EndDrawFrame();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const SRenderFrameData* frame = manager.GetDrawFrame();
            const std::uint64_t flags = frame->battleFlags;
            std::this_thread::sleep_for(kDrawTime);
            if (frame->battleFlags != flags || flags != static_cast<std::uint64_t>(frame->dimCounter) || flags <= last)
                whole.store(false);
            last = flags;
            draws.fetch_add(1);
            manager.EndDrawFrame();
        }
    });
    const StepClock clock;
    for (int k = 1; k <= kSteps; ++k) {
        clock.WaitForStep(k - 1);
        while (!manager.BeginUpdateFrame()) std::this_thread::sleep_for(std::chrono::microseconds(30));
        SRenderFrameData* frame = manager.GetWriteFrame();
        frame->battleFlags = static_cast<std::uint64_t>(k);
        frame->dimCounter = k;
        manager.EndUpdateFrame();
    }
    done.store(true);
    draw.join();
    *drawn = draws.load();
    return whole.load();
}

// The peer: one buffer; the update side writes it only once the draw has let it go.
bool RunSingleBuffer(std::uint64_t* drawn) {
    std::mutex lock;
    std::condition_variable changed;
    std::uint64_t buffer = 0;
    bool full = false, done = false, whole = true;
    std::uint64_t draws = 0;
    std::thread draw([&] {
        std::uint64_t last = 0;
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            changed.wait(hold, [&] { return full || done; });
            if (!full) break;
            const std::uint64_t flags = buffer;
            std::this_thread::sleep_for(kDrawTime);
            whole &= flags > last;
            last = flags;
            ++draws;
            full = false;
            changed.notify_all();
        }
    });
    const StepClock clock;
    for (int k = 1; k <= kSteps; ++k) {
        clock.WaitForStep(k - 1);
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return !full; });
        buffer = static_cast<std::uint64_t>(k);
        full = true;
        changed.notify_all();
    }
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return !full; });
        done = true;
        changed.notify_all();
    }
    draw.join();
    *drawn = draws;
    return whole;
}

void BM_HandOverUnderASlowDraw(benchmark::State& state) {
    auto manager = std::make_unique<CRenderManager>();
    benchside::PairTimes times;
    std::uint64_t ourDraws = 0, peerDraws = 0;
    auto ours = [&] {
        manager->InitFrameData();
        return RunManager(*manager, &ourDraws) && ourDraws > 0;
    };
    auto peer = [&] { return RunSingleBuffer(&peerDraws) && peerDraws == static_cast<std::uint64_t>(kSteps); };
    for (auto _ : state) {
        if (!benchside::TimeStep(state, times, ours, peer)) break;
    }
    benchside::ReportPair(state, times, "single_buffer", kSteps);
    if (!state.error_occurred() && times.ours > 0.0) {
        const double iterations = static_cast<double>(state.iterations());
        state.counters["steps_per_s"] = kSteps * iterations / times.ours;
        state.counters["peer_steps_per_s"] = kSteps * iterations / times.peer;
        state.counters["frames_drawn"] = static_cast<double>(ourDraws);
    }
}
BENCHMARK(BM_HandOverUnderASlowDraw)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
