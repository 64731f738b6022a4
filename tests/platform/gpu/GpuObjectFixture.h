#pragma once
// What the graphics layer's test fixtures share, whichever backend the device runs
// on: the device and its immediate context, objects dropped after each test, and
// short builders for the descriptions the tests make again and again.
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace gputest {

using namespace plat;

class GpuObjectFixture : public ::testing::Test {
protected:
    template <class T>
    T* Keep(T* object) {
        owned.push_back(object);
        return object;
    }
    // Drops everything the test kept and the immediate context (the device stays).
    void ReleaseObjects() {
        if (immediate) immediate->ClearState();
        for (GpuObject* o : owned) o->Release();
        owned.clear();
        if (immediate) immediate->Release();
        immediate = nullptr;
    }

    GpuBuffer* Buffer(std::uint32_t size, std::uint32_t usage, std::uint32_t bind, const void* data = nullptr,
                      std::uint32_t misc = 0, std::uint32_t stride = 0) {
        GpuBufferDesc d{size, usage, bind, 0, misc, stride};
        if (usage == kUsageDynamic) d.cpuAccess = kCpuWrite;
        if (usage == kUsageStaging) d.cpuAccess = kCpuRead | kCpuWrite;
        GpuSubresourceData init{data, 0, 0};
        GpuBuffer* b = nullptr;
        EXPECT_EQ(device->CreateBuffer(d, data ? &init : nullptr, &b), kGpuOk);
        return Keep(b);
    }

    static GpuTexture2DDesc Tex2D(std::uint32_t w, std::uint32_t h, GpuFormat f, std::uint32_t bind,
                                  std::uint32_t mips = 1, std::uint32_t slices = 1) {
        return GpuTexture2DDesc{w, h, mips, slices, f, {1, 0}, kUsageDefault, bind, 0, 0};
    }

    GpuTexture2D* Texture(const GpuTexture2DDesc& d, const GpuSubresourceData* init = nullptr) {
        GpuTexture2D* t = nullptr;
        EXPECT_EQ(device->CreateTexture2D(d, init, &t), kGpuOk);
        return Keep(t);
    }

    GpuShaderView* ShaderView(GpuResource* r, const GpuViewDesc* d = nullptr) {
        GpuShaderView* v = nullptr;
        EXPECT_EQ(device->CreateShaderView(r, d, &v), kGpuOk);
        return Keep(v);
    }
    GpuTargetView* TargetView(GpuResource* r, const GpuViewDesc* d = nullptr) {
        GpuTargetView* v = nullptr;
        EXPECT_EQ(device->CreateTargetView(r, d, &v), kGpuOk);
        return Keep(v);
    }
    GpuDepthView* DepthView(GpuResource* r, const GpuViewDesc* d = nullptr) {
        GpuDepthView* v = nullptr;
        EXPECT_EQ(device->CreateDepthView(r, d, &v), kGpuOk);
        return Keep(v);
    }

    GpuDevice* device = nullptr;
    GpuContext* immediate = nullptr;
    std::vector<GpuObject*> owned;
};

} // namespace gputest
