#include "source/system/DeviceSetupGraphics.h"

#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuDisplay.h"
#include "source/system/GameHooks.h"
#include "source/system/GameWindow.h"
#include "source/system/LogFile.h"

namespace {

constexpr int kSystemTextResetFailed = 17;
constexpr std::uint32_t kMessageBoxOk = 0;
constexpr std::uint32_t kGameCommandBufferBytes = 0x800000;

plat::GpuDevice* g_gpu = nullptr;
plat::GpuContext* g_immediate = nullptr;
std::uint64_t g_presentedFrames = 0;

void SetupGraphicsFullScreen(bool fullScreen) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (!device || !device->SwapChain()) return;
    device->SwapChain()->SetFullscreenState(fullScreen, fullScreen ? device->ContextSettings().output : nullptr);
}

} // namespace

fzgl::S_PRESENT_PARAMETERS GamePresentParameters(std::uint32_t candidate) {
    return {1920, 1080, 3, 1, 5, 1, candidate, 0, 1920, 1080, 1, 1};
}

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
    if (!system || plat::GpuFailed(plat::GpuDevice::Create(nullptr, &g_gpu, &g_immediate))) {
        LogPrintf(GetLog(), "Create Graphics Device Failed\n");
        return false;
    }
    fzgl::S_GRAPHICS_DEVICE_SETUP setup{g_gpu, g_immediate, system->m_allocator, 4, fzgl::kDefaultContextInitParam,
                                        fzgl::kDefaultContextDeviceParam};
    setup.deviceParam.commandBufferBytes = kGameCommandBufferBytes;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::Create(setup);
    if (!device) {
        LogPrintf(GetLog(), "Create Graphics Device Failed\n");
        ReleaseGameGraphicsDevice();
        return false;
    }
    LogPrintf(GetLog(), "Reset Graphics Device\n");
    fzgl::S_CONTEXT_SETTINGS settings = fzgl::kDefaultContextSettings;
    settings.window = GameWindow().window;
    settings.deviceParam = setup.deviceParam;
    settings.flag = 1;
    if (!ResetGraphicsDeviceWithCandidates(*device, settings)) return false;
    GameWindow().setSwapChainFullScreen = SetupGraphicsFullScreen;
    g_presentedFrames = 0;
    return true;
}

void ReleaseGameGraphicsDevice() {
    GameWindow().setSwapChainFullScreen = nullptr;
    if (g_gpu) LogPrintf(GetLog(), "Graphics Device : %llu frames presented\n", static_cast<unsigned long long>(g_presentedFrames));
    if (fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance()) device->Shutdown();
    if (g_immediate) g_immediate->Release();
    g_immediate = nullptr;
    if (g_gpu) g_gpu->Release();
    g_gpu = nullptr;
}

void PresentGameFrame() {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (!device || device->LastResetFailed()) return;
    device->Present(nullptr);
    ++g_presentedFrames;
}

std::uint64_t PresentedGameFrames() { return g_presentedFrames; }
