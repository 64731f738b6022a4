// One frame of the stage's sea (N = M = 16, tiles of 10,000, three levels, a 60,000 draw
// distance): the update's collect and kick and the recording of one view's draw, beside
// the recording floor, one plain indexed draw per patch the view sees with the same strip
// and no ocean logic. The update's time is also reported alone with its 99th percentile:
// with the kick a frame ahead the collect should hardly wait.
#include "bench/SideBySide.h"

#include "engine/environment/OceanShader.h"
#include "engine/environment/StatisticalOcean.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/Camera.h"
#include "tools/fixtures/NullGraphics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// The pass protocol with no programs: what is timed is the ocean's own recording.
class BenchOceanShader final : public fzgl::COceanShader {
public:
    bool Begin() override { return true; }
    void End() override {}
    std::uint32_t GetPassCount() override { return 1; }
    bool BeginPass(std::uint32_t) override { return true; }
    void EndPass() override {}
    void ResetPass() override {}
    void Apply() override {}
    fzgl::CShaderAccessory* FindAccessory(const char*) override { return nullptr; }
};

void BM_OceanFrameBesideRecordingFloor(benchmark::State& state) {
    fixtures::NullGraphics graphics(256ull << 20);
    fzgl::CDX11GraphicsDevice* gfx = graphics.gfx;
    const fzgl::OceanSimulationOptions options{3, 1, 0};
    fzgl::CStatisticalOcean* ocean =
        fzgl::CStatisticalOcean::Create(gfx, nullptr, 16, 16, 10000.0f, 10000.0f, 100.0f, 3, 60000.0f, 2, options, nullptr);
    if (!ocean) {
        state.SkipWithError("the ocean was not made");
        return;
    }
    ocean->SetGravity(980.0f, false);
    ocean->SetSmallWaveLength(10.0f, false);
    ocean->SetWind(Vector4{0.1f, 0.1f, 1000.0f, 0.0f}, true);
    ocean->SetWaveHeight(1500.0f, true);
    fzgl::CCamera view;
    view.Set(Vector4{0, 500, 0, 1}, Vector4{0, 0, 5000, 1}, Vector4{0, 1, 0, 0}, 0.0f, 0.8f, 10.0f, 100000.0f,
             16.0f / 9.0f, 0);
    BenchOceanShader shader;
    gfx->m_kickCountdown = 0x7FFFFFFF;
    ocean->Update(1.0f / 60.0f);
    benchside::PairTimes times;
    std::vector<double> updates;
    updates.reserve(1 << 16);
    for (auto _ : state) {
        const auto t0 = benchside::Clock::now();
        ocean->Update(1.0f / 60.0f);
        const auto t1 = benchside::Clock::now();
        ocean->Draw(&shader, view);
        const auto t2 = benchside::Clock::now();
        const std::uint32_t patches = ocean->m_lastPatchCount;
        // The floor: the same strips bound and drawn, one stride-0 offset a patch.
        const std::uint32_t* before = gfx->m_write;
        gfx->SetIndexStream(ocean->m_patchIndices);
        gfx->SetVertexDeclaration(ocean->m_patchDeclaration);
        gfx->SetVertexStream(0, ocean->m_vertexBuffers[ocean->m_vertexRing], 16, 0);
        for (std::uint32_t j = 0; j < patches; ++j) {
            gfx->SetVertexStream(1, ocean->m_instanceBuffers[0], 0, 8 * j);
            if (std::uint32_t* p = gfx->Reserve(3)) {
                p[0] = fzgl::GfxWord(fzgl::kGfxDrawIndexed, 4);
                p[1] = ocean->m_drawRanges[j]->first;
                p[2] = ocean->m_drawRanges[j]->count;
                gfx->Commit(p + 3);
            }
            gfx->EndCommand();
        }
        const auto t3 = benchside::Clock::now();
        const bool recorded = gfx->m_write > before;
        gfx->SubmitFrame(nullptr);
        if (patches == 0 || !recorded) {
            state.SkipWithError(patches == 0 ? "our side drew no patch" : "the floor recorded nothing");
            break;
        }
        times.ours += benchside::Seconds(t0, t2);
        times.peer += benchside::Seconds(t2, t3);
        if (updates.size() < updates.capacity()) updates.push_back(benchside::Seconds(t0, t1));
    }
    gfx->WaitDisplayList(gfx->CloseDisplayList());
    fzgl::ReleaseRefLocked(ocean);
    if (state.error_occurred() || updates.empty()) return;
    benchside::ReportPair(state, times, "floor", 1.0);
    const double frames = static_cast<double>(state.iterations());
    state.counters["ours_us"] = times.ours / frames * 1e6;
    state.counters["floor_us"] = times.peer / frames * 1e6;
    std::sort(updates.begin(), updates.end());
    state.counters["update_p99_us"] = updates[updates.size() * 99 / 100] * 1e6;
}
BENCHMARK(BM_OceanFrameBesideRecordingFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
