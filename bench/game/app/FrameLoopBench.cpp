// The frame loop's cost on the main thread.
//
// Threaded: a frame steps on "FrameStepLoop" at 60 steps per second and hands out a
// picture every step; the main thread polls for pictures by yielding (the loop's
// wait) or by sleeping 30 us. Reported: the main thread's CPU share of the wall time
// and the latency from a picture being handed out to its draw beginning.
//
// Inline: one pass of an empty frame (step, draw, system tick; no device, no frame
// pacing) against the bare system tick it contains.
#include "bench/SideBySide.h"
#include "engine/core/System.h"
#include "game/app/Frame.h"
#include "game/app/FrameLoop.h"
#include "game/main/FrameRender.h"
#include "game/main/Main.h"
#include "source/system/FrameLimiter.h"
#include "source/system/FrameStep.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "source/system/SystemTick.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

std::int64_t ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Steps its first step inline, the rest threaded until `steps` steps have run, then ends.
class PictureFrame : public CFrame {
public:
    explicit PictureFrame(std::uint32_t steps) : m_steps(steps) {}

    std::atomic<std::int64_t> pictureAt{0};
    std::int64_t latencySumNs = 0;
    std::int64_t latencyMaxNs = 0;
    int draws = 0;

    void Update() override {
        if (++m_done >= m_steps) m_last = true;
    }
    void PostUpdate() override { pictureAt.store(NowNs()); }
    bool IsFinished() override {
        if (GetEndState() != kRunning) return true;
        if (!m_last.load()) return false;
        SetEndState(kFinished);
        return true;
    }
    void Draw() override {}
    bool StepsInline(bool) override { return m_done.load() == 0; }
    bool IsThreadedStepDone() override { return m_exited.load(); }
    void OnStepThreadExit() override { m_exited = true; }
    bool DrawsWhileThreaded() override {
        const std::int64_t at = pictureAt.exchange(0);
        if (at == 0) return false;
        const std::int64_t latency = NowNs() - at;
        latencySumNs += latency;
        if (latency > latencyMaxNs) latencyMaxNs = latency;
        ++draws;
        return true;
    }

private:
    std::uint32_t m_steps;
    std::atomic<std::uint32_t> m_done{0};
    std::atomic<bool> m_last{false};
    std::atomic<bool> m_exited{false};
};

class EmptyFrame : public CFrame {
public:
    std::uint64_t stepsLeft = 0;
    void Update() override {}
    void PostUpdate() override {}
    bool IsFinished() override {
        if (--stepsLeft == 0) SetEndState(kFinished);
        return stepsLeft == 0;
    }
    void Draw() override {}
};

// Figures kept for the side-by-side lines printed at exit.
struct SideBySide {
    double yieldCpu = 0, sleepCpu = 0, yieldLatency = 0, sleepLatency = 0;
    double passUs = 0, tickUs = 0;
    ~SideBySide() {
        const int cores = benchside::CoreCount();
        if (yieldCpu > 0 && sleepCpu > 0)
            std::printf("threaded poll, %d cores: main-thread CPU yield %.1f%% / sleep 30us %.1f%% = %.2f; "
                        "latency yield %.1f us, sleep %.1f us\n",
                        cores, yieldCpu, sleepCpu, yieldCpu / sleepCpu, yieldLatency, sleepLatency);
        if (passUs > 0 && tickUs > 0)
            std::printf("inline pass, %d cores: empty frame %.3f us / bare tick %.3f us = %.2f\n", cores, passUs,
                        tickUs, passUs / tickUs);
    }
};
SideBySide g_sideBySide;

void NoTick() {}
bool NoScene(std::uint32_t, std::uint32_t, float, std::uint32_t) { return false; }
void NoSceneEnd() {}
void RealTick() { SystemTick(nullptr, nullptr); }
// A real sleep: the system layer's 30 us wait rounds down to a yield.
void Sleep30us() { std::this_thread::sleep_for(std::chrono::microseconds(30)); }
void NoSleep(std::uint32_t, void*) {}

// The engine system object, the heap and the step thread, as start-up leaves them.
struct LoopWorld {
    std::vector<unsigned char> block = std::vector<unsigned char>(8u << 20);
    fzgl::CDX11System* system = nullptr;
    bool ok = false;

    LoopWorld() {
        const fzgl::S_SYSTEM_CREATE_PARAM param{{0, 0, 0, 0, 0, 0}, nullptr};
        system = fzgl::CreateSystemInBlock(block.data(), block.size(), &param);
        SetLargeMemoryFlag(false);
        ok = system && SystemMemoryBlocks() && SystemHeap::Initialize() &&
             SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2) &&
             CMain::Instance()->StepThread().Start(&CMain::FrameStepLoop, "FrameStepLoop", 0, 4, 0x20000);
        SetFrameStep(1);
    }
    ~LoopWorld() {
        CMain::Instance()->StepThread().Stop();
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
        if (system) fzgl::ReleaseRefLocked(system);
    }
};

constexpr std::uint32_t kThreadedSteps = 120; // two seconds at 60 per second

void RunThreaded(benchmark::State& state, ThreadedPollWait wait, double* cpuOut, double* latencyOut) {
    LoopWorld world;
    if (!world.ok) {
        state.SkipWithError("start-up of the loop failed");
        return;
    }
    const FrameRenderHooks hooks{NoTick, NoScene, NoSceneEnd};
    SetFrameRenderHooks(&hooks);
    SetThreadedPollWait(wait);
    double cpuShare = 0, latencyAvgUs = 0, latencyMaxUs = 0;
    for (auto _ : state) {
        PictureFrame frame(kThreadedSteps);
        const std::int64_t wall0 = NowNs(), cpu0 = ThreadCpuNs();
        CMain::Instance()->RunFrame(&frame);
        const std::int64_t wall = NowNs() - wall0, cpu = ThreadCpuNs() - cpu0;
        // Every step hands out a picture; a few may be folded into the next draw.
        if (frame.draws < static_cast<int>(kThreadedSteps) / 2) {
            state.SkipWithError("pictures were not drawn");
            break;
        }
        cpuShare = 100.0 * static_cast<double>(cpu) / static_cast<double>(wall);
        latencyAvgUs = static_cast<double>(frame.latencySumNs) / frame.draws / 1000.0;
        latencyMaxUs = static_cast<double>(frame.latencyMaxNs) / 1000.0;
    }
    SetThreadedPollWait(nullptr);
    SetFrameRenderHooks(nullptr);
    *cpuOut = cpuShare;
    *latencyOut = latencyAvgUs;
    state.counters["main_cpu_pct"] = cpuShare;
    state.counters["latency_avg_us"] = latencyAvgUs;
    state.counters["latency_max_us"] = latencyMaxUs;
    state.counters["cores"] = benchside::Cores();
}

void BM_ThreadedPoll_Yield(benchmark::State& state) {
    RunThreaded(state, nullptr, &g_sideBySide.yieldCpu, &g_sideBySide.yieldLatency);
}
void BM_ThreadedPoll_Sleep30us(benchmark::State& state) {
    RunThreaded(state, Sleep30us, &g_sideBySide.sleepCpu, &g_sideBySide.sleepLatency);
}
BENCHMARK(BM_ThreadedPoll_Yield)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThreadedPoll_Sleep30us)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr std::uint64_t kInlinePasses = 20000;

void BM_InlinePass_EmptyFrame(benchmark::State& state) {
    LoopWorld world;
    if (!world.ok) {
        state.SkipWithError("start-up of the loop failed");
        return;
    }
    const FrameRenderHooks hooks{RealTick, NoScene, NoSceneEnd};
    SetFrameRenderHooks(&hooks);
    SetFrameLimiterSleep(NoSleep, nullptr);
    const std::int64_t t0 = NowNs();
    for (auto _ : state) {
        EmptyFrame frame;
        frame.stepsLeft = kInlinePasses;
        if (CMain::Instance()->RunFrame(&frame) != CFrame::kFinished || frame.stepsLeft != 0) {
            state.SkipWithError("the frame did not run its passes");
            break;
        }
    }
    SetFrameLimiterSleep(nullptr, nullptr);
    SetFrameRenderHooks(nullptr);
    g_sideBySide.passUs =
        static_cast<double>(NowNs() - t0) / 1000.0 / static_cast<double>(state.iterations() * kInlinePasses);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kInlinePasses));
    state.counters["cores"] = benchside::Cores();
}

void BM_InlinePass_BareSystemTick(benchmark::State& state) {
    const std::int64_t t0 = NowNs();
    for (auto _ : state) {
        for (std::uint64_t i = 0; i < kInlinePasses; ++i) SystemTick(nullptr, nullptr);
    }
    g_sideBySide.tickUs = static_cast<double>(NowNs() - t0) / 1000.0 / static_cast<double>(state.iterations() * kInlinePasses);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kInlinePasses));
    state.counters["cores"] = benchside::Cores();
}
BENCHMARK(BM_InlinePass_EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InlinePass_BareSystemTick)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
