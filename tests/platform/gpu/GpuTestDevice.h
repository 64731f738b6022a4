/*
 * Gives each test a fresh device on the null backend with recording switched on, and checks at the
 * end that the test leaked nothing. Objects made by the builders go through Keep(), so teardown
 * drops them; anything else a test creates it must keep or release itself.
 */
#pragma once
// A null-backend device for the graphics layer's tests, and short builders for the
// descriptions the tests make again and again.
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuNullBackend.h"
#include "tests/platform/gpu/GpuObjectFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace gputest {

using namespace plat;

class GpuFixture : public GpuObjectFixture {
protected:
    void SetUp() override {
        ASSERT_EQ(GpuDevice::Create(nullptr, &device, &immediate), kGpuOk);
        null = device->NullBackend();
        ASSERT_NE(null, nullptr);
        null->KeepRecords(true);
    }
    void TearDown() override {
        // Kept objects are dropped before the count, so a higher number means the test still holds
        // a reference it took outside Keep().
        ReleaseObjects();
        EXPECT_EQ(device->LiveObjects(), 1) << "only the immediate context is left";
        device->Release();
    }

    GpuTexture2D* Staging(std::uint32_t w, std::uint32_t h, GpuFormat f) {
        GpuTexture2DDesc d = Tex2D(w, h, f, 0);
        // Staging textures are for CPU copies, hence no bind flags and both kinds of CPU access.
        d.usage = kUsageStaging;
        d.cpuAccess = kCpuRead | kCpuWrite;
        return Texture(d);
    }

    GpuShader* Shader(ShaderStage stage) {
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

    GpuNullBackend* null = nullptr;
};

} // namespace gputest
