// The draw side of one battle view through the deferred renderer, recorded to the null
// backend (no replay): the G-buffer pass begun (the scene's 138 slots pointed at the
// writers), 536 characters of 6 sub-meshes drawn through the renderer's G-buffer writer
// (pass shader 8), the pass ended, the lighting pass and the three deferred shading
// passes; beside its natural peer, the forward recording of the same list through the
// standard material into the bound target. The renderer is built from an archive of
// the generated pass shaders and renderer files, with every accessory kind the game
// registers; a set-up that leaves any of its 78 pass shaders unbuilt is an error naming
// the step. Goal: p99 at most 6 ms on 2 cores; the per-pass split is in the counters.
// Every step starts from the same write position once the dispatcher is idle, so
// nothing recorded is replayed.
#include "bench/BenchScratch.h"
#include "bench/SideBySide.h"
#include "bench/SkinnedBenchModel.h"
#include "bench/game/ActorListDraw.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/model/Camera.h"
#include "engine/model/ModelData.h"
#include "engine/shader/Shader.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/PrimSetDisplayList.h"
#include "game/main/DataArchive.h"
#include "game/render/ClusteredShadingMgr.h"
#include "game/render/DeferredRendererEntries.h"
#include "game/render/GameShaderAccessories.h"
#include "game/render/RenderManager.h"
#include "platform/Drive.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "source/system/DeviceSetup.h"
#include "source/system/Settings.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tools/datagen/DeferredRendererFiles.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/IdPlan.h"
#include "tools/datagen/ShaderLibraries.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint32_t kUnits = 536;
constexpr std::uint32_t kSubmeshes = 6;
constexpr std::uint32_t kPaletteEntries = 8;
constexpr std::uint32_t kJoints = 48;
constexpr std::uint32_t kGBufferWriter = 8;

// The archive (file 173 and the renderer's files), the system over it, a null-backend
// device, the renderer with its resources, and a frame source with view 0's camera and sun.
struct DeferredBenchWorld {
    std::string root;
    std::string previousFolder;
    std::vector<std::uint8_t> systemBlock;
    CDX11System* system = nullptr;
    plat::GpuDevice* gpu = nullptr;
    plat::GpuContext* immediate = nullptr;
    CDX11GraphicsDevice* gfx = nullptr;
    CRenderManager frames;
    // The bound target the shading draws into: the play-through's screen and its depth.
    CDX11Surface backBuffer, backDepth;
    std::uint32_t resolution = 0;
    bool archiveOpen = false;
    // Empty once the world is built; otherwise the step that failed, for the error line.
    std::string failure = "not built";

    DeferredBenchWorld() {
        root = benchside::MakeScratchFolder("ovt_deferredviewbench");
        fixtures::PackedContainerWriter container(0);
        for (std::uint32_t i = 0; i < datagen::kPassShaderCount; ++i) {
            shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(
                datagen::PassShaderDescription(i, "PassShader" + std::to_string(i)), datagen::PassShaderPrograms());
            if (!built.ok) {
                failure = "pass shader library " + std::to_string(i) + " could not be generated: " + built.message;
                return;
            }
            container.Add(std::move(built.file));
        }
        datagen::EntrySink sink;
        if (!sink.PutRaw(datagen::Writer::ShaderLibraries, datagen::kPassShaderFileId, container.Build()) ||
            !datagen::WriteDeferredRendererFiles(sink) || !sink.Archive().Write(root)) {
            failure = "the renderer's archive could not be written: " + sink.Error();
            return;
        }
        if (char* here = getcwd(nullptr, 0)) {
            previousFolder = here;
            std::free(here);
        }
        plat::MapDrive('B', root.c_str(), plat::DriveType::Fixed);
        if (chdir(root.c_str()) != 0) {
            failure = "the scratch folder could not be entered";
            return;
        }
        systemBlock.resize(96u << 20);
        const S_SYSTEM_CREATE_PARAM param{{0x220007, 16, 64, 1, 0, 0}, nullptr};
        SetLargeMemoryFlag(false);
        system = CreateSystemInBlock(systemBlock.data(), systemBlock.size(), &param);
        if (!system || !SystemMemoryBlocks() || !SystemHeap::Initialize() ||
            !SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2)) {
            failure = "the system or its heaps could not be made";
            return;
        }
        archiveOpen = OpenDataArchive();
        if (!archiveOpen) {
            failure = "the archive could not be opened";
            return;
        }
        if (plat::GpuDevice::Create(nullptr, &gpu, &immediate) != plat::kGpuOk) {
            failure = "the null device could not be made";
            return;
        }
        S_GRAPHICS_DEVICE_DESC setup{gpu, immediate, system->m_allocator, 4, kDefaultContextInitParam,
                                      kDefaultContextDeviceParam};
        setup.deviceParam.commandBufferBytes = 4u << 20;
        setup.deviceParam.ringCapacity = 16;
        setup.deviceParam.displayListsPerFrame = 8;
        setup.deviceParam.submissionEntriesPerFrame = 64;
        setup.deviceParam.timestampQueriesPerFrame = 4;
        gfx = CDX11GraphicsDevice::Create(setup);
        if (gfx == nullptr || !MakeTarget(backBuffer, false) || !MakeTarget(backDepth, true)) {
            failure = "the graphics device or its back buffer could not be made";
            return;
        }
        gfx->SetBackBufferSurfaces(&backBuffer, &backDepth);
        // Every accessory kind the game registers at start-up, its own beside the engine's:
        // a pass shader naming a kind left out is not built, and the rows after it neither.
        SetGameShaderAccessoryRegistration(&RegisterGameShaderAccessories);
        RegisterShaderAccessories();
        SetGameShaderAccessoryRegistration(nullptr);
        // The play-through's screen: 640 x 360.
        resolution = GameSettings().Get(SettingId::Resolution);
        GameSettings().Set(SettingId::Resolution, 0);
        CreateDeferredRenderer(false);
        if (GetDeferredRenderer() == nullptr) {
            failure = "the renderer could not be made";
            return;
        }
        if (!CreateDeferredRendererResources()) {
            failure = "the renderer's resources could not be built: " +
                      std::to_string(GetDeferredRenderer()->GetPassShaderCount()) + " of " +
                      std::to_string(CClusteredShadingMgr::kPassShaders) + " pass shaders built";
            return;
        }
        RebuildDeferredRendererBuffers();
        CCamera camera;
        camera.Set({0, 300, -800, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0, 0.8f, 10.0f, 20000.0f, 16.0f / 9.0f, 0);
        camera.Update(true, true);
        frames.SetViewCamera(0, camera);
        frames.SetViewLighting(0, {0.2f, 0.2f, 0.24f, 1}, {0.4f, -0.8f, -0.45f, 0}, {0.55f, 0.55f, 0.5f, 1});
        SetDeferredRendererFrameSource(&frames);
        // Everything the game's renderer reads is built, not only what this view draws: a
        // kind or file the set-up lacks shows here by name rather than as a quieter view.
        if (!GetDeferredRenderer()->AreResourcesComplete() ||
            GetDeferredRenderer()->GetPassShaderCount() != CClusteredShadingMgr::kPassShaders) {
            failure = "the renderer's resources are incomplete: " +
                      std::to_string(GetDeferredRenderer()->GetPassShaderCount()) + " of " +
                      std::to_string(CClusteredShadingMgr::kPassShaders) + " pass shaders built";
            return;
        }
        failure.clear();
    }
    bool MakeTarget(CDX11Surface& surface, bool depth) {
        const plat::GpuTexture2DDesc desc{640, 360, 1, 1,
                                          depth ? plat::GpuFormat::D24UnormS8Uint : plat::GpuFormat::R8G8B8A8Unorm,
                                          {1, 0}, plat::kUsageDefault,
                                          depth ? plat::kBindDepthStencil : plat::kBindRenderTarget, 0, 0};
        plat::GpuTexture2D* texture = nullptr;
        if (gpu->CreateTexture2D(desc, nullptr, &texture) != plat::kGpuOk || texture == nullptr) return false;
        plat::GpuView* view = nullptr;
        if (depth) {
            plat::GpuDepthView* v = nullptr;
            (void)gpu->CreateDepthView(texture, nullptr, &v);
            view = v;
        } else {
            plat::GpuTargetView* v = nullptr;
            (void)gpu->CreateTargetView(texture, nullptr, &v);
            view = v;
        }
        if (view != nullptr) {
            surface.Set(texture, view, 640, 360, depth ? 5 : 0, 0);
            surface.m_refCount = 1;
            view->Release();
        }
        texture->Release();
        return view != nullptr;
    }
    ~DeferredBenchWorld() {
        SetDeferredRendererFrameSource(nullptr);
        if (gfx != nullptr) gfx->WaitDisplayList(gfx->CloseDisplayList());
        DestroyDeferredRenderer();
        if (system != nullptr) GameSettings().Set(SettingId::Resolution, resolution);
        if (archiveOpen) CloseDataArchive();
        if (gfx != nullptr) gfx->Shutdown();
        backBuffer.~CDX11Surface();
        new (&backBuffer) CDX11Surface;
        backDepth.~CDX11Surface();
        new (&backDepth) CDX11Surface;
        if (immediate != nullptr) immediate->Release();
        if (gpu != nullptr) gpu->Release();
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
        if (system != nullptr) ReleaseRefLocked(system);
        if (!previousFolder.empty() && chdir(previousFolder.c_str()) != 0) std::perror("chdir");
        plat::ResetDrives();
        benchside::RemoveScratchFolder(root);
    }
};

void BM_DeferredViewRecordBesideForward(benchmark::State& state) {
    DeferredBenchWorld world;
    if (!world.failure.empty()) {
        state.SkipWithError(world.failure.c_str());
        return;
    }
    CDX11GraphicsDevice* gfx = world.gfx;
    CShaderFile* file = nullptr;
    CShader* forward = benchshader::MakeSkinningShader(state, gfx, &file);
    if (!forward) return;
    CShader* writer = GetDeferredRenderer()->GetPassShader(kGBufferWriter);

    benchshader::SkinnedBenchModel built(gfx, kSubmeshes, kPaletteEntries, kJoints);
    S_MODEL_SKELETON skeleton{};
    skeleton.jointCount = skeleton.posedCount = kJoints;
    std::vector<std::uint8_t> groupBlock(sizeof(S_MODEL_MESH_GROUP) + sizeof(S_MODEL_MESH*));
    auto* group = new (groupBlock.data()) S_MODEL_MESH_GROUP{};
    group->skeleton = &skeleton;
    group->meshCountA = 1;
    group->Meshes()[0] = built.mesh;
    S_MODEL_MESH_GROUP* groups[1] = {group};
    built.model->m_meshGroupCount = 1, built.model->m_meshGroups = groups;
    built.model->m_groupCount[0] = 1;
    std::vector<Matrix44> joints(kUnits * kJoints);
    std::unique_ptr<CVeskMainModelObject[]> objects(new CVeskMainModelObject[kUnits]);
    for (std::uint32_t c = 0; c < kUnits; ++c) {
        for (std::uint32_t j = 0; j < kJoints; ++j)
            joints[c * kJoints + j] = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {float(c), float(j), 0, 1}}};
        objects[c].modelData = built.model;
        objects[c].jointMatrices = &joints[c * kJoints];
    }
    CPrimSetDisplayList list;
    list.Create(128, kUnits * kSubmeshes + 64, 1024);
    std::vector<CShader*> forwardTable(SPrimSetScene::kShaderEntries, nullptr);
    std::vector<CShader*> writerTable(SPrimSetScene::kShaderEntries, nullptr);
    forwardTable[0] = forward;
    writerTable[0] = writer;

    auto drawList = [&](std::vector<CShader*>& table) {
        return benchshader::DrawActorList(list, objects.get(), kUnits, gfx, table.data());
    };

    // A view is drawn inside the frame's scene: the back buffer is the bound target.
    if (!gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0)) {
        state.SkipWithError("the scene could not begin");
        return;
    }
    std::uint32_t* const start = gfx->m_write;
    auto rewind = [&] {
        gfx->WaitDispatcherIdle();
        gfx->m_write = gfx->m_segmentStart = start;
    };
    constexpr int kPasses = 5;
    static const char* const kPassNames[kPasses] = {"gbuffer_begin_us", "gbuffer_units_us", "gbuffer_end_us",
                                                     "lighting_us", "shading_us"};
    double passSeconds[kPasses] = {};
    const std::uint64_t shadingBefore = GetDeferredRenderer()->GetDeferredShadingPasses();
    const std::uint64_t lightingBefore = GetDeferredRenderer()->GetLightingPasses();
    auto deferredView = [&] {
        const auto t0 = benchside::Clock::now();
        if (!BeginGBuffer(0)) return false;
        const auto t1 = benchside::Clock::now();
        const bool units = drawList(writerTable);
        const auto t2 = benchside::Clock::now();
        EndGBuffer();
        const auto t3 = benchside::Clock::now();
        RenderLighting(0);
        const auto t4 = benchside::Clock::now();
        RenderDeferredShading(0);
        const auto t5 = benchside::Clock::now();
        const benchside::Clock::time_point marks[kPasses + 1] = {t0, t1, t2, t3, t4, t5};
        for (int p = 0; p < kPasses; ++p) passSeconds[p] += benchside::Seconds(marks[p], marks[p + 1]);
        benchmark::ClobberMemory();
        return units;
    };
    auto forwardView = [&] {
        const bool units = drawList(forwardTable);
        benchmark::ClobberMemory();
        return units;
    };

    std::vector<double> ours, peer;
    ours.reserve(4096), peer.reserve(4096);
    for (auto _ : state) {
        rewind();
        const auto t0 = benchside::Clock::now();
        if (!deferredView()) {
            state.SkipWithError("our side failed");
            break;
        }
        const auto t1 = benchside::Clock::now();
        rewind();
        const auto t2 = benchside::Clock::now();
        if (!forwardView()) {
            state.SkipWithError("the peer failed");
            break;
        }
        const auto t3 = benchside::Clock::now();
        if (ours.size() < ours.capacity()) {
            ours.push_back(benchside::Seconds(t0, t1));
            peer.push_back(benchside::Seconds(t2, t3));
        }
    }
    rewind();
    gfx->EndScene(0);
    // The shading drew its three passes every step: the work was done.
    if (!state.error_occurred() &&
        GetDeferredRenderer()->GetDeferredShadingPasses() - shadingBefore != 3u * static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("the deferred shading did not draw its three passes every step");
    // The frame's point lights are volumes (no light lists yet): the light surfaces are
    // pushed every step.
    if (!state.error_occurred() &&
        GetDeferredRenderer()->GetLightingPasses() - lightingBefore != static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("the light accumulation did not run every step");
    if (!state.error_occurred() && !ours.empty()) {
        double sumOurs = 0, sumPeer = 0;
        for (double t : ours) sumOurs += t;
        for (double t : peer) sumPeer += t;
        const double n = static_cast<double>(state.iterations());
        state.counters["deferred_us"] = sumOurs / static_cast<double>(ours.size()) * 1e6;
        state.counters["deferred_p99_us"] = benchside::P99(ours) * 1e6;
        state.counters["forward_us"] = sumPeer / static_cast<double>(peer.size()) * 1e6;
        state.counters["forward_p99_us"] = benchside::P99(peer) * 1e6;
        state.counters["ratio"] = sumPeer / sumOurs;
        for (int p = 0; p < kPasses; ++p) state.counters[kPassNames[p]] = passSeconds[p] / n * 1e6;
        benchside::AddMachineCounters(state);
    }
    for (std::uint32_t c = 0; c < kUnits; ++c) objects[c].modelData = nullptr, objects[c].jointMatrices = nullptr;
    built.model->m_meshGroupCount = 0, built.model->m_meshGroups = nullptr, built.model->m_groupCount[0] = 0;
    forward->Release();
    file->Release();
}
BENCHMARK(BM_DeferredViewRecordBesideForward)->Iterations(400)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
