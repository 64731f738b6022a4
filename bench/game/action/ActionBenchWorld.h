#pragma once
// The engine system, a system heap of the bench's own and, when asked, the worker
// threads: what every actor-layer benchmark stands on.
#include "engine/core/System.h"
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
