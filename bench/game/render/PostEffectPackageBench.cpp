// The generated final post-effect package on the GL backend (llvmpipe) at 640 x 360,
// each frame recorded, replayed and drained: the frame with the luminance read-back
// (fence, copy once submitted, map once done) beside the same frame without it, so the
// read-back's cost to the drawing side shows as their ratio; and one package run
// beside the plain copy pass of the engine over the same scene (the fill floor). Each
// side checks its work: the run drew, and the read-back delivered values. Run with
// LP_NUM_THREADS=2.
#include "bench/SideBySide.h"

#ifdef OVT_BENCH_GL
#include "bench/GlBenchFrame.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffect.h"
#include "engine/posteffect/PostEffectParamContainer.h"
#include "engine/posteffect/PostEffectPrograms.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectSystem.h"
#include "engine/posteffect/PostEffectTextureCreator.h"
#include "game/render/PostEffectFunctorSetVP.h"
#include "game/render/PostEffectReadBack.h"
#include "tools/datagen/PostEffectPackages.h"
#include "tools/fixtures/PostEffectPackageWriter.h"

#include <benchmark/benchmark.h>

namespace {

constexpr std::uint32_t kWidth = 640, kHeight = 360;

// The engine's copy program over the scene into the bound target: one full-screen pass.
fixtures::Bytes CopyPackage() {
    fixtures::PostEffectPackage p;
    p.textures = {{"texInput", "INPUT_SCENE", 0, 0}};
    p.textureSizes = {{0}};
    p.samplers = {{"smpInput", "", 0, {1, 1, 1, 1}}};
    fixtures::PostEffectPass pass;
    pass.name = "Copy";
    pass.functor = "PostEffectFunctorDefault";
    pass.samplers = {0};
    p.techniques = {{"Copy", {pass}}};
    const fzgl::S_EMBEDDED_FILE* ps = fzgl::FindPostEffectProgram("PostEffectCopy.ps.cso");
    const fzgl::S_EMBEDDED_FILE* vs = fzgl::FindPostEffectProgram("PostEffectSampling1.vs.cso");
    if (ps == nullptr || vs == nullptr) return {};
    p.pixelPrograms = {fixtures::Bytes(ps->bytes, ps->bytes + ps->size)};
    p.vertexPrograms = {{4, 0, fixtures::Bytes(vs->bytes, vs->bytes + vs->size)}};
    return fixtures::WritePostEffectPackage(p);
}

struct PackageFrame {
    explicit PackageFrame(benchgl::GlBenchFrame& frame) : gl(frame) {
        fzgl::CDX11GraphicsDevice* gfx = gl.Gfx();
        fzgl::IMemoryAllocator* heap = fzgl::GetSystem()->m_allocator;
        system = fzgl::CPostEffectSystem::Create(heap, gfx);
        creator = fzgl::CPostEffectTextureCreator::Create(heap, gfx, 16);
        if (system == nullptr || creator == nullptr) return;
        system->SetTextureCreator(creator);
        RegisterPostEffectFunctorSetVP(system);
        scene = gfx->CreateRenderTexture(kWidth, kHeight, 1, 0, 0, 0);
        if (scene == nullptr) return;
        creator->SetTexture(scene, 0);
        final = Make(datagen::FinalPostEffectPackage(), &finalInstance);
        copy = Make(CopyPackage(), &copyInstance);
        ok = final != nullptr && copy != nullptr && finalInstance->PrivateCount() == 3;
    }
    ~PackageFrame() {
        readBack.Release();
        for (fzgl::CPostEffectParamContainer* c : {finalInstance, copyInstance}) fzgl::PostEffectDrop(c);
        for (fzgl::CPostEffect* e : {final, copy}) fzgl::PostEffectDrop(e);
        fzgl::PostEffectDropShared(scene);
        fzgl::PostEffectDrop(creator);
        fzgl::PostEffectDrop(system);
    }
    fzgl::CPostEffect* Make(const fixtures::Bytes& bytes, fzgl::CPostEffectParamContainer** instance) {
        fzgl::CByteArrayInputStream stream;
        if (bytes.empty() || !stream.Attach(const_cast<std::uint8_t*>(bytes.data()), 0, bytes.size())) return nullptr;
        fzgl::CPostEffect* effect = system->CreatePostEffect(&stream, nullptr);
        *instance = effect != nullptr ? effect->CreateParamContainer(0) : nullptr;
        return *instance != nullptr ? effect : nullptr;
    }
    // One frame of `effect`, with the read-back's poll and request when asked.
    bool Run(fzgl::CPostEffect* effect, fzgl::CPostEffectParamContainer* instance, bool readBackToo) {
        fzgl::CDX11GraphicsDevice* gfx = gl.Gfx();
        if (!gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0)) return false;
        gfx->SetDefaultRenderStates();
        const bool ran = effect->Render(scene, 0, instance);
        if (readBackToo) {
            if (readBack.Poll(gfx)) ++values;
            (void)readBack.Request(gfx, instance->PrivateRecord(1)->texture);
        }
        gfx->EndScene(0);
        gl.SubmitAndWait();
        return ran;
    }

    benchgl::GlBenchFrame& gl;
    fzgl::CPostEffectSystem* system = nullptr;
    fzgl::CPostEffectTextureCreator* creator = nullptr;
    fzgl::CDX11Texture* scene = nullptr;
    fzgl::CPostEffect* final = nullptr;
    fzgl::CPostEffect* copy = nullptr;
    fzgl::CPostEffectParamContainer* finalInstance = nullptr;
    fzgl::CPostEffectParamContainer* copyInstance = nullptr;
    CPostEffectReadBack readBack;
    std::uint64_t values = 0;
    bool ok = false;
};

// One frame of the packages, two of its runs timed side by side, then the report; the
// error named when the frame could not be made.
template <class Ours, class Peer, class Report>
void TimePackageRuns(benchmark::State& state, const char* unmade, Ours pickOurs, Peer pickPeer, Report report) {
    benchgl::GlBenchFrame gl(kWidth, kHeight);
    if (!gl.Ok()) {
        state.SkipWithError("no GL backend or engine programs");
        return;
    }
    PackageFrame frame(gl);
    if (!frame.ok) {
        state.SkipWithError(unmade);
        return;
    }
    benchside::PairTimes times;
    auto ours = [&] { return pickOurs(frame); };
    auto peer = [&] { return pickPeer(frame); };
    // The GL thread's queue runs dry before llvmpipe's own threads have drawn, so a frame
    // starts by paying for what the one before left: the sides take turns at going first,
    // or the one that always follows the other pays for both (the read-back's copy most,
    // as it reads a texture the moment it is posted).
    bool peerFirst = false;
    for (auto _ : state) {
        benchside::PairTimes step;
        const bool stepped = peerFirst ? benchside::TimeStep(state, step, peer, ours) : benchside::TimeStep(state, step, ours, peer);
        if (!stepped) break;
        times.ours += peerFirst ? step.peer : step.ours;
        times.peer += peerFirst ? step.ours : step.peer;
        peerFirst = !peerFirst;
    }
    report(frame, times);
}

void BM_FinalPackageWithReadBackBesideWithout(benchmark::State& state) {
    TimePackageRuns(
        state, "the final package could not be made",
        [](PackageFrame& f) { return f.Run(f.final, f.finalInstance, true); },
        [](PackageFrame& f) { return f.Run(f.final, f.finalInstance, false); },
        [&state](const PackageFrame& frame, const benchside::PairTimes& times) {
            if (frame.values == 0) {
                state.SkipWithError("the read-back delivered no value");
                return;
            }
            const double n = static_cast<double>(state.iterations());
            state.counters["with_readback_ms"] = times.ours / n * 1e3;
            state.counters["without_ms"] = times.peer / n * 1e3;
            // Frame time with the read-back over the time without it: the goal is at most 1.05.
            state.counters["readback_cost"] = times.ours / times.peer;
            benchside::AddMachineCounters(state);
        });
}
BENCHMARK(BM_FinalPackageWithReadBackBesideWithout)->Iterations(150)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FinalPackageRunBesideCopyPass(benchmark::State& state) {
    TimePackageRuns(
        state, "the packages could not be made",
        [](PackageFrame& f) { return f.Run(f.final, f.finalInstance, false); },
        [](PackageFrame& f) { return f.Run(f.copy, f.copyInstance, false); },
        [&state](const PackageFrame&, const benchside::PairTimes& times) {
            const double n = static_cast<double>(state.iterations());
            state.counters["package_ms"] = times.ours / n * 1e3;
            state.counters["copy_pass_ms"] = times.peer / n * 1e3;
            benchside::ReportPair(state, times, "copy_pass", 1.0);
        });
}
BENCHMARK(BM_FinalPackageRunBesideCopyPass)->Iterations(30)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
#endif
