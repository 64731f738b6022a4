// The generated character loaded by unit type from the default archive, beside its
// natural peer: ReadArchiveFile of the files the load reads (its container, its
// motion cartridge and the main motion pack). Ours is a whole load and release: the
// container's model and textures built over a null-backend graphics device, the
// cartridge read and its motions decoded from the pack. Synchronously on this thread,
// and as a batch on "BackRead" with the frames pumped until the batch is taken.
#include "bench/BenchScratch.h"
#include "bench/SideBySide.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/model/ResourceManagerSet.h"
#include "game/action/model/RscLoader.h"
#include "game/battle/Battle.h"
#include "game/data/AppData.h"
#include "game/data/UnitType.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/DataArchive.h"
#include "platform/Drive.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tools/datagen/DefaultData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const CUnitKey kBenchUnit = CUnitKey::Make(0, CUnitKey::kFamilyMember, 0);
constexpr std::int32_t kBenchFiles[] = {806, 2308, 2306};

// The default data is generated once for the program; each benchmark run builds the
// rest of its world over it and takes it down again, so the benchmarks after it find
// the system heap, the archive and the singletons as a fresh start leaves them.
const std::string& BenchDataFolder() {
    static const std::string root = [] {
        std::string folder = benchside::MakeScratchFolder("ovt_actorresourcebench");
        std::string error;
        if (!datagen::GenerateDefaultData(OVT_DATAGEN_SOURCES, folder, error)) folder.clear();
        return folder;
    }();
    return root;
}

struct ResourceWorld {
    std::string root;
    std::string previousFolder;
    std::vector<std::uint8_t> systemBlock;
    fzgl::CDX11System* system = nullptr;
    plat::GpuDevice* gpu = nullptr;
    plat::GpuContext* immediate = nullptr;
    fzgl::CDX11GraphicsDevice* gfx = nullptr;
    CVeskResourceManagerSet* set = nullptr;
    CVeskRscLoader* loader = nullptr;
    std::vector<std::uint8_t> buffer;
    bool ready = false;
    bool archiveOpen = false;
    bool singletons = false;

    ResourceWorld() {
        root = BenchDataFolder();
        if (root.empty()) return;
        if (char* here = getcwd(nullptr, 0)) {
            previousFolder = here;
            std::free(here);
        }
        plat::MapDrive('B', root.c_str(), plat::DriveType::Fixed);
        if (chdir(root.c_str()) != 0) return;
        systemBlock.resize(4 << 20);
        const fzgl::S_SYSTEM_CREATE_PARAM param{{0x220007, 16, 8, 1, 0, 0}, nullptr};
        SetLargeMemoryFlag(false);
        system = fzgl::CreateSystemInBlock(systemBlock.data(), systemBlock.size(), &param);
        if (!system || !SystemMemoryBlocks() || !SystemHeap::Initialize() ||
            !SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2))
            return;
        archiveOpen = OpenDataArchive();
        if (!archiveOpen) return;
        if (plat::GpuDevice::Create(nullptr, &gpu, &immediate) != plat::kGpuOk) return;
        fzgl::S_GRAPHICS_DEVICE_DESC setup{gpu, immediate, system->m_allocator, 4, fzgl::kDefaultContextInitParam,
                                            fzgl::kDefaultContextDeviceParam};
        setup.deviceParam.commandBufferBytes = 0x10000;
        setup.deviceParam.ringCapacity = 16;
        setup.deviceParam.displayListsPerFrame = 8;
        setup.deviceParam.submissionEntriesPerFrame = 64;
        setup.deviceParam.timestampQueriesPerFrame = 4;
        gfx = fzgl::CDX11GraphicsDevice::Create(setup);
        singletons = true;
        CAppData::Create();
        CAppData::GetInstance()->Initialize();
        CBattle::Create();
        CBattle::GetInstance()->Init();
        if (gfx == nullptr || !CUnitTypeManager::GetInstance()->AddUnitType(kBenchUnit)) return;
        CreateModelTextureRscInfo();
        set = new CVeskResourceManagerSet;
        ActionResourceBudget budget;
        ChooseActionResourceBudget(1, &budget);
        set->Initialize(budget);
        loader = new CVeskRscLoader;
        SetRscLoader(loader);
        loader->Init(1, set);
        ready = true;
    }
    ~ResourceWorld() {
        if (loader != nullptr) {
            loader->Term();
            SetRscLoader(nullptr);
        }
        delete loader;
        delete set;
        if (singletons) {
            DestroyModelTextureRscInfo();
            CBattle::Destroy();
            CAppData::Destroy();
        }
        if (archiveOpen) CloseDataArchive();
        if (gfx != nullptr) gfx->Shutdown();
        if (immediate != nullptr) immediate->Release();
        if (gpu != nullptr) gpu->Release();
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
        if (system != nullptr) fzgl::ReleaseRefLocked(system);
        if (!previousFolder.empty() && chdir(previousFolder.c_str()) != 0) std::perror("chdir");
    }

    // A whole load and release, on this thread.
    bool LoadNow() {
        loader->RequestUnitType(kBenchUnit, true, 0x3);
        loader->LoadQueuedNow();
        const bool loaded = loader->IsUnitTypeReady(kBenchUnit) && set->FindModel(0) != nullptr;
        loader->ReleaseUnitType(kBenchUnit, 0x3);
        loader->LoadQueuedNow();
        return loaded && set->CountModels() == 0;
    }
    bool RunBatch() {
        loader->FlushQueuedOperations();
        const std::uint32_t before = loader->GetBatchCount();
        // Frames as fast as they come, for at most ten seconds.
        const auto end = benchside::Clock::now() + std::chrono::seconds(10);
        while (loader->GetBatchCount() == before && benchside::Clock::now() < end) {
            loader->Step();
            loader->KickBackgroundJob();
            CBackReadScheduler::Update();
            std::this_thread::yield();
        }
        return loader->GetBatchCount() > before;
    }
    // The same as a batch on "BackRead".
    bool LoadInBatch() {
        loader->RequestUnitType(kBenchUnit, true, 0x3);
        if (!RunBatch()) return false;
        const bool loaded = loader->IsUnitTypeReady(kBenchUnit) && set->FindModel(0) != nullptr;
        loader->ReleaseUnitType(kBenchUnit, 0x3);
        return RunBatch() && loaded && set->CountModels() == 0;
    }
    bool ReadFiles() {
        for (std::int32_t id : kBenchFiles) {
            buffer.resize(GetArchiveFileSize(id));
            if (buffer.empty() || ReadArchiveFile(id, buffer.data(), 0, 0, nullptr) == nullptr) return false;
            benchmark::DoNotOptimize(buffer.data());
        }
        return true;
    }
};

void BM_UnitLoadSynchronous(benchmark::State& state) {
    ResourceWorld world;
    if (!world.ready) {
        state.SkipWithError("the bench world did not start");
        return;
    }
    benchside::RunPair(state, "read_archive_files", 1.0, [&] { return world.LoadNow(); },
                       [&] { return world.ReadFiles(); });
}

void BM_UnitLoadBatch(benchmark::State& state) {
    ResourceWorld world;
    if (!world.ready) {
        state.SkipWithError("the bench world did not start");
        return;
    }
    benchside::RunPair(state, "read_archive_files", 1.0, [&] { return world.LoadInBatch(); },
                       [&] { return world.ReadFiles(); });
}

BENCHMARK(BM_UnitLoadSynchronous)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnitLoadBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
