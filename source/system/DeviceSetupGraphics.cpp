/*
 * Builds the game's graphics from the bottom up: two heaps, an OpenGL or recording-only backend,
 * the GPU device with its immediate context, and the engine's graphics device, which is then reset
 * until a candidate setting is accepted. CreateGameGraphicsDevice fills the file-level pointers
 * and ReleaseGameGraphicsDevice clears them in the opposite order. The engine system must exist
 * throughout, because the heaps take their memory from its allocator. Once the device is up,
 * PresentGameFrame shows and counts the frames.
 */
#include "source/system/DeviceSetupGraphics.h"

#include "engine/core/SafeMemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuDisplay.h"
#include "platform/WindowHeadless.h"
#include "source/system/GameHooks.h"
#include "source/system/EngineLock.h"
#include "source/system/GameWindow.h"
#include "source/system/FrameFigures.h"
#include "source/system/FrameLimiter.h"
#include "source/system/InputScriptRun.h"
#include "source/system/LogFile.h"
#include "source/system/SystemHeap.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#if OVT_GPU_GL
#include "platform/Window.h"
#include "platform/gpu/gl/GlBackend.h"
#include "platform/gpu/gl/GlThread.h"
#endif

namespace {

constexpr int kSystemTextResetFailed = 17;
constexpr std::uint32_t kMessageBoxOk = 0;
constexpr std::uint32_t kGameCommandBufferBytes = 0x800000;

// 0x2000000 is 32 MiB, and 0xC800000 below is 200 MiB.
constexpr std::uint64_t kGraphicsHeap1Bytes = 0x2000000;  // the device's own objects
constexpr std::uint64_t kGraphicsHeap2Bytes = 0xC800000;  // handed on for the device's resources
constexpr std::uint32_t kGraphicsHeapTag = 44;

S_ENGINE_HEAP g_graphicsHeap1{};
S_ENGINE_HEAP g_graphicsHeap2{};
plat::GpuDevice* g_gpu = nullptr;
plat::GpuContext* g_immediate = nullptr;
std::uint64_t g_presentedFrames = 0;
// Owned by the device (it deletes its backend on the last release); kept to read presents.
plat::GlBackend* g_glBackend = nullptr;

#if OVT_GPU_GL
// The OpenGL backend for the game window: drawing into its X11 window, or off-screen
// when the window is headless. Null with the reason logged when there is none.
plat::GlBackend* SetupGraphicsGlBackend(plat::Window* window, bool intoWindow) {
    plat::GlWindowTarget target;
    if (intoWindow) {
        char display[256] = {};
        if (!plat::GetX11WindowForDrawing(window, display, sizeof(display), &target.window)) {
            LogPrintf(GetLog(), "Create Graphics Device : OpenGL needs an X11 window; recording only\n");
            return nullptr;
        }
        target.displayName = display;
    }
    std::string why;
    std::unique_ptr<plat::GlBackend> backend = plat::GlBackend::Create(&why, intoWindow ? &target : nullptr);
    if (!backend) {
        LogPrintf(GetLog(), "Create Graphics Device : no OpenGL 4.5 (%s); recording only\n", why.c_str());
        return nullptr;
    }
    LogPrintf(GetLog(), "Create Graphics Device : OpenGL %s\n", backend->Thread().Limits().renderer.c_str());
    // Ownership leaves the unique_ptr here; from then on the GPU device, or the failure path in
    // CreateGameGraphicsDevice, has to delete the backend.
    return backend.release();
}
#endif

// OpenGL whenever a 4.5 context can be made: into the player's window, off-screen
// (surfaceless) when the window is headless. Without one the frames are recorded,
// keeping nothing per frame, and the log says why. OVT_GPU=null records on purpose.
plat::GpuBackend* SetupGraphicsBackend(plat::Window* window) {
    // Cleared first, so that GameGlBackend answers null on the recording-only paths.
    g_glBackend = nullptr;
    const char* choice = std::getenv("OVT_GPU");
    const bool headless = plat::IsHeadlessWindows();
    if (choice && std::strcmp(choice, "null") == 0) {
        LogPrintf(GetLog(), "Create Graphics Device : OVT_GPU=null; recording only\n");
        return nullptr;
    }
#if OVT_GPU_GL
    g_glBackend = SetupGraphicsGlBackend(window, !headless);
    if (g_glBackend && headless) g_glBackend->PaceOffscreenPresents(!IsFramePacingOff());
    return g_glBackend;
#else
    (void)window;
    (void)headless;
    LogPrintf(GetLog(), "Create Graphics Device : built without OpenGL; recording only\n");
    return nullptr;
#endif
}

void SetupGraphicsFullScreen(bool fullScreen) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (!device || !device->SwapChain()) return;
    // The output is named only when entering full screen; leaving it passes null, as DXGI also
    // requires.
    device->SwapChain()->SetFullscreenState(fullScreen, fullScreen ? device->ContextSettings().output : nullptr);
}

} // namespace

// Each step is tried only when the one before it succeeded, so a null `memory` stands for a
// failure anywhere in the chain. If the lock cannot be made, for example, the block exists but
// lock and memory are null, and ReleaseEngineHeap frees just the block. The record is overwritten
// at the start without freeing anything: pass an empty or released one.
bool CreateEngineHeap(S_ENGINE_HEAP& heap, std::uint64_t size) {
    heap = S_ENGINE_HEAP{};
    fzgl::CDX11System* system = fzgl::GetSystem();
    if (!system || !system->m_allocator) return false;
    heap.size = size;
    heap.block = system->m_allocator->AllocAligned(size, 16, fzgl::S_ALLOC_INFO{kGraphicsHeapTag, 0, 0});
    heap.lock = heap.block ? system->CreateCriticalSection() : nullptr;
    static_assert(sizeof(fzgl::CExclusiveSafeMemoryAllocator) <= SystemHeap::kSubHeapAllocatorSize);
    void* memory = heap.lock ? SystemHeap::Alloc(16, SystemHeap::kSubHeapAllocatorSize, true) : nullptr;
    if (!memory) {
        ReleaseEngineHeap(heap);
        return false;
    }
    // Built in place in system heap memory, so ReleaseEngineHeap must call the destructor by hand
    // and return the memory with SystemHeap::Free, not delete.
    heap.allocator = new (memory) fzgl::CExclusiveSafeMemoryAllocator(heap.lock);
    heap.allocator->Initialize(heap.block, size, 4, 4, 16);
    return true;
}

// Takes a heap apart whether complete or half made. The allocator goes before the lock it was
// built with, and the block it manages goes last. Call it while the engine system exists, as the
// block can only go back to that system's allocator. The cleared record makes a second call do
// nothing.
void ReleaseEngineHeap(S_ENGINE_HEAP& heap) {
    if (heap.allocator) {
        heap.allocator->Terminate();
        heap.allocator->~CExclusiveSafeMemoryAllocator();
        SystemHeap::Free(heap.allocator, true);
        heap.allocator = nullptr;
    }
    if (heap.lock) ReleaseEngineLock(heap.lock);
    fzgl::CDX11System* system = fzgl::GetSystem();
    if (heap.block && system && system->m_allocator) system->m_allocator->Free(heap.block);
    heap = S_ENGINE_HEAP{};
}

// Any index other than 1 means the second heap. Null when that heap was not made.
fzgl::IMemoryAllocator* GraphicsHeapAllocator(int index) {
    const S_ENGINE_HEAP& heap = index == 1 ? g_graphicsHeap1 : g_graphicsHeap2;
    return heap.allocator;
}

// Start-up asks for a fixed 1920 x 1080, and only the retry value varies. The player's resolution
// comes later through ResetDisplay, which reads the other parameters back from the device.
fzgl::S_PRESENT_PARAMETERS GamePresentParameters(std::uint32_t candidate) {
    return {1920, 1080, 3, 1, 5, 1, candidate, 0, 1920, 1080, 1, 1};
}

// The first candidate the device accepts wins. The quit request and the message come only after
// all have been refused.
bool ResetGraphicsDeviceWithCandidates(fzgl::CDX11GraphicsDevice& device, const fzgl::S_CONTEXT_SETTINGS& settings) {
    for (std::uint32_t candidate : kResetCandidates) {
        const fzgl::S_PRESENT_PARAMETERS present = GamePresentParameters(candidate);
        if (device.Reset(&present, &settings)) return true;
    }
    RequestGameQuit();
    LogPrintf(GetLog(), "Reset Graphics Device Failed\n");
    ShowTextMessageBox(kSystemTextResetFailed, kSystemTextCaption, kMessageBoxOk);
    return false;
}

bool CreateGameGraphicsDevice() {
    fzgl::CDX11System* system = fzgl::GetSystem();
    LogPrintf(GetLog(), "Create Graphics Device\n");
    // Start-ups without a game window (tools, tests of the start-up lists) go on
    // without a device: every scene is then skipped.
    if (!GameWindow().window) {
        LogPrintf(GetLog(), "Create Graphics Device Skipped: no window\n");
        return true;
    }
    if (!system) {
        LogPrintf(GetLog(), "Create Graphics Device Failed\n");
        return false;
    }
    // The device's objects come from the first heap; the second is there for its
    // resources. A heap that cannot be made leaves the device on the system allocator.
    if (!g_graphicsHeap1.allocator && !CreateEngineHeap(g_graphicsHeap1, kGraphicsHeap1Bytes)) {
        LogPrintf(GetLog(), "Graphics heap 1 not made: the system allocator serves the device\n");
    }
    if (!g_graphicsHeap2.allocator && !CreateEngineHeap(g_graphicsHeap2, kGraphicsHeap2Bytes)) {
        LogPrintf(GetLog(), "Graphics heap 2 not made\n");
    }
    plat::GpuBackend* backend = SetupGraphicsBackend(GameWindow().window);
    const plat::GpuDeviceOptions options{backend, true};
    if (plat::GpuFailed(plat::GpuDevice::Create(backend ? &options : nullptr, &g_gpu, &g_immediate))) {
        // With no GPU device to own it, the backend is still this function's to delete; otherwise
        // the device deletes it.
        if (!g_gpu) delete backend;
        g_glBackend = nullptr;
        LogPrintf(GetLog(), "Create Graphics Device Failed\n");
        return false;
    }
    fzgl::IMemoryAllocator* allocator = g_graphicsHeap1.allocator;
    if (!allocator) allocator = system->m_allocator;
    fzgl::S_GRAPHICS_DEVICE_DESC setup{g_gpu, g_immediate, allocator, 4, fzgl::kDefaultContextInitParam,
                                        fzgl::kDefaultContextDeviceParam};
    setup.deviceParam.commandBufferBytes = kGameCommandBufferBytes;
    setup.resourceAllocator = g_graphicsHeap2.allocator;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::Create(setup);
    if (!device) {
        LogPrintf(GetLog(), "Create Graphics Device Failed\n");
        // Also usable on a half-built set: it checks the device pointers for null and frees both
        // heaps.
        ReleaseGameGraphicsDevice();
        return false;
    }
    LogPrintf(GetLog(), "Reset Graphics Device\n");
    fzgl::S_CONTEXT_SETTINGS settings = fzgl::kDefaultContextSettings;
    settings.window = GameWindow().window;
    settings.deviceParam = setup.deviceParam;
    settings.flag = 1;
    if (!ResetGraphicsDeviceWithCandidates(*device, settings)) return false;
    // Installed only after a successful reset, when there is a swap chain to switch, and taken
    // back first in ReleaseGameGraphicsDevice.
    GameWindow().setSwapChainFullScreen = SetupGraphicsFullScreen;
    g_presentedFrames = 0;
    return true;
}

void ReleaseGameGraphicsDevice() {
    GameWindow().setSwapChainFullScreen = nullptr;
    if (g_gpu) LogPrintf(GetLog(), "Graphics Device : %llu frames presented\n", static_cast<unsigned long long>(g_presentedFrames));
    // The engine device is shut down before the context and GPU device it was created with are
    // released.
    if (fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance()) device->Shutdown();
    if (g_immediate) g_immediate->Release();
    g_immediate = nullptr;
    if (g_gpu) g_gpu->Release();
    g_gpu = nullptr;
    g_glBackend = nullptr;
    // After the device, which may still free into them; the second heap goes first.
    ReleaseEngineHeap(g_graphicsHeap2);
    ReleaseEngineHeap(g_graphicsHeap1);
}

plat::GlBackend* GameGlBackend() { return g_glBackend; }

// After a failed reset nothing is presented or counted. The count rises before the memory sample,
// so the first frame is sampled as 1, and the input script's two calls enclose the whole step.
void PresentGameFrame() {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (!device || device->LastResetFailed()) return;
    BeforeInputScriptPresent();
    device->Present(nullptr);
    ++g_presentedFrames;
    NoteFrameFigurePresent();
    SampleFrameFigureMemory(g_presentedFrames);
    AfterInputScriptPresent();
}

std::uint64_t PresentedGameFrames() { return g_presentedFrames; }
