/*
 * Builds a block of memory, an engine system inside it, a GPU device with its immediate context,
 * and last an engine graphics device that needs all of these. A failed step ends construction with
 * gfx still null, so a caller must test gfx before recording anything.
 */
#pragma once
// A graphics device for the benchmarks, over the null backend unless a backend is
// given: recording and hand-over cost, or replay with the dispatcher's own table.
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "platform/Memory.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"

#include <ctime>

namespace gfxbench {

// CPU time of the calling thread.
inline double ThreadCpuSeconds() {
    // Time the thread spends blocked is not counted. A reading of 2 s and 500000000 ns gives 2.5.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

class GfxBenchDevice {
public:
    explicit GfxBenchDevice(const plat::GpuDeviceOptions* options = nullptr) {
        block = plat::AllocateProcessBlock(kBlockBytes);
        system = block ? fzgl::CreateSystemInBlock(block, kBlockBytes, &kNoFileSystem) : nullptr;
        // Returning early still leaves a constructed object, so the destructor runs and gives back
        // whatever was made up to here.
        if (!system || plat::GpuFailed(plat::GpuDevice::Create(options, &gpu, &immediate))) return;
        fzgl::S_GRAPHICS_DEVICE_DESC setup{gpu, immediate, system->m_allocator, 4, fzgl::kDefaultContextInitParam,
                                            fzgl::kDefaultContextDeviceParam};
        setup.deviceParam.commandBufferBytes = 0x800000;
        gfx = fzgl::CDX11GraphicsDevice::Create(setup);
    }
    // Goes in the reverse order of construction: the system lives inside the block, so the block
    // is freed last.
    ~GfxBenchDevice() {
        if (gfx) gfx->Shutdown();
        if (immediate) immediate->Release();
        if (gpu) gpu->Release();
        if (system) fzgl::ReleaseRefLocked(system);
        if (block) plat::FreeProcessBlock(block, kBlockBytes);
    }
    GfxBenchDevice(const GfxBenchDevice&) = delete;
    GfxBenchDevice& operator=(const GfxBenchDevice&) = delete;

    fzgl::CDX11GraphicsDevice* gfx = nullptr;
    plat::GpuDevice* gpu = nullptr;
    plat::GpuContext* immediate = nullptr;

private:
    static constexpr std::uint64_t kBlockBytes = 64ull << 20;
    static constexpr fzgl::S_SYSTEM_CREATE_PARAM kNoFileSystem = {};
    void* block = nullptr;
    fzgl::CDX11System* system = nullptr;
};

} // namespace gfxbench
