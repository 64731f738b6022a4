#pragma once
// A graphics device over the null GPU backend, for tests of code that records drawing
// or makes textures without a window. The engine's system object must be up.
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuNullBackend.h"

#include <gtest/gtest.h>

class NullGfxDevice {
public:
    ~NullGfxDevice() { Stop(); }

    void Start() {
        ASSERT_EQ(plat::GpuDevice::Create(nullptr, &gpu, &immediate), plat::kGpuOk);
        fzgl::S_GRAPHICS_DEVICE_DESC setup{gpu, immediate, fzgl::GetSystem()->m_allocator, 4,
                                            fzgl::kDefaultContextInitParam, fzgl::kDefaultContextDeviceParam};
        setup.deviceParam.commandBufferBytes = 0x10000;
        setup.deviceParam.ringCapacity = 16;
        setup.deviceParam.displayListsPerFrame = 8;
        setup.deviceParam.submissionEntriesPerFrame = 64;
        setup.deviceParam.timestampQueriesPerFrame = 4;
        gfx = fzgl::CDX11GraphicsDevice::Create(setup);
        ASSERT_NE(gfx, nullptr);
    }
    void Stop() {
        if (gfx) gfx->Shutdown();
        gfx = nullptr;
        if (immediate) immediate->Release();
        if (gpu) gpu->Release();
        immediate = nullptr;
        gpu = nullptr;
    }

    plat::GpuDevice* gpu = nullptr;
    plat::GpuContext* immediate = nullptr;
    fzgl::CDX11GraphicsDevice* gfx = nullptr;
};
