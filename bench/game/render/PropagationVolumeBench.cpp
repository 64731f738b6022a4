// One frame of light propagation on the GPU: a 32-cubed cascade cleared, 128 x 128
// reflective-shadow-map texels injected and the light propagated through it, recorded,
// handed over and waited for on the GL backend (llvmpipe in CI; run it under
// LP_NUM_THREADS=2). Ours is the "Shader" setting 0 (8 steps), the peer the setting 1
// with its step count halved (4 steps) in the same run; the ratio is the peer's time over
// ours. After each side an untimed read of the propagated volume checks the light arrived.
#include <benchmark/benchmark.h>

#include "bench/GlBenchFrame.h"
#include "bench/SideBySide.h"

#ifdef OVT_BENCH_GL
#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/LPVShader.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "game/render/LightPropagationVolumeSystem.h"
#include "tools/shaderlib/DeferredLibraries.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace fzgl;

// Edge in texels of each of the three input maps. Map both creates and fills its texture from
// this, so the two cannot drift apart.
constexpr std::uint32_t kMapEdge = 128;
// Steps of the longer side. The peer runs kSteps / 2, so keep this even for an exact half; the 8
// and 4 in the counter names are fixed text and do not follow it.
constexpr std::uint32_t kSteps = 8;

// Builds a shader from library bytes held in memory: a stream over the bytes, a shader file from
// the stream, then the shader with its programs. Empty bytes, a failed attach or an unreadable
// file give null, and the creation itself may too, so callers test the result.
template <class T>
T* MakeShader(CDX11GraphicsDevice* gfx, const fixtures::Bytes& library, const CShaderConstantTable* table) {
    if (library.empty()) return nullptr;
    CByteArrayInputStream stream;
    if (!stream.Attach(library.data(), 0, library.size())) return nullptr;
    CShaderFile* file = CShaderFile::CreateFromStream(&stream, gfx->m_allocator, gfx->m_allocator);
    if (file == nullptr) return nullptr;
    S_SHADER_FACTORY_ARGS args;
    args.context = gfx;
    args.file = file;
    args.table = table;
    args.createPrograms = true;
    T* shader = static_cast<T*>(CreateShaderFromFile<T>(args));
    // The local reference on the file ends here, whether or not a shader came out.
    file->Release();
    return shader;
}

// A 128 x 128 float map of one value in every texel.
CDX11Texture* Map(CDX11GraphicsDevice* gfx, const float (&value)[4]) {
    CDX11Texture* t = gfx->CreateUnorderedAccessTexture(kMapEdge, kMapEdge, 1, 4, 0);
    if (t == nullptr) return nullptr;
    void* bits = nullptr;
    const std::uint32_t pitch = t->LockRect(&bits, 0, 1);
    // Rows are stepped by the pitch the lock returned, which may be wider than 128 * 16 = 2048
    // bytes. A texel is four floats, 16 bytes: texel (3, 2) starts at 2 * pitch + 48.
    for (std::uint32_t y = 0; bits != nullptr && y < kMapEdge; ++y)
        for (std::uint32_t x = 0; x < kMapEdge; ++x) std::memcpy(static_cast<std::uint8_t*>(bits) + y * pitch + 16 * x, value, 16);
    if (bits != nullptr) t->UnlockRect(0);
    return t;
}

// Owns what a propagation frame needs: both shaders, the cascade volume and the three input maps.
// The constructor may stop early with ok still false; the destructor copes with whatever was made
// by then. Run and Lit use the volume unchecked, so call them only when ok is true.
struct PropagationFrame {
    explicit PropagationFrame(benchgl::GlBenchFrame& frame) : gl(frame) {
        CDX11GraphicsDevice* gfx = gl.Gfx();
        injection = MakeShader<CLPVInjectionShader>(gfx, shaderlib::BuildLpvInjectionLibrary("LpvInject"),
                                                    CLPVInjectionShader::GetConstantTable());
        const shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(
            shaderlib::LpvPropagationDescription("LpvPropagate"), shaderlib::StandardMaterialPrograms());
        // A failed build is told by its flag here, while the injection library tells it by empty
        // bytes, which MakeShader turns into null.
        propagation = built.ok ? MakeShader<CLPVPropagationShader>(gfx, built.file, CLPVPropagationShader::GetConstantTable())
                               : nullptr;
        if (injection == nullptr || propagation == nullptr) return;
        system.SetInjectionShader(injection);
        system.SetPropagationShader(propagation);
        bool complete = false;
        // The three 32s are the grid edge that Lit walks with its own literals; change them
        // together.
        volume = CLightPropagationVolumeSystem::CreateCascadeVolume(32, 32, 32, 1, 1.75f, Vector4{}, 31, &complete);
        // The sun straight ahead of the camera: every texel's depth lands inside the grid.
        const float depth[4] = {0.5f, 0, 0, 1}, normal[4] = {0.5f, 0.5f, 0, 0}, flux[4] = {1, 0.8f, 0.6f, 1};
        maps[0] = Map(gfx, depth), maps[1] = Map(gfx, normal), maps[2] = Map(gfx, flux);
        ok = complete && maps[0] && maps[1] && maps[2];
        light.clearFlags = 25;
        light.lightMatrix = Matrix44{{{1.0f / 16, 0, 0, 0}, {0, 1.0f / 16, 0, 0}, {0, 0, 1.0f / 16, 0}, {0, 0, 0.25f, 1}}};
        const Matrix44 view{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        // Guarded because the volume is dereferenced; the cascades are placed once, and Run does
        // not move them.
        if (ok) CLightPropagationVolumeSystem::UpdateCascades(*volume, view, Vector4{64, 64, 64, 0});
    }
    ~PropagationFrame() {
        // The system member outlives this body, so the shaders are taken out of it before their
        // references are dropped.
        volume.reset();
        system.SetInjectionShader(nullptr);
        system.SetPropagationShader(nullptr);
        if (injection) injection->Release();
        if (propagation) propagation->Release();
        for (CDX11Texture* t : maps)
            if (t) ReleaseRefLocked(t);
    }
    // One frame of `steps` steps, waited for.
    void Run(std::uint32_t steps) {
        CDX11GraphicsDevice* gfx = gl.Gfx();
        CLightPropagationVolumeSystem::SPropagationDescription p;
        p.baseSteps = steps;
        p.fluxAmplifier = 1.0f;
        (void)gfx->BeginScene(0x31, 0, 1.0f, 0);
        (void)system.ClearVolumes(gfx, *volume, light, 0);
        // The maps go in as flux, normal, depth, the reverse of the order they are stored in.
        injected += system.Inject(gfx, *volume, &maps[2]->m_binding, &maps[1]->m_binding, &maps[0]->m_binding, nullptr, light);
        dispatched += system.Propagate(gfx, *volume, p);
        gfx->EndScene(0);
        // Without this wait a timed Run would measure mostly recording, and Lit could read before
        // the work was done.
        gl.SubmitAndWait();
    }
    // Whether any cell of the propagated sum holds light.
    bool Lit() {
        CDX11VolumeTexture* sum = volume->Volume(CCascadeLightPropagationVolume::kPropagate)->Current(0);
        std::uint32_t pitches[2] = {};
        void* base = nullptr;
        sum->LockBox(pitches, &base, 0, 0, 0, 0, 1);
        bool lit = false;
        for (std::uint32_t z = 0; base != nullptr && z < 32 && !lit; ++z)
            for (std::uint32_t y = 0; y < 32 && !lit; ++y) {
                // pitches[1] steps from slice to slice and pitches[0] from row to row, both in
                // bytes, hence the cast to float only after the sum.
                const auto* row = reinterpret_cast<const float*>(static_cast<const std::uint8_t*>(base) + z * pitches[1] +
                                                                 y * pitches[0]);
                // A cell is four floats and only the first is tested, so x runs over 128 floats in
                // steps of 4. A NaN compares false and does not count as light.
                for (std::uint32_t x = 0; x < 32 * 4 && !lit; x += 4) lit = row[x] > 0.0f;
            }
        sum->UnlockBox(0);
        return lit;
    }

    benchgl::GlBenchFrame& gl;
    CLPVInjectionShader* injection = nullptr;
    CLPVPropagationShader* propagation = nullptr;
    CLightPropagationVolumeSystem system;
    std::unique_ptr<CCascadeLightPropagationVolume> volume;
    CDX11Texture* maps[3] = {};
    CLightPropagationVolumeSystem::SLightDescription light;
    bool ok = false;
    // Totals over all Runs, the untimed first one included.
    std::uint64_t injected = 0, dispatched = 0;
};

void BM_PropagationFrameBesideHalvedSteps(benchmark::State& state) {
    benchgl::GlBenchFrame gl(64, 64);
    if (!gl.Ok()) {
        state.SkipWithError("no GL backend or engine programs");
        return;
    }
    PropagationFrame frame(gl);
    if (!frame.ok) {
        state.SkipWithError("the propagation shaders or volumes could not be made");
        return;
    }
    // An untimed frame first, so first-use costs stay out of the times and a dark volume ends the
    // benchmark before the loop.
    frame.Run(kSteps);
    if (!frame.Lit()) {
        state.SkipWithError("the injected light never reached the propagated volume");
        return;
    }
    double ours = 0, peer = 0;
    for (auto _ : state) {
        const auto t0 = benchside::Clock::now();
        frame.Run(kSteps);
        // One reading both ends our side and starts the peer's, so no time falls between them.
        const auto t1 = benchside::Clock::now();
        frame.Run(kSteps / 2);
        const auto t2 = benchside::Clock::now();
        ours += benchside::Seconds(t0, t1);
        peer += benchside::Seconds(t1, t2);
    }
    // The 4-step side ran last, so this reads the volume as that side left it.
    if (!frame.Lit() || frame.dispatched == 0) {
        state.SkipWithError("the last frames left the volume dark");
        return;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["shader0_8_steps_ms"] = ours / n * 1e3;
    state.counters["shader1_4_steps_ms"] = peer / n * 1e3;
    // Below 1 when halving the steps saves time: 0.3 s for the peer against 0.5 s for ours gives
    // 0.6.
    state.counters["ratio"] = peer / ours;
    benchside::AddMachineCounters(state);
}
// Wall time is what counts, as the drawing and the wait for it are not this thread's CPU time.
BENCHMARK(BM_PropagationFrameBesideHalvedSteps)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
#endif
