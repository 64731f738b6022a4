// One frame's GPU work of an element of 10,000 GPU particles as the passes record it
// (emission, the three update stages, the indirect arguments and the vertex pass, with
// their constants and bindings), beside writing the same command words straight into the
// context's buffer. The GPU's own time is not part of it (the GL tests run the programs).
#include "bench/SideBySide.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/draw/EffectCamera.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/emit/EmitterShape.h"
#include "engine/effect/gpu/GpuParticlePasses.h"
#include "engine/effect/gpu/GpuParticleShaderManager.h"
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/shader/SceneInputs.h"
#include "tools/fixtures/NullGraphics.h"

#include <cstring>
#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint32_t kParticles = 10000, kSize = 128;
constexpr std::uint32_t kElementAt = 64, kTemplateAt = 1024, kEmitterAt = 2048, kShapeAt = 2560, kSourceAt = 3072;

void BM_GpuParticleFrameRecordingBesideItsWords(benchmark::State& state) {
    fixtures::NullGraphics graphics(256ull << 20);
    CDX11GraphicsDevice* gfx = graphics.gfx;
    CDX11GPUParticleShaderManager* manager = CDX11GPUParticleShaderManager::Create(gfx, nullptr);
    if (!manager) {
        state.SkipWithError("no compiled programs");
        return;
    }
    std::vector<std::uint8_t> block(4096, 0);
    std::uint8_t* e = block.data() + kElementAt;
    SetEffectU32(e + element::kFlags, element::kFlagGpu);
    SetEffectU32(e + element::kBlockCapacity, kParticles);
    SetEffectU32(e + element::kDrawRecordLink, kTemplateAt - kElementAt - element::kDrawRecordLink);
    SetEffectU32(e + element::kBlockLink, static_cast<std::uint32_t>(-static_cast<std::int32_t>(kElementAt + element::kBlockLink)));
    SetEffectU32(block.data() + kTemplateAt, kSize);
    SetEffectU16(block.data() + kTemplateAt + 42, 17); // corner normals and their reflections
    SetEffectU32(block.data() + kEmitterAt + 128, kShapeAt - kEmitterAt - 128);
    SetEffectU32(block.data() + kShapeAt + shape::kKind, SphereVolume);
    CDX11Buffer* particles = gfx->CreateRawBuffer(nullptr, kSize * kParticles + gpuelement::kCounterBytes, 0, 136, true);
    CDX11Buffer* work = gfx->CreateRawBuffer(nullptr, kParticles * 192, 0, 129, false);
    SetElementPointer(e, element::kGpuShaderManager, manager);
    SetElementPointer(e, element::kGpuParticleBuffer, particles);
    SetElementPointer(e, element::kGpuWorkBuffer, work);
    S_CAMERA view;
    view.target = {0, 0, 10, 1};
    CEffectCamera camera;
    camera.SetFromCamera(&view);
    gfx->m_kickCountdown = 0x7FFFFFFF;

    const auto recordFrame = [&] {
        AddGpuEmission(e, block.data() + kEmitterAt, block.data() + kSourceAt, 100);
        for (std::uint32_t stage = 0; stage <= 8; ++stage) GpuParticleRecordPass(e, 1.0f / 60.0f, stage);
        GpuParticlePrepare(e, &camera, 0);
        GpuParticlePrepare(e, &camera, 1);
    };
    // The peer's words: one frame as recorded, copied in whole.
    const std::uint32_t* from = gfx->m_write;
    recordFrame();
    const std::vector<std::uint32_t> words(from, static_cast<const std::uint32_t*>(gfx->m_write));
    gfx->SubmitFrame(nullptr);

    // Sixteen frames a timed stretch on each side: a frame's words take about as long
    // as reading the clock, which one frame a stretch would time as much as the words.
    constexpr int kFrames = 16;
    benchside::PairTimes times;
    for (auto _ : state) {
        const std::uint32_t* before = gfx->m_write;
        const auto t0 = benchside::Clock::now();
        for (int f = 0; f < kFrames; ++f) recordFrame();
        const auto t1 = benchside::Clock::now();
        const std::uint64_t ours = static_cast<std::uint64_t>(gfx->m_write - before);
        for (int f = 0; f < kFrames; ++f) {
            if (std::uint32_t* p = gfx->Reserve(static_cast<std::uint32_t>(words.size()))) {
                std::memcpy(p, words.data(), words.size() * 4);
                gfx->Commit(p + words.size());
            }
        }
        const auto t2 = benchside::Clock::now();
        const std::uint64_t both = static_cast<std::uint64_t>(gfx->m_write - before);
        gfx->SubmitFrame(nullptr);
        // The replay of the frame runs on the dispatcher's thread: done before the next
        // stretch, it takes no core from either side. The context hands a segment to the
        // dispatcher every so many dispatches of the whole frame, which the game spreads
        // over all its work; the stretch records none (neither side would time it).
        gfx->WaitDispatcherIdle();
        gfx->m_kickCountdown = 0x7FFFFFFF;
        if (ours != kFrames * words.size() || both != 2 * ours) {
            state.SkipWithError("a frame recorded other words than the first");
            break;
        }
        times.ours += benchside::Seconds(t0, t1) / kFrames;
        times.peer += benchside::Seconds(t1, t2) / kFrames;
    }
    gfx->WaitDisplayList(gfx->CloseDisplayList());
    ReleaseRefLocked(particles);
    ReleaseRefLocked(work);
    ReleaseRefLocked(manager);
    if (state.error_occurred()) return;
    benchside::ReportPair(state, times, "words", 1.0);
    const double frames = static_cast<double>(state.iterations());
    state.counters["ours_us"] = times.ours / frames * 1e6;
    state.counters["words_us"] = times.peer / frames * 1e6;
    state.counters["words_a_frame"] = static_cast<double>(words.size());
}
BENCHMARK(BM_GpuParticleFrameRecordingBesideItsWords)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
