// The stage load of the generated story field, cold: the stage system created and stage 0
// loaded through its lifecycle from the generated archive on the null backend (the common
// shader set, the terrain, the resources, the objects and gimmicks, the environment and its
// 4,800-texture pool), then torn down untimed. Beside it, in the same run, the I/O floor:
// the same archive entries the load opened, read alone into memory.
//
// The stage's step on that field: stage 0 loaded and started as a battle starts it, both
// views over the gimmick yard and the harbour's fleet, and each step the stage's own part
// of a battle step (`StepStage`, `StepStageViews`, `DeliverStageObjectHits`, the
// gimmicks' step end) with both views' record calls, timed one step at a time for its
// p50 and p99. Beside it, in the same run, the same calls once the stage is unloaded:
// the lifecycle's floor of singletons that hold nothing.
#include "../../SideBySide.h"

#include "engine/core/SafeMemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/ContextParams.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/physics/CollisionContext.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/battle/Battle.h"
#include "game/main/DataArchive.h"
#include "game/main/Main.h"
#include "game/render/ViewManager.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/StageObjectDraw.h"
#include "game/stage/StageSystem.h"
#include "platform/Drive.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tools/datagen/DefaultData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t kGameFlags = 0x220007;

// The entries a load opened, in order, once each, and when each was first opened: the load
// steps read their entries one after another, so the time between two first openings is
// the step that read the first.
std::vector<std::int32_t> g_opened;
std::vector<benchside::Clock::time_point> g_openedAt;
void NoteOpened(std::int32_t id) {
    if (std::find(g_opened.begin(), g_opened.end(), id) != g_opened.end()) return;
    g_opened.push_back(id);
    g_openedAt.push_back(benchside::Clock::now());
}

// The game's file system over a temporary folder holding the generated archive, its heaps,
// the archive reader, a null graphics device and a collision context, as the game has them
// when a battle loads its stage.
class CStageLoadRig {
public:
    bool Open(std::string* error) {
        char tmpl[] = "/tmp/ovt_stage_load_XXXXXX";
        if (mkdtemp(tmpl) == nullptr) return Fail(error, "no temporary folder");
        m_root = tmpl;
        for (const char* d : {"/play", "/play/x", "/disc", "/save"}) mkdir((m_root + d).c_str(), 0777);
        if (!plat::MapDrive('T', m_root.c_str(), plat::DriveType::Fixed) ||
            !plat::MapDrive('D', (m_root + "/disc").c_str(), plat::DriveType::CdRom))
            return Fail(error, "drives not mapped");
        if (getcwd(m_savedCwd, sizeof m_savedCwd) == nullptr || chdir((m_root + "/play/x").c_str()) != 0)
            return Fail(error, "no working folder");
        std::string why;
        if (!datagen::GenerateDefaultData(OVT_DATAGEN_SOURCES, m_root + "/play/x", why)) return Fail(error, why.c_str());
        m_block.assign(4u << 20, 0);
        const fzgl::S_SYSTEM_CREATE_PARAM param{{kGameFlags, 10, 64, 1, 0, 0}, nullptr};
        m_system = fzgl::CreateSystemInBlock(m_block.data(), m_block.size(), &param);
        if (m_system == nullptr) return Fail(error, "no system");
        SetLargeMemoryFlag(false);
        if (!SystemMemoryBlocks() || !SystemHeap::Initialize() || !SystemHeap::InitSubHeap(GetSystemMemoryBlocks().block2))
            return Fail(error, "no system heap");
        m_heaps = true;
        CMain::Instance()->SetQuitFlag(0);
        m_memory.assign(96u << 20, 0);
        m_heap.Initialize(m_memory.data(), m_memory.size(), 4, 4, 20);
        if (plat::GpuFailed(plat::GpuDevice::Create(nullptr, &m_gpu, &m_immediate))) return Fail(error, "no null device");
        const fzgl::S_GRAPHICS_DEVICE_DESC setup{m_gpu, m_immediate, &m_heap, 2, fzgl::kDefaultContextInitParam,
                                                  fzgl::kDefaultContextDeviceParam};
        m_gfx = fzgl::CDX11GraphicsDevice::Create(setup);
        if (m_gfx == nullptr) return Fail(error, "no graphics device");
        m_context = fzgl::CCollisionContext::Create(nullptr, 1, nullptr, 512, true);
        if (!OpenDataArchive()) return Fail(error, "the generated archive does not open");
        m_archive = true;
        ClearNextStateFlags(actionflags::kStageWorldInactive);
        SwapTimeState();
        m_battle = std::make_unique<CBattle>();
        CBattle::SetInstance(m_battle.get());
        if (!m_battle->LoadStageData(0)) return Fail(error, "the battle's data of stage 0");
        return true;
    }
    ~CStageLoadRig() {
        DestroyStageSystem();
        CBattle::SetInstance(nullptr);
        m_battle.reset();
        if (m_archive) CloseDataArchive();
        if (m_context != nullptr) fzgl::ReleaseRefLocked(m_context);
        if (m_gfx != nullptr) m_gfx->Shutdown();
        if (m_immediate != nullptr) m_immediate->Release();
        if (m_gpu != nullptr) m_gpu->Release();
        if (m_heaps) {
            SystemHeap::Terminate();
            SystemHeap::Reset();
            FreeSystemMemoryBlocks();
            SetLargeMemoryFlag(true);
        }
        if (m_system != nullptr) fzgl::ReleaseRefLocked(m_system);
        if (!m_root.empty()) {
            if (m_savedCwd[0] != '\0') (void)chdir(m_savedCwd);
            plat::ResetDrives();
            (void)std::system(("rm -rf " + m_root).c_str());
        }
    }

private:
    static bool Fail(std::string* error, const char* why) {
        *error = why;
        return false;
    }
    std::string m_root;
    char m_savedCwd[4096] = {};
    std::vector<std::uint8_t> m_block;
    fzgl::CDX11System* m_system = nullptr;
    bool m_heaps = false;
    bool m_archive = false;
    std::vector<std::uint8_t> m_memory;
    fzgl::CSafeMemoryAllocator m_heap;
    plat::GpuDevice* m_gpu = nullptr;
    plat::GpuContext* m_immediate = nullptr;
    fzgl::CDX11GraphicsDevice* m_gfx = nullptr;
    fzgl::CCollisionContext* m_context = nullptr;
    std::unique_ptr<CBattle> m_battle;
};

void BM_StageZeroLoad(benchmark::State& state) {
    CStageLoadRig rig;
    std::string error;
    if (!rig.Open(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<std::uint8_t> buffer;
    std::uint64_t bytes = 0;
    benchside::PairTimes times;
    std::vector<double> stepSeconds;
    for (auto _ : state) {
        g_opened.clear();
        g_openedAt.clear();
        SetArchiveReadObserver(NoteOpened);
        const auto t0 = benchside::Clock::now();
        CreateStageSystem();
        const bool loaded = LoadStage(0);
        const auto t1 = benchside::Clock::now();
        SetArchiveReadObserver(nullptr);
        DestroyStageSystem();
        if (!loaded || g_opened.empty()) {
            state.SkipWithError("stage 0 did not load");
            break;
        }
        stepSeconds.resize(g_opened.size() + 1, 0.0);
        stepSeconds[0] += benchside::Seconds(t0, g_openedAt.front());
        for (std::size_t i = 0; i < g_opened.size(); ++i)
            stepSeconds[i + 1] += benchside::Seconds(g_openedAt[i], i + 1 < g_opened.size() ? g_openedAt[i + 1] : t1);
        // The floor: every entry the load opened, read whole.
        const auto t2 = benchside::Clock::now();
        bytes = 0;
        for (const std::int32_t id : g_opened) {
            buffer.resize(std::max<std::size_t>(GetArchiveFileSize(id), 1));
            if (GetArchiveFileSize(id) != 0 && ReadArchiveFile(id, buffer.data(), 0, 0, nullptr) == nullptr) {
                state.SkipWithError("the peer failed");
                break;
            }
            bytes += GetArchiveFileSize(id);
        }
        benchmark::DoNotOptimize(buffer.data());
        const auto t3 = benchside::Clock::now();
        times.ours += benchside::Seconds(t0, t1);
        times.peer += benchside::Seconds(t2, t3);
    }
    if (state.error_occurred()) return;
    benchside::ReportPair(state, times, "read", 1.0);
    const double loads = static_cast<double>(state.iterations());
    state.counters["ms_per_load"] = times.ours / loads * 1000.0;
    state.counters["read_ms"] = times.peer / loads * 1000.0;
    state.counters["entries"] = static_cast<double>(g_opened.size());
    state.counters["MB_read"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    // Before the first read (the system's creation), then from each entry's opening on.
    if (!stepSeconds.empty()) state.counters["ms_create"] = stepSeconds[0] / loads * 1000.0;
    for (std::size_t i = 0; i < g_opened.size() && i + 1 < stepSeconds.size(); ++i)
        state.counters["ms_from_" + std::to_string(g_opened[i])] = stepSeconds[i + 1] / loads * 1000.0;
}
BENCHMARK(BM_StageZeroLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// One battle step's stage part and both views' record calls.
void StageStepOnce() {
    StepStage(1.0f / 60.0f);
    StepStageViews();
    DeliverStageObjectHits();
    FinishStageGimmickLogs();
    for (std::uint32_t view = 0; view < CViewManager::kViews; ++view) {
        if (!CViewManager::IsViewEnabled(view)) continue;
        UpdateStageObjectView(view);
        UpdateStageTerrainView(view);
        UpdateStageTerrainLightView(view);
        WaitStageSkyIdle(view);
        RegisterStageDisplayLists(view);
    }
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

void BM_StageZeroStep(benchmark::State& state) {
    constexpr int kWarmUpSteps = 60;
    constexpr double kGoalP99Ms = 2.0, kSixtiethMs = 1000.0 / 60.0;
    CStageLoadRig rig;
    std::string error;
    if (!rig.Open(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The views stand south of the yard and look north over its rows to the harbour.
    CViewManager::Create();
    CViewManager* views = CViewManager::Get();
    if (views == nullptr) {
        state.SkipWithError("no view manager");
        return;
    }
    for (std::uint32_t view = 0; view < CViewManager::kViews; ++view) {
        CView& v = *views->GetView(view);
        v.SetEye({30500.0f, 1200.0f, 35500.0f, 1.0f});
        v.SetTarget({31000.0f, 0.0f, 40000.0f, 1.0f});
        v.Update(true);
    }
    CreateStageSystem();
    if (!LoadStage(0)) {
        state.SkipWithError("stage 0 did not load");
        DestroyStageSystem();
        CViewManager::Destroy();
        return;
    }
    (void)FinishStageObjectLoad();
    (void)StartStageGimmicks();
    RefreshStageTextureBindings();
    BeginStageView(0);
    BeginStageView(1);
    StartStage();
    StartStagePlay();
    for (int i = 0; i < kWarmUpSteps; ++i) StageStepOnce();
    ResetStageObjectDrawTotals();
    const CGimmickManager* gimmicks = CGimmickManager::Instance();
    const std::uint32_t gimmickCount = gimmicks != nullptr ? gimmicks->GetCount() : 0u;
    std::vector<double> ours;
    for (auto _ : state) {
        const auto t0 = benchside::Clock::now();
        StageStepOnce();
        ours.push_back(benchside::Seconds(t0, benchside::Clock::now()) * 1000.0);
    }
    // The work was done: the views chose the field's objects in every step.
    const SStageObjectDrawTotals totals = GetStageObjectDrawTotals();
    StopStagePlay();
    EndStageViews();
    UnloadStage();
    // The floor: the same calls over the singletons with nothing loaded.
    std::vector<double> floor;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const auto t0 = benchside::Clock::now();
        StageStepOnce();
        floor.push_back(benchside::Seconds(t0, benchside::Clock::now()) * 1000.0);
    }
    DestroyStageSystem();
    CViewManager::Destroy();
    const auto steps = static_cast<std::uint64_t>(state.iterations());
    if (totals.recordedViews < steps || totals.chosenObjects == 0 || gimmickCount == 0) {
        state.SkipWithError("the views chose no object of the field, or the stage made no gimmick");
        return;
    }
    benchside::PairTimes times;
    for (const double ms : ours) times.ours += ms / 1000.0;
    for (const double ms : floor) times.peer += ms / 1000.0;
    benchside::ReportPair(state, times, "floor", 1.0);
    const double p99 = Percentile(ours, 0.99);
    state.counters["p50_ms"] = Percentile(ours, 0.5);
    state.counters["p99_ms"] = p99;
    state.counters["floor_p99_ms"] = Percentile(floor, 0.99);
    state.counters["sixtieth_share_p99_pct"] = p99 / kSixtiethMs * 100.0;
    state.counters["goal_met"] = p99 < kGoalP99Ms ? 1.0 : 0.0;
    state.counters["objects_chosen_per_view"] =
        static_cast<double>(totals.chosenObjects) / static_cast<double>(totals.recordedViews);
    state.counters["gimmicks"] = gimmickCount;
}
BENCHMARK(BM_StageZeroStep)->Unit(benchmark::kMillisecond)->Iterations(600);

} // namespace
