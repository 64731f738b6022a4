// Recording cost of a typical draw (a shader, two textures, three constant writes, a
// vertex stream, the draw) on the recording thread, side by side with issuing the
// same work as GL calls directly into a 16 x 16 target. Thread CPU time of the calling
// thread on both sides; each frame is then submitted (ours) or finished (GL) untimed,
// and checked: the recorded bytes, the GL error state and a drawn pixel.
#include "bench/SideBySide.h"
#include "bench/engine/graphics/GfxBenchDevice.h"
#include "bench/engine/graphics/GfxGlPeer.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/graphics/VertexStream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>


namespace {

using namespace fzgl;

constexpr int kDrawsPerFrame = 1000;
// Pixel shader 3, two textures 2 x 5, three constant writes 3 x 6, the stream 4, the draw 3.
constexpr std::uint64_t kWordsPerDraw = 38;

struct RecordScene {
    S_TEXTURE_BINDING textures[2];
    CDX11VertexStream streams[2];
    CDX11HLPixelShader* shaders[2] = {reinterpret_cast<CDX11HLPixelShader*>(std::uintptr_t{0x1000}),
                                      reinterpret_cast<CDX11HLPixelShader*>(std::uintptr_t{0x2000})};
    RecordScene() {
        for (int i = 0; i < 2; ++i) {
            textures[i].m_samplerWord = DefaultSamplerWord(1);
            textures[i].m_views[0] = reinterpret_cast<plat::GpuShaderView*>(std::uintptr_t{0x3000u + 16u * i});
        }
    }
};

// What the shader system's and the model code's inline recorders write for one draw;
// the bindings alternate so that no cache check skips them.
bool RecordTypicalDraw(CDX11GraphicsDevice* g, RecordScene& scene, int i) {
    CDX11HLPixelShader* shader = scene.shaders[i & 1];
    if (g->m_pixelShader != shader) {
        std::uint32_t* p = g->Reserve(3);
        if (!p) return false;
        p[0] = kGfxSetPixelShader;
        GfxPutPointer(p + 1, shader);
        g->Commit(p + 3);
        g->m_pixelShader = shader;
    }
    g->BindTextureCached(4, 0, &scene.textures[i & 1]);
    g->BindTextureCached(4, 1, &scene.textures[(i + 1) & 1]);
    for (std::uint32_t k = 0; k < 3; ++k) {
        std::uint32_t* p = g->Reserve(6);
        if (!p) return false;
        p[0] = GfxWord(kGfxSetPsConstants, 4);
        p[1] = 16u * k;
        for (int c = 0; c < 4; ++c) p[2 + c] = GfxFloatBits(0.25f * static_cast<float>(c + i));
        g->Commit(p + 6);
    }
    g->SetVertexStream(0, &scene.streams[i & 1], 16, 0);
    std::uint32_t* p = g->Reserve(3);
    if (!p) return false;
    p[0] = GfxWord(kGfxDraw, 3);
    p[1] = 0;
    p[2] = 3;
    g->Commit(p + 3);
    g->EndCommand();
    return true;
}


void RecordTypicalDrawVersusGl(benchmark::State& state) {
    gfxbench::GfxBenchDevice device;
    if (!device.gfx) {
        state.SkipWithError("no graphics device");
        return;
    }
#ifdef OVT_BENCH_GL
    gfxbench::GlPeer gl;
    if (!gl.Open()) {
        state.SkipWithError("the peer failed: no GL 4.5 context");
        return;
    }
#endif
    // Recording cost only: the dispatcher steps over the stand-in pointers.
    device.gfx->SetReplayHandlers(DefaultGfxHandlerTable());
    RecordScene scene;
    double ours = 0.0, peer = 0.0;
    for (auto _ : state) {
        const double t0 = gfxbench::ThreadCpuSeconds();
        for (int i = 0; i < kDrawsPerFrame; ++i) {
            if (!RecordTypicalDraw(device.gfx, scene, i)) {
                state.SkipWithError("our side failed: a command was dropped");
                return;
            }
        }
        const double t1 = gfxbench::ThreadCpuSeconds();
#ifdef OVT_BENCH_GL
        for (int i = 0; i < kDrawsPerFrame; ++i) gl.Draw(i);
        peer += gfxbench::ThreadCpuSeconds() - t1;
        if (!gl.FinishAndCheck()) {
            state.SkipWithError("the peer failed: GL error or nothing drawn");
            return;
        }
#endif
        ours += t1 - t0;
        device.gfx->SubmitFrame(nullptr);
        if (device.gfx->m_stats.bytesUsed < kWordsPerDraw * 4 * kDrawsPerFrame) {
            state.SkipWithError("our side failed: fewer words recorded than the draws need");
            return;
        }
    }
    const double draws = static_cast<double>(state.iterations()) * kDrawsPerFrame;
    state.counters["ours_ns_per_draw"] = ours / draws * 1e9;
    state.counters["ours_ns_per_word"] = ours / (draws * static_cast<double>(kWordsPerDraw)) * 1e9;
    if (peer > 0.0) {
        state.counters["gl_ns_per_draw"] = peer / draws * 1e9;
        // Ours over the peer: at most 0.1 is the goal.
        state.counters["ratio_ours_over_gl"] = ours / peer;
    }
    benchside::AddMachineCounters(state);
}
BENCHMARK(RecordTypicalDrawVersusGl)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
