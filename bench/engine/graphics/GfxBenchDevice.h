#pragma once
// A graphics device over the null backend for the benchmarks: recording and hand-over
// cost only, with the dispatcher stepping over commands or running a given table.
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "platform/Memory.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"

namespace gfxbench {

class GfxBenchDevice {
public:
    GfxBenchDevice() {
        block = plat::AllocateProcessBlock(kBlockBytes);
        system = block ? fzgl::CreateSystemInBlock(block, kBlockBytes, &kNoFileSystem) : nullptr;
        if (!system || plat::GpuFailed(plat::GpuDevice::Create(nullptr, &gpu, &immediate))) return;
        fzgl::S_GRAPHICS_DEVICE_SETUP setup{gpu, immediate, system->m_allocator, 4, fzgl::kDefaultContextInitParam,
                                            fzgl::kDefaultContextDeviceParam};
        setup.deviceParam.commandBufferBytes = 0x800000;
        gfx = fzgl::CDX11GraphicsDevice::Create(setup);
    }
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

private:
    static constexpr std::uint64_t kBlockBytes = 64ull << 20;
    static constexpr fzgl::S_SYSTEM_CREATE_PARAM kNoFileSystem = {};
    void* block = nullptr;
    fzgl::CDX11System* system = nullptr;
    plat::GpuDevice* gpu = nullptr;
    plat::GpuContext* immediate = nullptr;
};

} // namespace gfxbench
