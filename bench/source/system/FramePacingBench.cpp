// Frame pacing as a player feels it: 600 trivial game frames presented at sync
// interval 1 through the OpenGL backend into a window on a virtual X server the
// program starts itself (Xvfb; off-screen when there is none), beside a plain loop
// that sleeps until each next 1/60 s. Ours is measured where a player sees it: the
// intervals between the moments the frames were shown (the swaps), not when the
// calling thread got back. A virtual X server ignores the swap interval, so there the
// layer paces by its own clock; the row says which pacing ran. Both sides report the
// mean interval and its 99th percentile in milliseconds. A second row times the CPU
// one empty frame's present costs the calling thread, beside a bare swap-chain
// present on the same backend. A frame that is not shown stops the run.
#include "bench/SideBySide.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "platform/Memory.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "platform/gpu/GpuDisplay.h"
#include "source/system/DeviceSetupDisplay.h"
#include "source/system/DeviceSetupGraphics.h"
#include "source/system/GameWindow.h"
#include "source/system/SceneRender.h"
#include "source/system/Settings.h"
#include "tools/fixtures/VirtualXServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#if OVT_GPU_GL
#include "platform/gpu/gl/GlBackend.h"

namespace {

constexpr int kPacingFrames = 600;
// The first frames fill the backend's queue without waiting: not what a player sees.
constexpr int kPacingWarmUp = 10;
constexpr std::uint64_t kPacingBlock = 64ull << 20;

std::intptr_t PacingWindowProc(plat::Window*, std::uint32_t, std::uintptr_t, std::intptr_t) { return 0; }

// The window layer is chosen once per process, so the virtual X server lives as long as
// the program; true when windows go to it.
bool PacingOnVirtualDisplay() {
    static fixtures::VirtualXServer server;
    static const bool windowed = [] {
        std::string why;
        const std::string display = server.Start(&why, "1280x720x24");
        if (display.empty()) {
            std::printf("frame pacing: %s; presenting off-screen\n", why.c_str());
            plat::UseHeadlessWindows();
            return false;
        }
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("OVT_HEADLESS");
        return !plat::IsHeadlessWindows();
    }();
    return windowed;
}

// The game device over OpenGL off-screen, made by each benchmark and released at its
// end: a device left alive would stand in for the next benchmark's own.
struct PacingGame {
    bool ready = false;
    bool windowed = false;
    bool classRegistered = false;
    void* block = nullptr;
    fzgl::CDX11System* system = nullptr;
    plat::GlBackend* backend = nullptr;
    fzgl::CDX11GraphicsDevice* device = nullptr;

    PacingGame() {
        static const fzgl::S_SYSTEM_CREATE_PARAM kNoFiles = {};
        setenv("OVT_GPU", "gl", 1);
        windowed = PacingOnVirtualDisplay();
        block = plat::AllocateProcessBlock(kPacingBlock);
        system = block ? fzgl::CreateSystemInBlock(block, kPacingBlock, &kNoFiles) : nullptr;
        if (!system) return;
        classRegistered = plat::RegisterWindowClass("FRAME_PACING", PacingWindowProc);
        if (!classRegistered) return;
        GameWindow().window = plat::CreateWindow("FRAME_PACING", u"Pacing", kGameWindowedStyle, 0);
        GameWindow().windowed = true;
        if (!GameWindow().window || !CreateGameGraphicsDevice()) return;
        backend = GameGlBackend();
        device = fzgl::CDX11GraphicsDevice::GetInstance();
        GameSettings().Set(SettingId::Resolution, 0);
        ready = backend && device && ResetDisplay() && device->SetSyncInterval(1);
    }
    ~PacingGame() {
        if (backend) backend->Drain();
        ReleaseGameGraphicsDevice();
        if (GameWindow().window) plat::DestroyWindow(GameWindow().window);
        GameWindow().window = nullptr;
        if (classRegistered) plat::UnregisterWindowClass("FRAME_PACING");
        GameSettings().ResetToDefaults();
        if (system) fzgl::ReleaseRefLocked(system);
        if (block) plat::FreeProcessBlock(block, kPacingBlock);
        unsetenv("OVT_GPU");
    }
    PacingGame(const PacingGame&) = delete;
    PacingGame& operator=(const PacingGame&) = delete;
};

double PacingNowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Mean and 99th percentile of the intervals after the warm-up, in milliseconds.
void PacingStats(const std::vector<double>& stamps, double* mean, double* p99) {
    std::vector<double> intervals;
    for (std::size_t i = kPacingWarmUp + 1; i < stamps.size(); ++i) intervals.push_back(stamps[i] - stamps[i - 1]);
    double sum = 0.0;
    for (double v : intervals) sum += v;
    *mean = intervals.empty() ? 0.0 : sum / static_cast<double>(intervals.size());
    std::sort(intervals.begin(), intervals.end());
    *p99 = intervals.empty() ? 0.0 : intervals[(intervals.size() * 99) / 100];
}

void BM_FramePacing(benchmark::State& state) {
    PacingGame game;
    if (!game.ready) {
        state.SkipWithError("no game device over OpenGL");
        return;
    }
    double oursMean = 0, oursP99 = 0, peerMean = 0, peerP99 = 0;
    for (auto _ : state) {
        std::vector<double> ours, peer;
        game.backend->Drain();
        const std::uint64_t before = game.backend->PresentCount();
        for (int frame = 0; frame < kPacingFrames; ++frame) {
            if (!BeginSceneRender(1, 0xFF000000u, 1.0f, 0)) break;
            EndSceneRender();
            PresentGameFrame();
        }
        game.backend->Drain();
        if (game.backend->PresentCount() != before + kPacingFrames) {
            state.SkipWithError("frames were not shown");
            return;
        }
        // When each frame was shown, on the same clock as the peer's.
        std::vector<std::uint64_t> shown(kPacingFrames);
        if (game.backend->ShownStamps(shown.data(), kPacingFrames) != kPacingFrames) {
            state.SkipWithError("the shown times were not kept");
            return;
        }
        for (std::uint64_t ns : shown) ours.push_back(static_cast<double>(ns) * 1e-6);
        // The peer: sleep until each next 1/60 s on the same clock.
        auto next = std::chrono::steady_clock::now();
        const auto frame = std::chrono::nanoseconds(plat::GlBackend::kFrameNs);
        for (int i = 0; i < kPacingFrames; ++i) {
            next += frame;
            std::this_thread::sleep_until(next);
            peer.push_back(PacingNowMs());
        }
        PacingStats(ours, &oursMean, &oursP99);
        PacingStats(peer, &peerMean, &peerP99);
    }
    state.counters["ours_mean_ms"] = oursMean;
    state.counters["ours_p99_ms"] = oursP99;
    state.counters["sleep_mean_ms"] = peerMean;
    state.counters["sleep_p99_ms"] = peerP99;
    state.counters["ratio"] = oursMean > 0 ? peerMean / oursMean : 0.0;
    state.counters["windowed"] = game.windowed ? 1.0 : 0.0;
    state.counters["own_clock"] = !game.windowed || game.backend->PacesWindowByOwnClock() ? 1.0 : 0.0;
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_FramePacing)->Iterations(1)->Unit(benchmark::kMillisecond);

double PacingThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// CPU time of the presenting thread only: the pacing wait sleeps and costs none.
void BM_EmptyFramePresentCpu(benchmark::State& state) {
    PacingGame game;
    if (!game.ready) {
        state.SkipWithError("no game device over OpenGL");
        return;
    }
    double ours = 0.0, peer = 0.0;
    plat::SwapChain* chain = game.device->SwapChain();
    // The display reset presented a frame of its own: it is shown before counting.
    game.backend->Drain();
    for (auto _ : state) {
        if (!BeginSceneRender(1, 0xFF000000u, 1.0f, 0)) {
            state.SkipWithError("no scene");
            return;
        }
        EndSceneRender();
        const std::uint64_t before = game.backend->PresentCount();
        const double t0 = PacingThreadCpuSeconds();
        PresentGameFrame();
        const double t1 = PacingThreadCpuSeconds();
        if (plat::GpuFailed(chain->Present(1, 0))) {
            state.SkipWithError("the bare present failed");
            return;
        }
        const double t2 = PacingThreadCpuSeconds();
        ours += t1 - t0;
        peer += t2 - t1;
        game.backend->Drain();
        if (game.backend->PresentCount() != before + 2) {
            static char message[96];
            std::snprintf(message, sizeof message, "a present was not shown: %llu of 2",
                          static_cast<unsigned long long>(game.backend->PresentCount() - before));
            state.SkipWithError(message);
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_cpu_us"] = ours / n * 1e6;
    state.counters["bare_present_cpu_us"] = peer / n * 1e6;
    state.counters["ratio"] = ours > 0 ? peer / ours : 0.0;
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_EmptyFramePresentCpu)->Iterations(120)->Unit(benchmark::kMicrosecond);

} // namespace
#endif
