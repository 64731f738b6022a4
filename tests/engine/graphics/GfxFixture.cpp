/*
 * Builds and takes down a graphics device over the null backend, and records what its dispatcher
 * replays. SetUpWith resets the shared capture, then creates the memory block, the system, the GPU
 * device, the surfaces and finally the graphics device, each step using the earlier ones; TearDown
 * goes back in the reverse direction. The replay handlers copy commands into the capture on the
 * dispatcher's side, while tests read it under the same mutex.
 */
#include "tests/engine/graphics/GfxFixture.h"
#include "tests/engine/graphics/TestSurface.h"

#include "engine/core/MemoryAllocator.h"
#include "platform/Thread.h"

#include <algorithm>

namespace gfxtest {

namespace {

constexpr std::uint64_t kGfxTestBlock = 64ull << 20;
const fzgl::S_SYSTEM_CREATE_PARAM kGfxNoFileSystem = {};

const std::uint32_t* CaptureHandler(fzgl::CDX11GraphicsContext*, const std::uint32_t* command, std::uint32_t,
                                    std::uint32_t op) {
    ReplayCapture& capture = Capture();
    // The count goes up before the wait, so a test that sees heldEntered change knows the
    // dispatcher is stopped inside this command. The mutex is not yet taken, so the capture stays
    // readable meanwhile.
    if (op == capture.heldOp) {
        capture.heldEntered.fetch_add(1);
        while (!capture.holdOpen.load()) plat::SleepMs(1);
    }
    // A handler is not told where the segment ends, so the length is read with no bound.
    const std::uint32_t length = fzgl::GfxCommandLength(command, ~0ull);
    if (length == 0) return nullptr;
    {
        std::lock_guard<std::mutex> lock(capture.mutex);
        capture.commands.push_back({op, std::vector<std::uint32_t>(command, command + length)});
    }
    // Fences still go through the default handler, since a fence that is only captured would never
    // be seen as done by the waiting side.
    if (op == fzgl::kGfxFence) {
        return fzgl::DefaultGfxHandlerTable()[fzgl::kGfxFence](nullptr, command, command[0], op);
    }
    // The returned pointer is the next command to replay.
    return command + length;
}

struct CaptureTable {
    fzgl::GfxCommandHandler handlers[fzgl::kGfxOpCount];
    CaptureTable() { std::fill(std::begin(handlers), std::end(handlers), CaptureHandler); }
};

} // namespace

ReplayCapture& Capture() {
    static ReplayCapture capture;
    return capture;
}

const fzgl::GfxCommandHandler* CapturingTable() {
    static const CaptureTable table;
    return table.handlers;
}

fzgl::S_GRAPHICS_DEVICE_DESC GfxFixture::Setup(const GfxParams& params) const {
    fzgl::S_GRAPHICS_DEVICE_DESC setup{gpu, immediate, system->m_allocator, params.frameSlots,
                                        fzgl::kDefaultContextInitParam, fzgl::kDefaultContextDeviceParam};
    setup.deviceParam.commandBufferBytes = params.bufferBytes;
    setup.deviceParam.ringCapacity = params.ringCapacity;
    setup.deviceParam.displayListsPerFrame = params.displayLists;
    setup.deviceParam.submissionEntriesPerFrame = params.submissionEntries;
    setup.deviceParam.timestampQueriesPerFrame = 4;
    setup.deviceParam.deferredMarkers = params.deferredMarkers;
    return setup;
}

void GfxFixture::SetUpWith(const GfxParams& params) {
    {
        ReplayCapture& capture = Capture();
        std::lock_guard<std::mutex> lock(capture.mutex);
        capture.commands.clear();
        capture.holdOpen = true;
        capture.heldEntered = 0;
        // Matches no opcode, so nothing is held until a test chooses an opcode after setup.
        capture.heldOp = 0xFFFFFFFFu;
    }
    block = plat::AllocateProcessBlock(kGfxTestBlock);
    ASSERT_NE(block, nullptr);
    system = fzgl::CreateSystemInBlock(block, kGfxTestBlock, &kGfxNoFileSystem);
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(plat::GpuDevice::Create(nullptr, &gpu, &immediate), plat::kGpuOk);
    null = gpu->NullBackend();
    null->KeepRecords(true);
    MakeSurface(backBuffer, false);
    MakeSurface(backDepth, true);
    gfx = fzgl::CDX11GraphicsDevice::Create(Setup(params));
    ASSERT_NE(gfx, nullptr);
    gfx->SetBackBufferSurfaces(&backBuffer, &backDepth);
    gfx->SetReplayHandlers(CapturingTable());
}

void GfxFixture::TearDown() {
    // A handler still waiting at the latch would keep the dispatcher from finishing, and Shutdown
    // would not return.
    Capture().holdOpen = true;
    if (gfx) gfx->Shutdown();
    gfx = nullptr;
    // The surfaces are members and would outlive the GPU device. They are ended here, before the
    // live-object check, and built anew so that their later destructor calls or another SetUpWith
    // find valid objects.
    backBuffer.~CDX11Surface();
    new (&backBuffer) fzgl::CDX11Surface;
    backDepth.~CDX11Surface();
    new (&backDepth) fzgl::CDX11Surface;
    if (immediate) immediate->Release();
    if (gpu) {
        EXPECT_EQ(gpu->LiveObjects(), 1) << "only the immediate context is left";
        gpu->Release();
    }
    if (system) {
        EXPECT_EQ(fzgl::ReleaseRefLocked(system), 0u);
    }
    if (block) plat::FreeProcessBlock(block, kGfxTestBlock);
}

void GfxFixture::MakeSurface(fzgl::CDX11Surface& surface, bool depth, std::uint32_t size) {
    MakeTestSurface(gpu, surface, size, size, depth, plat::kBindShaderResource);
}

std::vector<DecodedCommand> GfxFixture::Replayed() {
    while (!gfx->IsDispatcherIdle()) plat::SleepMs(1);
    // Take copies the commands and leaves the capture as it is, so later calls return the earlier
    // commands too.
    return Capture().Take();
}

std::vector<plat::GpuCall> GfxFixture::ImmediateTrace() const { return null->TraceOf(immediate->Id()); }

} // namespace gfxtest
