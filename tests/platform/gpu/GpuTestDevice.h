#pragma once
// A null-backend device for the graphics layer's tests, and short builders for the
// descriptions the tests make again and again.
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuNullBackend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace gputest {

using namespace plat;

class GpuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GpuDevice::Create(nullptr, &device, &immediate), kGpuOk);
        null = device->NullBackend();
        ASSERT_NE(null, nullptr);
    }
    void TearDown() override {
        if (immediate) immediate->ClearState();
        for (GpuObject* o : owned) o->Release();
        if (immediate) immediate->Release();
        EXPECT_EQ(device->LiveObjects(), 1) << "only the immediate context is left";
        device->Release();
    }
    template <class T>
    T* Keep(T* object) {
        owned.push_back(object);
        return object;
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

    GpuTexture2D* Staging(std::uint32_t w, std::uint32_t h, GpuFormat f) {
        GpuTexture2DDesc d = Tex2D(w, h, f, 0);
        d.usage = kUsageStaging;
        d.cpuAccess = kCpuRead | kCpuWrite;
        return Texture(d);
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
    GpuShader* Shader(GpuStage stage) {
        static const std::uint8_t kBytes[] = {'D', 'X', 'B', 'C', 1, 2, 3, 4};
        GpuShader* s = nullptr;
        EXPECT_EQ(device->CreateShader(stage, kBytes, sizeof(kBytes), &s), kGpuOk);
        return Keep(s);
    }
    GpuContext* Deferred() {
        GpuContext* c = nullptr;
        EXPECT_EQ(device->CreateDeferredContext(&c), kGpuOk);
        return Keep(c);
    }

    std::vector<std::uint8_t> BytesOf(GpuResource* r, std::uint32_t sub = 0) { return null->Bytes(*r, sub); }

    GpuDevice* device = nullptr;
    GpuContext* immediate = nullptr;
    GpuNullBackend* null = nullptr;
    std::vector<GpuObject*> owned;
};

} // namespace gputest
