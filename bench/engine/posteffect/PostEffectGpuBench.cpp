// Wall time a frame of one post-effect technique takes on the GL backend at 640 x 360
// (llvmpipe in CI; run it under LP_NUM_THREADS=2 taskset -c 2,3): record, hand over,
// replay and wait until the GL thread has drawn it. The techniques are the five-level
// bloom, the four-line star, the lens flare, the depth-of-field merge and all four
// chained, every pass with the copy program, so the times are those of the functors'
// passes, targets and draws rather than of any effect's own programs. A frame counts
// only when every draw the technique makes reached the device.
#include <benchmark/benchmark.h>

#include "bench/GlBenchFrame.h"
#include "bench/SideBySide.h"

#ifdef OVT_BENCH_GL
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffect.h"
#include "engine/posteffect/PostEffectParamContainer.h"
#include "engine/posteffect/PostEffectPrograms.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectSystem.h"
#include "engine/posteffect/PostEffectTextureCreator.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "tools/fixtures/PostEffectPackageWriter.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint32_t kGpuWidth = 640, kGpuHeight = 360;

fixtures::Bytes GpuBenchProgram(const char* name) {
    const S_EMBEDDED_FILE* f = FindPostEffectProgram(name);
    return f ? fixtures::Bytes(f->bytes, f->bytes + f->size) : fixtures::Bytes{};
}

fixtures::PostEffectPass GpuPass(const char* functor, std::uint32_t sampler, std::uint16_t target) {
    fixtures::PostEffectPass pass;
    pass.name = "Pass";
    pass.functor = functor;
    pass.samplers = {sampler};
    pass.targetId = target;
    return pass;
}

fixtures::PostEffectConstant GpuFloats(const char* name, const char* semantic, std::initializer_list<float> v,
                                       std::uint8_t parameter = 1) {
    fixtures::PostEffectConstant c;
    c.name = name;
    c.semantic = semantic;
    c.isParameter = parameter;
    c.type = v.size() == 1 ? 21u : 25u;
    c.elementCount = static_cast<std::uint8_t>(v.size() <= 4 ? 1 : v.size() / 4);
    c.size = static_cast<std::uint32_t>(v.size() <= 4 ? 4 * v.size() : 4 * v.size());
    c.value.resize(c.size);
    std::memcpy(c.value.data(), v.begin(), c.size);
    return c;
}

// Texture ids: 0 the scene, 1 the table, 2 .. 5 work targets at full size.
std::vector<fixtures::PostEffectPass> BloomPasses() {
    fixtures::PostEffectPass down = GpuPass("PostEffectFunctorMGF", 0, 2);
    for (int k = 0; k < 3; ++k) down.functorOptions[k] = static_cast<std::uint8_t>(k + 1);
    std::vector<fixtures::PostEffectPass> passes = {down};
    const std::uint16_t outputs[3] = {3, 2, 4};
    const std::uint32_t reads[3] = {2, 3, 2};
    for (int k = 0; k < 3; ++k) passes.push_back(GpuPass("", reads[k], outputs[k]));
    return passes;
}
fixtures::PostEffectPass StarPass() {
    fixtures::PostEffectPass star = GpuPass("PostEffectFunctorRenderStar", 0, 5);
    star.arguments[0] = 4.0f;
    star.constants = {0, 1};
    return star;
}
fixtures::PostEffectPass FlarePass() { return GpuPass("PostEffectFunctorRenderLensFlare", 0, 3); }
fixtures::PostEffectPass MergePass() {
    fixtures::PostEffectPass merge = GpuPass("PostEffectFunctorDOFMerge", 1, 0xFFFF);
    return merge;
}

fixtures::Bytes GpuPackage() {
    fixtures::PostEffectPackage p;
    p.textures = {{"texInput", "INPUT_SCENE", 0, 0}, {"texWeight", "", 5, 1}};
    p.textureSizes = {{0}, {1, 16, 1}, {0, kGpuWidth, kGpuHeight}};
    for (const char* name : {"texA", "texB", "texC", "texD"}) p.textures.push_back({name, "", 3, 2});
    for (std::uint32_t t = 0; t < 6; ++t) p.samplers.push_back({"smpInput", "", t, {1, 1, 1, 1}});
    std::vector<float> weights(32, 0.125f);
    fixtures::PostEffectConstant starWeights;
    starWeights.name = "g_vStarWeight";
    starWeights.type = 25;
    starWeights.elementCount = 8;
    starWeights.isParameter = 0;
    starWeights.size = 128;
    starWeights.value.resize(128);
    std::memcpy(starWeights.value.data(), weights.data(), 128);
    const float fov = 2.0f * std::atan(0.5f);
    p.constants = {starWeights,
                   GpuFloats("g_fStarMergeWeight", "", {0.25f}, 0),
                   GpuFloats("fFocus", "CAMERA_PARAM_EYE_TO_AT_LENGTH", {10}),
                   GpuFloats("fFov", "CAMERA_PARAM_FOV", {fov}),
                   GpuFloats("fAperture", "CAMERA_PARAM_APERTURE", {1}),
                   GpuFloats("fNear", "CAMERA_PARAM_NEAR", {1}),
                   GpuFloats("fFar", "CAMERA_PARAM_FAR", {100})};
    p.pixelPrograms = {GpuBenchProgram("PostEffectCopy.ps.cso")};
    p.vertexPrograms = {{4, 0, GpuBenchProgram("PostEffectSampling1.vs.cso")},
                        {4, 2, GpuBenchProgram("PostEffectSampling8.vs.cso")}};
    fixtures::PostEffectPass show = GpuPass("PostEffectFunctorDefault", 4, 0xFFFF);
    std::vector<fixtures::PostEffectPass> bloom = BloomPasses();
    bloom.push_back(show);
    fixtures::PostEffectPass star = StarPass();
    star.vertexShader = 1;
    fixtures::PostEffectPass starShown = GpuPass("PostEffectFunctorDefault", 5, 0xFFFF);
    fixtures::PostEffectPass flareShown = GpuPass("PostEffectFunctorDefault", 3, 0xFFFF);
    std::vector<fixtures::PostEffectPass> chain = BloomPasses();
    chain.push_back(star);
    chain.push_back(FlarePass());
    chain.push_back(MergePass());
    chain.push_back(GpuPass("PostEffectFunctorDefault", 5, 0xFFFF));
    p.techniques = {{"Bloom", bloom},
                    {"Star", {star, starShown}},
                    {"Flare", {FlarePass(), flareShown}},
                    {"Merge", {MergePass()}},
                    {"Chain", chain}};
    return fixtures::WritePostEffectPackage(p);
}

class GpuScene {
public:
    GpuScene() : m_frame(kGpuWidth, kGpuHeight) {
        if (!m_frame.Ok()) return;
        CDX11GraphicsDevice* gfx = m_frame.Gfx();
        IMemoryAllocator* heap = GetSystem()->m_allocator;
        m_effects = CPostEffectSystem::Create(heap, gfx);
        m_creator = CPostEffectTextureCreator::Create(heap, gfx, 16);
        m_scene = gfx->CreateRenderTexture(kGpuWidth, kGpuHeight, 1, 0, 0, 0);
        if (!m_effects || !m_creator || !m_scene) return;
        m_effects->SetTextureCreator(m_creator);
        m_creator->SetTexture(m_scene, 0);
        const fixtures::Bytes bytes = GpuPackage();
        CByteArrayInputStream stream;
        if (!stream.Attach(bytes.data(), 0, bytes.size())) return;
        m_effect = m_effects->CreatePostEffect(&stream, nullptr);
        m_container = m_effect ? m_effect->CreateParamContainer(0) : nullptr;
        m_ok = m_container != nullptr;
    }
    ~GpuScene() {
        PostEffectDrop(m_container);
        PostEffectDrop(m_effect);
        PostEffectDropShared(m_scene);
        PostEffectDrop(m_creator);
        PostEffectDrop(m_effects);
    }
    bool Ok() const { return m_ok; }
    // One frame of the technique; the draws and 2D batches that reached the device.
    std::uint32_t Frame(std::uint32_t technique) {
        CDX11GraphicsDevice* gfx = m_frame.Gfx();
        if (!gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0)) return 0;
        gfx->SetDefaultRenderStates();
        const bool rendered = m_effect->Render(m_scene, technique, m_container);
        gfx->EndScene(0);
        m_frame.SubmitAndWait();
        const CDX11GraphicsContext* replay = gfx->m_replay[0];
        return rendered ? replay->m_lastDrawCount + replay->m_lastBatchDrawCount : 0;
    }

private:
    benchgl::GlBenchFrame m_frame;
    CPostEffectSystem* m_effects = nullptr;
    CPostEffectTextureCreator* m_creator = nullptr;
    CDX11Texture* m_scene = nullptr;
    CPostEffect* m_effect = nullptr;
    CPostEffectParamContainer* m_container = nullptr;
    bool m_ok = false;
};

// Draws and 2D batches each technique makes at least: bloom 5 levels of a downsample and
// three sub-passes plus the merge and the copy out; star 12 and the copy; flare its
// ghosts' batch and the copy; the merge 1; the chain all of those but the copies, and
// one copy.
struct GpuTechnique {
    const char* name;
    std::uint32_t minDraws;
};
constexpr GpuTechnique kGpuTechniques[] = {{"bloom", 21}, {"star", 13}, {"flare", 2}, {"dof_merge", 1}, {"chain", 35}};

void PostEffectTechniqueGpuTime(benchmark::State& state) {
    const std::uint32_t technique = static_cast<std::uint32_t>(state.range(0));
    GpuScene scene;
    if (!scene.Ok()) return state.SkipWithError("our side failed: no GL device or post effect");
    state.SetLabel(kGpuTechniques[technique].name);
    double seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = benchside::Clock::now();
        const std::uint32_t draws = scene.Frame(technique);
        const auto t1 = benchside::Clock::now();
        if (draws < kGpuTechniques[technique].minDraws) {
            return state.SkipWithError(("our side failed: " + std::to_string(draws) + " draws and batches reached the device")
                                           .c_str());
        }
        seconds += benchside::Seconds(t0, t1);
    }
    state.counters["ms_per_frame"] = seconds / static_cast<double>(state.iterations()) * 1e3;
    benchside::AddMachineCounters(state);
}
BENCHMARK(PostEffectTechniqueGpuTime)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace
#endif
