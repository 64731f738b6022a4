#pragma once
// The engine system, a system heap of the bench's own and, when asked, the worker
// threads: what every actor-layer benchmark stands on.
#include "../../SideBySide.h"
#include "engine/core/System.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/Compositions.h"
#include "platform/Memory.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "source/system/WorkerThreadMgr.h"

#include <cstdint>
#include <cstdlib>

struct BenchWorld {
    static constexpr std::uint64_t kSystemBytes = 8 << 20;
    static constexpr std::size_t kHeapBytes = 128 << 20;
    void* systemBlock = nullptr;
    fzgl::CDX11System* system = nullptr;
    void* heap = nullptr;
    bool ok = false;

    explicit BenchWorld(bool workers) {
        static const fzgl::S_SYSTEM_CREATE_PARAM kNoFileSystem = {{0, 0, 0, 0, 0, 0}, nullptr};
        systemBlock = plat::AllocateProcessBlock(kSystemBytes);
        system = systemBlock ? fzgl::CreateSystemInBlock(systemBlock, kSystemBytes, &kNoFileSystem) : nullptr;
        heap = std::aligned_alloc(64, kHeapBytes);
        ok = system && heap && SystemHeap::Instance().Initialize(heap, kHeapBytes);
        if (ok && workers) ok = CreateWorkerThreadMgr();
    }
    ~BenchWorld() {
        ShutdownWorkerThreadMgr();
        SystemHeap::Reset();
        std::free(heap);
        if (system) fzgl::ReleaseRefLocked(system);
        if (systemBlock) plat::FreeProcessBlock(systemBlock, kSystemBytes);
    }
};

// The bench world with an initialised action system, taken down with it (its actors
// cleared first); ok is false when either could not be made.
struct ActionBenchScope {
    BenchWorld world;
    bool ok = false;

    // A factory of the bench's own builds some kinds its way (before the pools exist).
    explicit ActionBenchScope(bool workers, const SActorFactory* factory = nullptr) : world(workers) {
        if (!world.ok) return;
        CreateActionSystem();
        ok = GetActionSystem() != nullptr;
        if (ok && factory != nullptr) GetActionSystem()->m_actors.SetActorFactory(factory);
        if (ok) InitActionSystem();
    }
    ~ActionBenchScope() {
        if (GetActionSystem() == nullptr) return;
        ClearAllActors();
        ResetActionSystem();
        DestroyActionSystem();
    }
};

// Times the scene's frame beside its floor's over the benchmark's iterations and
// reports the pair with both times of a frame; a scene that was not made fails the row.
template <class Scene, class Floor>
void RunSceneBesideFloor(benchmark::State& state, Scene& scene, Floor& floor, const char* notMade, double items) {
    if (!scene.ok) {
        state.SkipWithError(notMade);
        return;
    }
    benchside::PairTimes times;
    auto ours = [&] { return scene.Frame(); };
    auto peer = [&] { return floor.Frame(); };
    for (auto _ : state) {
        if (!benchside::TimeStep(state, times, ours, peer)) break;
    }
    benchside::ReportPair(state, times, "floor", items);
    if (!state.error_occurred() && state.iterations() > 0) {
        state.counters["ours_us"] = times.ours / static_cast<double>(state.iterations()) * 1e6;
        state.counters["floor_us"] = times.peer / static_cast<double>(state.iterations()) * 1e6;
    }
}
