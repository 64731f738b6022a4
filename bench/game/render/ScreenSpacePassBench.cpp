// The deferred renderer's screen-space passes on the GL backend (llvmpipe in CI; run it
// under LP_NUM_THREADS=2) at 640 x 360, at the game's default settings ("RLR" and "HBAO"
// 1): the reflection's trace (into the half-size target and its five smaller levels), its
// merge over the lit frame (both stencil classes), the horizon-based ambient occlusion
// with its two blur halves, and the occlusion's composite into the G-buffer's normals.
// Each is a row of its own, timed frame by frame beside the deferred benchmarks' peer (one
// full-screen pass that reads the G-buffer and writes a constant), over the G-buffer, depth
// and stencil one untimed whole frame wrote first; the ratio is the peer's time over ours.
// Checked: every timed frame of ours drew its pass once and the replay skipped no command.
// The work textures are made here; the depth copy the trace would reduce first is not
// (the rig's archive holds the renderer's programs only), so the trace marches over a
// half-size depth that stays clear: its rays run their whole length, the dearest case.
#include <benchmark/benchmark.h>

#include "bench/SideBySide.h"

#ifdef OVT_BENCH_GL
#include "bench/game/render/DeferredBenchRig.h"
#include "source/system/WorkTexManager.h"

#include <string>

namespace {

struct SPass {
    CClusteredShadingMgr::EScreenSpacePass which;
    const char* name;
};
constexpr SPass kPasses[] = {{CClusteredShadingMgr::kTracePass, "reflection_trace"},
                             {CClusteredShadingMgr::kMergePass, "reflection_merge"},
                             {CClusteredShadingMgr::kOcclusionPass, "ambient_occlusion"},
                             {CClusteredShadingMgr::kCompositePass, "occlusion_composite"}};

class ScreenSpaceBenchRig : public DeferredBenchRig {
public:
    ~ScreenSpaceBenchRig() override {
        // The work textures go while the device they were made on still stands.
        if (m_ownsWork) WorkTexManager::Destroy();
    }
    // The rig with the work textures at its screen size and one whole frame of view 0;
    // false with `why` set when any of it fails.
    bool Start(std::string& why) {
        if (!StartRig(why)) return false;
        if (WorkTexManager::Get() == nullptr) {
            WorkTexManager::Create();
            m_ownsWork = WorkTexManager::Get() != nullptr;
        }
        if (WorkTexManager::Get() == nullptr || WorkTexManager::Get()->Slot(1) == nullptr) {
            why = "the views' scene target could not be made";
            return false;
        }
        (void)Frame(false);
        if (HasFailure()) {
            why = "the whole frame failed";
            return false;
        }
        return true;
    }
    // One frame of `pass` alone; true when it drew once and nothing of it was skipped.
    bool Ours(CClusteredShadingMgr::EScreenSpacePass pass) {
        CClusteredShadingMgr* renderer = GetDeferredRenderer();
        const std::uint64_t before = renderer->GetScreenSpacePasses(pass);
        const std::uint64_t skipped = Skipped();
        BeginFrame();
        switch (pass) {
        case CClusteredShadingMgr::kTracePass: renderer->RenderReflection(0); break;
        case CClusteredShadingMgr::kMergePass: renderer->MergeReflection(0); break;
        case CClusteredShadingMgr::kOcclusionPass: renderer->RenderAmbientOcclusion(0); break;
        case CClusteredShadingMgr::kCompositePass: renderer->ApplyAmbientOcclusion(); break;
        }
        EndFrame();
        return renderer->GetScreenSpacePasses(pass) - before == 1 && Skipped() == skipped;
    }

private:
    std::uint64_t Skipped() const { return gfx_->m_replay[0]->m_replayState->Counts().skippedCommands; }
    bool m_ownsWork = false;
};

void BM_ScreenSpacePassBesideFullScreenRead(benchmark::State& state) {
    const SPass& pass = kPasses[state.range(0)];
    ScreenSpaceBenchRig rig;
    std::string why;
    if (!rig.Start(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    // The merge and the composite read what the trace and the occlusion left: one frame
    // of each first, untimed.
    if (!rig.Ours(CClusteredShadingMgr::kTracePass) || !rig.Ours(CClusteredShadingMgr::kOcclusionPass)) {
        state.SkipWithError("the trace or the occlusion did not draw");
        return;
    }
    state.SetLabel(pass.name);
    benchside::PairTimes times;
    auto ours = [&] { return rig.Ours(pass.which); };
    auto peer = [&] { return rig.Peer(); };
    for (auto _ : state) {
        if (!benchside::TimeStep(state, times, ours, peer)) return;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["pass_ms"] = times.ours / n * 1e3;
    state.counters["full_screen_read_ms"] = times.peer / n * 1e3;
    state.counters["ratio"] = times.peer / times.ours;
    benchside::AddMachineCounters(state);
}
BENCHMARK(BM_ScreenSpacePassBesideFullScreenRead)
    ->DenseRange(0, 3)
    ->ArgName("pass")
    ->Iterations(30)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
#endif
