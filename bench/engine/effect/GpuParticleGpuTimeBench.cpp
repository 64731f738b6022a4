// One frame of 10,000 live GPU particles as the GL backend (llvmpipe in CI) runs it: the
// frame's passes recorded (emission of 100, the three update stages, the indirect
// arguments and the vertex pass), handed over and drained, beside the same frame only
// recorded and handed over with the element's passes left out. The difference is the
// programs' execution; no goal is set for it (the software rasteriser's compute is not a
// GPU's). The live count and the vertex count are read back to check the work was done.
#include "bench/GlBenchFrame.h"
#include "bench/SideBySide.h"

#ifdef OVT_BENCH_GL
#include "engine/effect/draw/EffectCamera.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/gpu/GpuParticlePasses.h"
#include "engine/effect/gpu/GpuParticleShaderManager.h"
#include "engine/graphics/Buffer.h"
#include "engine/model/HairCommands.h"
#include "engine/shader/SceneInputs.h"
#include "tests/engine/effect/GpuSpriteBlock.h"

#include <cstring>
#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint32_t kParticles = 10000, kSize = gpusprites::kParticleSize, kEmittedAFrame = 100;
using gpusprites::kElementAt, gpusprites::kEmitterAt, gpusprites::kSourceAt;

// A sprite element whose particles live far longer than the run, born in a sphere about
// (0, 0, 10).
std::vector<std::uint8_t> LongLivedSprites() {
    return gpusprites::GpuSpriteBlock({kParticles, 0xFFFFFFFFu, 0.1f, 0.1f, 1.0e6f, SphereVolume, 0.0f, 0.0f, 10.0f});
}

std::vector<std::uint32_t> Words(CDX11Buffer* buffer) {
    void* data = nullptr;
    const std::uint32_t size = buffer->Lock(&data, 0, 0, 0);
    std::vector<std::uint32_t> out(size / 4);
    if (data) std::memcpy(out.data(), data, out.size() * 4);
    buffer->Unlock();
    return out;
}

void BM_GpuParticleFrameOnTheGlBackend(benchmark::State& state) {
    benchgl::GlBenchFrame frame(64, 64);
    if (!frame.Ok()) {
        state.SkipWithError("no OpenGL 4.5 context");
        return;
    }
    CDX11GraphicsDevice* gfx = frame.Gfx();
    CDX11GPUParticleShaderManager* manager = CDX11GPUParticleShaderManager::Create(gfx, nullptr);
    if (!manager) {
        state.SkipWithError("no compiled programs");
        return;
    }
    std::vector<std::uint8_t> bytes = LongLivedSprites();
    std::uint8_t* e = bytes.data() + kElementAt;
    CDX11Buffer* block = gfx->CreateRawBuffer(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0, 8, false);
    CDX11Buffer* particles = gfx->CreateRawBuffer(nullptr, kSize * kParticles + gpuelement::kCounterBytes, 0, 136, true);
    CDX11Buffer* work = gfx->CreateRawBuffer(nullptr, kParticles * 192, 0, 129, false);
    const std::uint32_t zero = 0;
    CDX11Buffer* counter = gfx->CreateRawBuffer(&zero, 4, 0, 0x80, false);
    SetElementPointer(e, element::kGpuShaderManager, manager);
    SetElementPointer(e, element::kGpuParticleBuffer, particles);
    SetElementPointer(e, element::kGpuWorkBuffer, work);
    S_CAMERA view;
    view.eye = {0, 0, -20, 1};
    view.target = {0, 0, 10, 1};
    view.nearDistance = 1.0f;
    view.farDistance = 100.0f;
    CEffectCamera camera;
    camera.SetFromCamera(&view);

    // One frame; with `passes` false only its scene and bindings.
    const auto record = [&](std::uint32_t emitted, bool passes) {
        if (!gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0)) return false;
        hair::PutBufferView(gfx, 5, 0, block);
        if (passes) {
            AddGpuEmission(e, bytes.data() + kEmitterAt, bytes.data() + kSourceAt, emitted);
            for (std::uint32_t stage = 0; stage <= 8; ++stage) {
                if (stage == 3) hair::PutComputeUav(gfx, 1, counter);
                GpuParticleRecordPass(e, 1.0f / 60.0f, stage);
                if (stage == 3) hair::PutComputeUav(gfx, 1, nullptr);
            }
            GpuParticlePrepare(e, &camera, 0);
            GpuParticlePrepare(e, &camera, 1);
        }
        hair::PutBufferView(gfx, 5, 0, nullptr);
        gfx->EndScene(0);
        frame.SubmitAndWait();
        return true;
    };
    // The ring filled: every slot holds a live particle from here on.
    bool ok = record(kParticles, true);
    benchside::PairTimes times;
    for (auto _ : state) {
        const auto t0 = benchside::Clock::now();
        ok = ok && record(kEmittedAFrame, true);
        const auto t1 = benchside::Clock::now();
        ok = ok && record(0, false);
        const auto t2 = benchside::Clock::now();
        if (!ok) {
            state.SkipWithError("a frame could not be recorded");
            break;
        }
        times.ours += benchside::Seconds(t0, t1);
        times.peer += benchside::Seconds(t1, t2);
    }
    // Six vertices a live particle, all 10,000 of them.
    const std::uint32_t vertices = Words(particles)[kSize * kParticles / 4];
    ReleaseRefLocked(counter);
    ReleaseRefLocked(work);
    ReleaseRefLocked(particles);
    ReleaseRefLocked(block);
    ReleaseRefLocked(manager);
    if (state.error_occurred()) return;
    if (vertices != 6 * kParticles) {
        state.SkipWithError("the vertex pass did not expand every particle");
        return;
    }
    benchside::ReportPair(state, times, "empty_frame", 1.0);
    const double frames = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = times.ours / frames * 1e3;
    state.counters["empty_frame_ms"] = times.peer / frames * 1e3;
    state.counters["gpu_ms"] = (times.ours - times.peer) / frames * 1e3;
}
BENCHMARK(BM_GpuParticleFrameOnTheGlBackend)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
#endif
