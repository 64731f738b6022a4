#pragma once
// A device over the OpenGL backend for the GL tests. One backend (one GL context)
// serves the whole program; each test makes its own device over it. Without a
// context (no EGL display, an old driver) the tests skip with the reason.
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/gl/GlBackend.h"
#include "platform/gpu/gl/GlThread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace gltest {

using namespace plat;

GlBackend* SharedBackend(std::string* why);

class GlFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        backend = SharedBackend(&why);
        if (!backend) GTEST_SKIP() << "no OpenGL 4.5 context: " << why;
        errorsBefore = backend->Thread().Errors();
        GpuDeviceOptions options{backend, false};
        ASSERT_EQ(GpuDevice::Create(&options, &device, &immediate), kGpuOk);
    }
    void TearDown() override {
        if (!device) return;
        immediate->ClearState();
        for (GpuObject* o : owned) o->Release();
        immediate->Release();
        backend->Drain();
        EXPECT_EQ(device->LiveObjects(), 1) << "only the immediate context is left";
        EXPECT_EQ(backend->Thread().Errors(), errorsBefore) << "the driver raised GL errors";
        device->Release();
    }
    template <class T>
    T* Keep(T* object) {
        owned.push_back(object);
        return object;
    }

    GpuBuffer* Buffer(std::uint32_t size, std::uint32_t usage, std::uint32_t bind, const void* data = nullptr) {
        GpuBufferDesc d{size, usage, bind, 0, 0, 0};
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
    GpuTexture2D* Staging(const GpuTexture2DDesc& like) {
        GpuTexture2DDesc d = like;
        d.usage = kUsageStaging;
        d.bindFlags = 0;
        d.cpuAccess = kCpuRead | kCpuWrite;
        d.miscFlags = 0;
        return Texture(d);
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
    GpuShaderView* ShaderView(GpuResource* r, const GpuViewDesc* d = nullptr) {
        GpuShaderView* v = nullptr;
        EXPECT_EQ(device->CreateShaderView(r, d, &v), kGpuOk);
        return Keep(v);
    }

    // The bytes of one subresource, read back through a staging copy (rows tight).
    std::vector<std::uint8_t> ReadBack(GpuTexture2D* texture, std::uint32_t sub = 0) {
        GpuTexture2D* staging = Staging(texture->Desc());
        immediate->CopyResource(staging, texture);
        return MapBytes(staging, sub);
    }
    std::vector<std::uint8_t> ReadBack(GpuBuffer* buffer) {
        GpuBuffer* staging = Buffer(buffer->Desc().byteWidth, kUsageStaging, 0);
        immediate->CopyResource(staging, buffer);
        return MapBytes(staging, 0);
    }
    std::vector<std::uint8_t> MapBytes(GpuResource* staging, std::uint32_t sub) {
        GpuMapped m{};
        EXPECT_EQ(immediate->Map(staging, sub, GpuMap::Read, 0, &m), kGpuOk);
        const GpuSubresourceShape s = staging->Shape(sub);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(s.depthPitch) * s.depth);
        if (m.data) std::memcpy(bytes.data(), m.data, bytes.size());
        immediate->Unmap(staging, sub);
        return bytes;
    }

    GlBackend* backend = nullptr;
    std::uint64_t errorsBefore = 0;
    GpuDevice* device = nullptr;
    GpuContext* immediate = nullptr;
    std::vector<GpuObject*> owned;
};

} // namespace gltest
