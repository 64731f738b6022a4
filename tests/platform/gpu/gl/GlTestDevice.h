#pragma once
// A device over the OpenGL backend for the GL tests. One backend (one GL context)
// serves the whole program; each test makes its own device over it. Without a
// context (no EGL display, an old driver) the tests skip with the reason, or fail
// under OVT_REQUIRE_GL.
#include "tests/platform/gpu/gl/GlRequired.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/gl/GlBackend.h"
#include "platform/gpu/gl/GlThread.h"
#include "tests/platform/gpu/GpuObjectFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace gltest {

using namespace plat;

GlBackend* SharedBackend(std::string* why);

// A fixture program built by the shader build step (empty when it is missing).
std::vector<std::uint8_t> ShaderFile(const char* name);

class GlFixture : public gputest::GpuObjectFixture {
protected:
    void SetUp() override {
        std::string why;
        backend = SharedBackend(&why);
        if (!backend) OVT_GL_CONTEXT_MISSING(why);
        errorsBefore = backend->Thread().Errors();
        GpuDeviceOptions options{backend, false};
        ASSERT_EQ(GpuDevice::Create(&options, &device, &immediate), kGpuOk);
    }
    void TearDown() override {
        if (!device) return;
        ReleaseObjects();
        backend->Drain();
        EXPECT_EQ(device->LiveObjects(), 1) << "only the immediate context is left";
        EXPECT_EQ(backend->Thread().Errors(), errorsBefore) << "the driver raised GL errors";
        device->Release();
    }

    GpuTexture2D* Staging(const GpuTexture2DDesc& like) {
        GpuTexture2DDesc d = like;
        d.usage = kUsageStaging;
        d.bindFlags = 0;
        d.cpuAccess = kCpuRead | kCpuWrite;
        d.miscFlags = 0;
        return Texture(d);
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
};

} // namespace gltest
