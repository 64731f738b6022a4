#pragma once
// The stage tests' graphics device over the null backend.
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/graphics/ContextParams.h"
#include "engine/graphics/GraphicsDevice.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"

#include <vector>

// A device over the null backend on the fixture's system, its objects in a heap of
// their own (the stage's 4,800 pool textures do not fit the system's small block).
struct StageNullDevice {
    StageNullDevice() : memory(96u << 20) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        if (plat::GpuFailed(plat::GpuDevice::Create(nullptr, &gpu, &immediate))) return;
        const fzgl::S_GRAPHICS_DEVICE_DESC setup{gpu, immediate, &heap, 2, fzgl::kDefaultContextInitParam,
                                                  fzgl::kDefaultContextDeviceParam};
        gfx = fzgl::CDX11GraphicsDevice::Create(setup);
    }
    ~StageNullDevice() {
        if (gfx != nullptr) gfx->Shutdown();
        if (immediate != nullptr) immediate->Release();
        if (gpu != nullptr) gpu->Release();
    }
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
    plat::GpuDevice* gpu = nullptr;
    plat::GpuContext* immediate = nullptr;
    fzgl::CDX11GraphicsDevice* gfx = nullptr;
};
