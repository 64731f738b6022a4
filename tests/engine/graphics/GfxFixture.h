#pragma once
// A graphics device over the null backend with a 16 x 16 back buffer and depth
// surface, a capturing replay table and helpers that read what was recorded.
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "platform/Memory.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuNullBackend.h"
#include "tests/engine/graphics/GfxDecoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace gfxtest {

// What the dispatcher replayed, in order. One capture at a time (tests run serially
// within the program).
struct ReplayCapture {
    std::mutex mutex;
    std::vector<DecodedCommand> commands;
    std::atomic<bool> holdOpen{true}; // the latch: handlers of held ops wait while false
    std::atomic<int> heldEntered{0};
    std::uint32_t heldOp = 0xFFFFFFFFu;

    std::vector<DecodedCommand> Take() {
        std::lock_guard<std::mutex> lock(mutex);
        return commands;
    }
    std::size_t CountOf(std::uint32_t op) {
        std::lock_guard<std::mutex> lock(mutex);
        std::size_t n = 0;
        for (const DecodedCommand& c : commands) n += c.op == op ? 1 : 0;
        return n;
    }
};

ReplayCapture& Capture();
const fzgl::GfxCommandHandler* CapturingTable();

struct GfxParams {
    std::uint32_t bufferBytes = 0x10000;
    std::uint32_t ringCapacity = 16;
    std::uint32_t displayLists = 8;
    std::uint32_t submissionEntries = 64;
    std::uint32_t frameSlots = 4;
    std::uint8_t deferredMarkers = 0;
};

class GfxFixture : public ::testing::Test {
protected:
    void SetUp() override { SetUpWith(GfxParams{}); }
    void SetUpWith(const GfxParams& params);
    void TearDown() override;

    fzgl::S_GRAPHICS_DEVICE_DESC Setup(const GfxParams& params) const;
    // A render-target surface of its own 16 x 16 texture (or depth when asked).
    void MakeSurface(fzgl::CDX11Surface& surface, bool depth, std::uint32_t size = 16);

    // Words recorded since `from` (a write position), decoded.
    std::vector<DecodedCommand> RecordedSince(const std::uint32_t* from) const {
        return DecodeWords(from, gfx->m_write);
    }
    // Replayed commands, after waiting for the dispatcher.
    std::vector<DecodedCommand> Replayed();
    std::vector<plat::GpuCall> ImmediateTrace() const;

    void* block = nullptr;
    fzgl::CDX11System* system = nullptr;
    plat::GpuDevice* gpu = nullptr;
    plat::GpuContext* immediate = nullptr;
    plat::GpuNullBackend* null = nullptr;
    fzgl::CDX11Surface backBuffer;
    fzgl::CDX11Surface backDepth;
    fzgl::CDX11GraphicsDevice* gfx = nullptr;
};

} // namespace gfxtest
