// Every UI sprite reaches the device through the virtual screen's DrawQuad2D: the
// target check, the scaling of eight values and the depth clamp on top of recording
// the quad. Side by side with recording the same, already scaled quad straight into
// the device. Thread CPU time of the recording thread on both sides; each frame is
// submitted untimed and its recorded words checked.
#include "bench/SideBySide.h"
#include "bench/engine/graphics/GfxBenchDevice.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Texture.h"
#include "source/system/Settings.h"
#include "source/system/VirtualScreen2D.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kQuadsPerFrame = 1000;
// DRAW_QUAD_2D_COLORS: the word, eight corners, eight texture values, four colours, depth.
constexpr std::uint64_t kWordsPerQuad = 22;

struct VirtualQuad {
    float corners[8];
    float scaled[8]; // the same at 1280 x 720, cut to whole pixels
};

VirtualQuad VirtualBenchQuad(int i) {
    const float x = static_cast<float>(i % 40) * 48.3f, y = static_cast<float>(i / 40) * 43.1f;
    VirtualQuad q{{x, y, x + 40.5f, y, x, y + 30.5f, x + 40.5f, y + 30.5f}, {}};
    const float factor = 1280.0f / 1920.0f; // 720 / 1080 is the same float
    for (int k = 0; k < 8; ++k) q.scaled[k] = std::trunc(factor * q.corners[k]);
    return q;
}

void DrawQuad2DVersusDirectRecording(benchmark::State& state) {
    gfxbench::GfxBenchDevice device;
    if (!device.gfx) {
        state.SkipWithError("no graphics device");
        return;
    }
    fzgl::CDX11GraphicsDevice* gfx = device.gfx;
    gfx->SetReplayHandlers(fzgl::DefaultGfxHandlerTable());
    GameSettings().Set(SettingId::Resolution, 3); // 1280 x 720
    fzgl::CDX11Texture* target = gfx->CreateRenderTexture(1280, 720, 1, 0, 0, 0);
    VirtualQuad quads[kQuadsPerFrame];
    for (int i = 0; i < kQuadsPerFrame; ++i) quads[i] = VirtualBenchQuad(i);
    const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const std::uint32_t colours[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    double ours = 0.0, peer = 0.0;
    std::uint64_t frame = 0;
    for (auto _ : state) {
        if (!target || !gfx->PushRenderTargets(&target->m_surfaces, 1, 1, 0, 0)) {
            state.SkipWithError("our side failed: no 1280 x 720 target");
            break;
        }
        // Recording only: no hand-over to the dispatcher within the frame, and the sides
        // take turns at going first.
        gfx->m_kickCountdown = 0x7FFFFFFF;
        const bool oursFirst = (frame++ & 1u) == 0;
        const auto ourHalf = [&] {
            for (int i = 0; i < kQuadsPerFrame; ++i) DrawQuad2D(quads[i].corners, uv, colours, 0.5f);
        };
        const auto peerHalf = [&] {
            for (int i = 0; i < kQuadsPerFrame; ++i) gfx->DrawQuad2DColors(quads[i].scaled, uv, colours, 0.5f);
        };
        const std::uint32_t* start = gfx->m_write;
        const double t0 = gfxbench::ThreadCpuSeconds();
        if (oursFirst) ourHalf();
        else peerHalf();
        const double t1 = gfxbench::ThreadCpuSeconds();
        const std::uint32_t* middle = gfx->m_write;
        if (oursFirst) peerHalf();
        else ourHalf();
        const double t2 = gfxbench::ThreadCpuSeconds();
        const std::uint32_t* end = gfx->m_write;
        // Both sides wrote the same quads: the same words, corner for corner.
        const bool same = middle - start == end - middle && std::equal(start, middle, middle) &&
                          static_cast<std::uint64_t>(middle - start) == kWordsPerQuad * kQuadsPerFrame;
        gfx->PopRenderTargets(0);
        gfx->SubmitFrame(nullptr);
        if (!same) {
            state.SkipWithError("our side failed: the recorded quads differ from the peer's");
            break;
        }
        ours += oursFirst ? t1 - t0 : t2 - t1;
        peer += oursFirst ? t2 - t1 : t1 - t0;
    }
    if (target) fzgl::ReleaseRefLocked(target);
    GameSettings().ResetToDefaults();
    if (state.error_occurred() || ours <= 0.0 || peer <= 0.0) return;
    const double total = static_cast<double>(state.iterations()) * kQuadsPerFrame;
    state.counters["ours_ns_per_quad"] = ours / total * 1e9;
    state.counters["direct_ns_per_quad"] = peer / total * 1e9;
    // Ours over the direct recording: the goal is at most 1.5.
    state.counters["ratio_ours_over_direct"] = ours / peer;
    benchside::AddMachineCounters(state);
}
BENCHMARK(DrawQuad2DVersusDirectRecording)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
