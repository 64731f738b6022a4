// The cascade pass on the GPU: 200 caster boxes of 12 triangles each drawn into one
// 1022 x 1022 cell of a 1024 x 1024 float atlas through the cascade mapper's pass, beside
// the same triangles into the same target and cell pushed, viewed and scissored by hand
// without the mapper. Both sides record, hand over and wait for the GL backend to draw
// (llvmpipe in CI; run it under LP_NUM_THREADS=2 taskset -c 2,3); after each, an untimed
// frame reads back a texel under a box and one outside every box to check the draws
// reached the atlas.
#include <benchmark/benchmark.h>

#include "bench/GlBenchFrame.h"
#include "bench/SideBySide.h"

#ifdef OVT_BENCH_GL
#include "engine/graphics/GfxOutputStream.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shadow/ShadowMapperFactory.h"

#include <cstring>
#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint32_t kAtlasEdge = 1024;
constexpr int kCasterBoxes = 200;

// Box k's twelve triangles in the cell's pixels: a square face in front and one behind,
// offset up and right, and the four sides between them.
std::vector<float> CasterTriangles() {
    std::vector<float> out;
    for (int k = 0; k < kCasterBoxes; ++k) {
        const float x = 40.0f + static_cast<float>((k * 97) % 900), y = 40.0f + static_cast<float>((k * 61) % 900);
        const float s = 30.0f, d = 12.0f;
        const float front[4][2] = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
        float back[4][2];
        for (int i = 0; i < 4; ++i) back[i][0] = front[i][0] + d, back[i][1] = front[i][1] - d;
        const auto quad = [&](const float (*a)[2], int i0, int i1, const float (*b)[2], int j0, int j1) {
            const float* p[4] = {a[i0], a[i1], b[j1], b[j0]};
            for (int t : {0, 1, 2, 0, 2, 3}) out.insert(out.end(), {p[t][0], p[t][1]});
        };
        quad(front, 0, 1, front, 3, 2);
        quad(back, 0, 1, back, 3, 2);
        for (int i = 0; i < 4; ++i) quad(front, i, (i + 1) % 4, back, i, (i + 1) % 4);
    }
    return out;
}

struct TexelSink : IGfxOutputStream {
    bool Write(const void* bytes, std::uint64_t size) override {
        const auto* b = static_cast<const std::uint8_t*>(bytes);
        data.insert(data.end(), b, b + size);
        return true;
    }
    std::vector<std::uint8_t> data;
};

class PassScene {
public:
    PassScene() : m_frame(64, 64) {
        if (!m_frame.Ok()) return;
        CDX11GraphicsDevice* gfx = m_frame.Gfx();
        m_state = CShaderStateManager::Create(gfx, GetSystem()->m_allocator);
        m_mapper = CreateCascadeShadowMapper(GetSystem()->m_allocator);
        m_atlas = gfx->CreateRenderTexture(kAtlasEdge, kAtlasEdge, 1, 2, 0, 0);
        m_depth = gfx->CreateDepthSurface(kAtlasEdge, kAtlasEdge, 78, 0, 0);
        if (!m_state || !m_mapper || !m_atlas || !m_depth) return;
        m_mapper->SetCascadeCount(1);
        if (!m_mapper->SetTarget(m_atlas, m_depth, 0)) return;
        m_mapper->m_renderMask = 1;
        m_triangles = CasterTriangles();
        m_ok = m_mapper->m_cascadeRects[0].width == 1022;
    }
    ~PassScene() {
        if (m_mapper) ReleaseRefLocked(m_mapper);
        if (m_atlas) ReleaseRefLocked(m_atlas);
        if (m_depth) ReleaseRefLocked(m_depth);
        if (m_state) m_state->Release();
    }
    bool Ok() const { return m_ok; }

    // One frame of the cascade pass; true when it was drawn and reached the atlas.
    bool Ours() {
        CDX11GraphicsDevice* gfx = m_frame.Gfx();
        if (!gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0)) return false;
        gfx->SetDefaultRenderStates();
        m_mapper->m_renderMask = 1;
        if (!m_mapper->BeginPass(gfx, 0)) return false;
        DrawCasters(gfx);
        m_mapper->EndPass(gfx);
        gfx->EndScene(0);
        m_frame.SubmitAndWait();
        return true;
    }
    // The same triangles into the same cell: pushed with the same clear, viewport and
    // scissor set by hand, no bias, no saved states.
    bool Peer() {
        CDX11GraphicsDevice* gfx = m_frame.Gfx();
        if (!gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0)) return false;
        gfx->SetDefaultRenderStates();
        CDX11Surface* surface = &m_atlas->m_surfaces[0];
        if (!gfx->PushRenderTargetsWithDepth(&surface, m_depth, 1, 1, 63, 0xFFFFFFu, gfx->m_states.depthMax, 0))
            return false;
        gfx->SetViewport(S_VIEWPORT{kAtlasEdge, kAtlasEdge, 0, 0, gfx->m_states.depthMin, gfx->m_states.depthMax});
        RecordScissorEnable(gfx, true);
        const std::int32_t scissor[4] = {1, 1, 1022, 1022};
        gfx->SetScissorRect(scissor);
        DrawCasters(gfx);
        RecordScissorEnable(gfx, false);
        gfx->PopRenderTargets(1);
        gfx->EndScene(0);
        m_frame.SubmitAndWait();
        return true;
    }
    // A frame of its own that reads the atlas back: a texel inside box 0's front face
    // drawn, a corner of the cell cleared.
    bool Drawn() {
        CDX11GraphicsDevice* gfx = m_frame.Gfx();
        if (!gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0)) return false;
        CDX11Surface* surface = &m_atlas->m_surfaces[0];
        bool ok = gfx->PushRenderTargets(&surface, 1, 1, 0, 0);
        TexelSink sink;
        ok = ok && gfx->WaitAndReadBackRenderTarget(sink, 0, kAtlasEdge * 4) == std::uint64_t{kAtlasEdge} * 4 * kAtlasEdge;
        gfx->PopRenderTargets(0);
        gfx->EndScene(0);
        m_frame.SubmitAndWait();
        if (!ok) return false;
        float drawn = 0.0f, cleared = 0.0f;
        std::memcpy(&drawn, &sink.data[(std::size_t{55} * kAtlasEdge + 55) * 4], 4);
        std::memcpy(&cleared, &sink.data[(std::size_t{3} * kAtlasEdge + 3) * 4], 4);
        return drawn != cleared && cleared == 1.0f;
    }

private:
    void DrawCasters(CDX11GraphicsDevice* gfx) {
        if (!gfx->Begin2D()) return;
        const float uv[6] = {};
        for (std::size_t i = 0; i + 6 <= m_triangles.size(); i += 6) gfx->DrawTriangle2D(&m_triangles[i], uv, 0xFF404040u, 0.5f);
        gfx->End2D();
    }
    benchgl::GlBenchFrame m_frame;
    CShaderStateManager* m_state = nullptr;
    CCascadeShadowMapper* m_mapper = nullptr;
    CDX11Texture* m_atlas = nullptr;
    CDX11Surface* m_depth = nullptr;
    std::vector<float> m_triangles;
    bool m_ok = false;
};

void CascadePassVersusPlainDraws(benchmark::State& state) {
    PassScene scene;
    if (!scene.Ok()) return state.SkipWithError("our side failed: no GL device, mapper or atlas");
    double ours = 0.0, peer = 0.0;
    // The sides take turns to go first, so neither always follows the other's read-back.
    bool oursFirst = true;
    const auto timed = [](auto&& run, double* seconds) {
        const auto t0 = benchside::Clock::now();
        const bool ok = run();
        *seconds += benchside::Seconds(t0, benchside::Clock::now());
        return ok;
    };
    for (auto _ : state) {
        for (const bool ourTurn : {oursFirst, !oursFirst}) {
            if (ourTurn) {
                if (!timed([&] { return scene.Ours(); }, &ours) || !scene.Drawn())
                    return state.SkipWithError("our side failed: the pass did not reach the atlas");
            } else if (!timed([&] { return scene.Peer(); }, &peer) || !scene.Drawn()) {
                return state.SkipWithError("the peer failed: the draws did not reach the atlas");
            }
        }
        oursFirst = !oursFirst;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["ms_per_cascade"] = ours / frames * 1e3;
    state.counters["peer_ms_per_cascade"] = peer / frames * 1e3;
    // The pass over the plain draws: at most 1.1 is the goal.
    state.counters["ratio_pass_over_plain"] = ours / peer;
    benchside::AddMachineCounters(state);
}
BENCHMARK(CascadePassVersusPlainDraws)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
#endif
