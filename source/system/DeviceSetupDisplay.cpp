/*
 * Brings the window, the graphics device and the resources sized to the screen into one display
 * mode. ToggleFullScreen and ApplyDisplayMode first shape the window by GameWindow().windowed and
 * the Resolution setting, then call ResetDisplay, which fits the setting to the screen, resets the
 * device and runs the rebuild table. Other subsystems take part through hooks kept in file-level
 * pointers, which run only after the device has accepted the new mode.
 */
#include "source/system/DeviceSetupDisplay.h"

#include "engine/graphics/GraphicsDevice.h"
#include "platform/Window.h"
#include "platform/gpu/GpuDisplay.h"
#include "source/system/DepthTexManager.h"
#include "source/system/DeviceSetupGraphics.h"
#include "source/system/GameHooks.h"
#include "source/system/GameWindow.h"
#include "source/system/LogFile.h"
#include "source/system/Settings.h"
#include "source/system/SystemTick.h"
#include "source/system/WorkTexManager.h"
#include "sound/SoundDevice.h"

namespace {

constexpr std::uint32_t kDisplayClearAll = 63;
constexpr int kDisplayResetFailedRow = 17;

std::uint32_t g_displayResets = 0;

// Both sides must fit, and an exact fit counts: a 1920 x 1080 mode fits a 1920 x 1200 screen but
// not one of 1080 x 1920.
bool DisplayHolds(std::uint32_t index, std::uint32_t screenWidth, std::uint32_t screenHeight) {
    return GetResolutionWidthOf(index) <= screenWidth && GetResolutionHeightOf(index) <= screenHeight;
}

// A size that is unknown or negative becomes 0, which holds no resolution of nonzero size;
// FitResolution then ends at index 0.
void DisplayScreenSize(std::uint32_t* width, std::uint32_t* height) {
    std::int32_t w = 0, h = 0;
    plat::GetScreenSize(&w, &h);
    *width = w > 0 ? static_cast<std::uint32_t>(w) : 0u;
    *height = h > 0 ? static_cast<std::uint32_t>(h) : 0u;
}

// Only the size and the window mode change. Depth format, retry value, multisampling and sRGB are
// carried over from the device's present parameters, so the candidate accepted at start-up stays
// in use. The settings are edited in a copy, which reaches the device only through Reset.
bool DisplayResetTo(fzgl::CDX11GraphicsDevice& device, std::uint32_t width, std::uint32_t height, bool windowed) {
    const fzgl::S_PRESENT_PARAMETERS& current = device.PresentParameters();
    const fzgl::S_PRESENT_PARAMETERS present{width, height, 3, 1, current.depthFormat, 1, current.retryValue,
                                             current.multisampleLevel, width, height, current.depthIsTexture & 0xFFu,
                                             current.srgb};
    fzgl::S_CONTEXT_SETTINGS settings = device.ContextSettings();
    settings.windowed = windowed ? 1 : 0;
    return device.Reset(&present, &settings);
}

void DisplayRebuildWorkTextures() {
    if (WorkTexManager* manager = WorkTexManager::Get()) {
        // Asked before Recreate, so that the on-demand slots are made again only if they were
        // ready before the reset.
        const bool onDemand = manager->AreOnDemandSlotsReady();
        manager->Recreate();
        if (onDemand) manager->CreateOnDemandSlots();
    }
}

void DisplayRebuildDepthCopy() {
    if (DepthTexManager* manager = DepthTexManager::Get()) manager->TakeDeviceDepthTarget();
}

void (*g_projection2DHook)() = nullptr;

void DisplayUpdateProjection2D() {
    if (g_projection2DHook) g_projection2DHook();
}

void (*g_viewProjectionHook)() = nullptr;

void DisplayUpdateViewProjection() {
    if (g_viewProjectionHook) g_viewProjectionHook();
}

void (*g_deferredReleaseHook)() = nullptr;
void (*g_deferredRecreateHook)() = nullptr;

void DisplayReleaseDeferredRenderer() {
    if (g_deferredReleaseHook) g_deferredReleaseHook();
}

void DisplayRecreateDeferredRenderer() {
    if (g_deferredRecreateHook) g_deferredRecreateHook();
}

void (*g_effectRefreshHook)() = nullptr;
void (*g_effectRebuildHook)() = nullptr;

void DisplayRefreshEffectTargets() {
    if (g_effectRefreshHook) g_effectRefreshHook();
}

void DisplayRebuildEffectTargets() {
    if (g_effectRebuildHook) g_effectRebuildHook();
}

void (*g_postEffectReleaseHook)() = nullptr;
void (*g_postEffectRebuildHook)() = nullptr;

void DisplayReleasePostEffectTarget() {
    if (g_postEffectReleaseHook) g_postEffectReleaseHook();
}

void DisplayRebuildPostEffects() {
    if (g_postEffectRebuildHook) g_postEffectRebuildHook();
}

void (*g_screenTargetSetHook)() = nullptr;

void DisplayRebuildScreenTargetSet() {
    if (g_screenTargetSetHook) g_screenTargetSetHook();
}

// The screen-size resources of the subsystems that hold them, in their order. Each
// subsystem installs its step while it exists; a step whose subsystem is down does
// nothing. The views' far clip has no step of its own: the view step sets both views'
// far distance from the "Fog" factor as it resizes them, before the renderer that
// reads it is recreated, so the last row is only named.
struct DisplayRebuildStep {
    const char* name;
    void (*run)();
};
// Row order is run order. The releases come first, so old screen-size targets are let go before
// new ones are made; the work textures and the depth source are renewed before the renderer and
// the post effects are rebuilt. Place a new row after the rows whose results it reads.
constexpr DisplayRebuildStep kDisplayRebuildSteps[] = {
    {"ReleaseDeferredRendererTargets", DisplayReleaseDeferredRenderer},
    {"CPostEffectManager::ReleaseSceneTarget", DisplayReleasePostEffectTarget},
    {"RefreshEffectScreenTargets", DisplayRefreshEffectTargets},
    {"WorkTexManager::Recreate", DisplayRebuildWorkTextures},
    {"DepthTexManager", DisplayRebuildDepthCopy},
    {"UpdateViewProjection", DisplayUpdateViewProjection},
    {"RecreateDeferredRenderer", DisplayRecreateDeferredRenderer},
    {"RebuildScreenTargetSet", DisplayRebuildScreenTargetSet},
    {"CPostEffectManager::Rebuild", DisplayRebuildPostEffects},
    {"RebuildEffectScreenTargets", DisplayRebuildEffectTargets},
    {"UpdateProjection2D", DisplayUpdateProjection2D},
    {"SetViewClip", nullptr},
};

void DisplayRebuildDependents() {
    for (const DisplayRebuildStep& step : kDisplayRebuildSteps) {
        if (step.run) step.run();
    }
}

// One black frame over everything, so the new mode shows no stale picture.
void DisplayBlackFrame(fzgl::CDX11GraphicsDevice& device) {
    device.ForgetBindings();
    if (device.BeginScene(kDisplayClearAll, 0xFF000000u, 1.0f, 0)) {
        device.ClearTargets(kDisplayClearAll);
        const std::int32_t scissor[4] = {0, 0, static_cast<std::int32_t>(GetResolutionWidth()),
                                         static_cast<std::int32_t>(GetResolutionHeight())};
        device.SetScissorRect(scissor);
        device.EndScene(1);
    }
    device.Present(nullptr);
}

std::uint32_t DisplayWindowedStyle(const GameWindowState& state) {
    return state.windowedStyle ? state.windowedStyle : kGameWindowedStyle;
}

} // namespace

// Only width and height are compared. At most kMaxDisplayModes modes are looked at, and an empty
// list answers false.
bool IsDisplayModeAvailable(std::uint32_t width, std::uint32_t height) {
    plat::DisplayMode modes[plat::kMaxDisplayModes];
    const int count = plat::GetDisplayModes(modes, plat::kMaxDisplayModes);
    for (int i = 0; i < count; ++i) {
        if (static_cast<std::uint32_t>(modes[i].width) == width && static_cast<std::uint32_t>(modes[i].height) == height)
            return true;
    }
    return false;
}

// The frame is the outer size less the client size, measured under the style the window has at the
// call. Asking for 1280 x 720 with a frame of 16 x 39 gives an outer size of 1296 x 759, which a
// 1920 x 1080 screen places at x = (1920 - 1296) / 2 = 312 and y = (1080 - 759) / 2 = 160. An
// outer size beyond the screen's is placed at 0, so the top left corner stays visible.
void ResizeWindowClient(std::uint32_t width, std::uint32_t height, std::uint32_t moveFlags) {
    GameWindowState& state = GameWindow();
    if (!state.windowed || width == 0 || height == 0 || !plat::IsWindow(state.window)) return;
    plat::Rect outer{}, client{};
    plat::GetWindowRect(state.window, &outer);
    plat::GetClientRect(state.window, &client);
    const std::int32_t outerWidth =
        static_cast<std::int32_t>(width) + (outer.right - outer.left) - (client.right - client.left);
    const std::int32_t outerHeight =
        static_cast<std::int32_t>(height) + (outer.bottom - outer.top) - (client.bottom - client.top);
    std::int32_t screenWidth = 0, screenHeight = 0;
    plat::GetScreenSize(&screenWidth, &screenHeight);
    const std::int32_t x = screenWidth > outerWidth ? (screenWidth - outerWidth) / 2 : 0;
    const std::int32_t y = screenHeight > outerHeight ? (screenHeight - outerHeight) / 2 : 0;
    plat::SetWindowStyle(state.window, DisplayWindowedStyle(state));
    plat::MoveWindow(state.window, x, y, outerWidth, outerHeight, moveFlags);
}

// The window layer has no menus, so there is no menu to take away or give back.
void ApplyWindowStyle() {
    GameWindowState& state = GameWindow();
    if (!state.windowed) {
        state.clientWidth = GetResolutionWidth();
        state.clientHeight = GetResolutionHeight();
        ResizeWindowClient(state.clientWidth, state.clientHeight, 0);
        plat::SetWindowStyle(state.window, kGameFullScreenStyle);
        // Full screen is the desktop-size pop-up the back buffer is stretched over;
        // nothing below the window layer changes the screen's mode.
        std::int32_t screenWidth = 0, screenHeight = 0;
        plat::GetScreenSize(&screenWidth, &screenHeight);
        if (screenWidth > 0 && screenHeight > 0) plat::MoveWindow(state.window, 0, 0, screenWidth, screenHeight, 0);
        state.clientX = state.clientY = 0;
        return;
    }
    std::uint32_t screenWidth = 0, screenHeight = 0;
    DisplayScreenSize(&screenWidth, &screenHeight);
    // The search runs from index 6 down to 1 and ends at the first mode that both fits and is
    // listed. Index 0 is not tried: with no match the setting stays as it is, and
    // FitResolutionSetting deals with it in the next ResetDisplay.
    if (screenWidth < GetResolutionWidth() || screenHeight < GetResolutionHeight()) {
        // Only modes the display lists count; what the screen cannot hold is not listed.
        for (std::uint32_t i = kResolutionCount - 1; i >= 1; --i) {
            if (!DisplayHolds(i, screenWidth, screenHeight)) continue;
            if (!IsDisplayModeAvailable(GetResolutionWidthOf(i), GetResolutionHeightOf(i))) continue;
            GameSettings().Set(SettingId::Resolution, i);
            break;
        }
    }
    // Read after the search, which may just have changed the setting.
    state.clientWidth = GetResolutionWidth();
    state.clientHeight = GetResolutionHeight();
    ResizeWindowClient(state.clientWidth, state.clientHeight, plat::kMoveNoMove);
    plat::SetWindowStyle(state.window, DisplayWindowedStyle(state));
    state.clientX = state.clientY = 0;
}

// Stops at the first resolution that does not fit, even if a later one would: on a screen that
// holds 0, 1, 2 and 4 but not 3, the answer is 2.
std::uint32_t FindHighestResolution(std::uint32_t screenWidth, std::uint32_t screenHeight) {
    std::uint32_t highest = 0;
    for (std::uint32_t i = 0; i < kResolutionCount && DisplayHolds(i, screenWidth, screenHeight); ++i) highest = i;
    return highest;
}

std::uint32_t FitResolution(std::uint32_t index, std::uint32_t screenWidth, std::uint32_t screenHeight) {
    if (DisplayHolds(index, screenWidth, screenHeight)) return index;
    // Searches from the top and so passes over gaps: for index 6 on a screen that holds 0, 1, 2
    // and 4, it answers 4. The test comes before the decrement, so the unsigned counter visits 6
    // to 0 and ends without wrapping.
    for (std::uint32_t i = kResolutionCount; i-- > 0;) {
        if (DisplayHolds(i, screenWidth, screenHeight)) return i;
    }
    return 0;
}

void FitResolutionSetting() {
    std::uint32_t width = 0, height = 0;
    DisplayScreenSize(&width, &height);
    const std::uint32_t index = GetResolutionIndex();
    const std::uint32_t fitted = FitResolution(index, width, height);
    if (fitted != index) GameSettings().Set(SettingId::Resolution, fitted);
}

bool ResetDisplay() {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (!device) return false;
    // Copied out before the attempt, because a reset may replace the parameters and the fallback
    // needs the old values.
    const std::uint32_t previousWidth = device->PresentParameters().width;
    const std::uint32_t previousHeight = device->PresentParameters().height;
    const bool previousWindowed = device->ContextSettings().windowed != 0;
    FitResolutionSetting();
    if (!DisplayResetTo(*device, GetResolutionWidth(), GetResolutionHeight(), GameWindow().windowed)) {
        // Left failed, the device would refuse every later frame: the previous size
        // and mode once more, else the game ends as a failed start-up does.
        if (!DisplayResetTo(*device, previousWidth, previousHeight, previousWindowed)) {
            RequestGameQuit();
            LogPrintf(GetLog(), "Reset Graphics Device Failed\n");
            ShowTextMessageBox(kDisplayResetFailedRow, kSystemTextCaption, 0);
        }
        // False means the requested mode was not taken, also when the fallback worked and the
        // device runs on in its previous mode. Neither the reset count nor the rebuild steps are
        // reached then.
        return false;
    }
    ++g_displayResets;
    // What the device took: the back buffer's size and whether it is presented in a window.
    LogPrintf(GetLog(), "Display : back buffer %u x %u, %s\n", device->PresentParameters().width,
              device->PresentParameters().height, device->ContextSettings().windowed != 0 ? "windowed" : "full screen");
    device->SetDefaultRenderStates();
    SystemTick(fzgl::CSoundDevice::Get(0), nullptr);
    DisplayRebuildDependents();
    return true;
}

std::uint32_t DisplayResetCount() { return g_displayResets; }

bool ToggleFullScreen() {
    GameWindowState& window = GameWindow();
    // Flipped first: ApplyWindowStyle and ResetDisplay both read the flag as the mode to enter.
    window.windowed = !window.windowed;
    const std::uint32_t width = GetResolutionWidth();
    ApplyWindowStyle();
    if (!ResetDisplay()) return false;
    plat::ClipCursor(nullptr);
    DisplayBlackFrame(*fzgl::CDX11GraphicsDevice::GetInstance());
    if (!window.windowed) return true;
    // The first call measured the frame while the window still had its full-screen style. With the
    // windowed style now in place, this one measures the real frame and corrects the outer size.
    ApplyWindowStyle();
    // The window step or the fitting inside ResetDisplay may have lowered the resolution since
    // `width` was read. The device is then reset once more, so that the back buffer matches the
    // window.
    if (GetResolutionWidth() != width) {
        if (!ResetDisplay()) return false;
        plat::ClipCursor(nullptr);
    }
    return true;
}

bool ApplyDisplayMode() {
    ApplyWindowStyle();
    if (!ResetDisplay()) return false;
    DisplayBlackFrame(*fzgl::CDX11GraphicsDevice::GetInstance());
    // Sized again after the reset, which may have lowered the resolution. Without kMoveNoMove in
    // the flags the window is also centred.
    if (GameWindow().windowed) ResizeWindowClient(GetResolutionWidth(), GetResolutionHeight(), plat::kMoveShowWindow);
    return true;
}

// The setters only store the pointer; the hook first runs at the next successful ResetDisplay.
// Whoever installs one must pass null before the things it uses go away, since the table calls any
// pointer that is not null.
void SetProjection2DHook(void (*hook)()) { g_projection2DHook = hook; }
void SetViewProjectionHook(void (*hook)()) { g_viewProjectionHook = hook; }
void SetEffectDisplayHooks(void (*refresh)(), void (*rebuild)()) {
    g_effectRefreshHook = refresh;
    g_effectRebuildHook = rebuild;
}
void SetPostEffectDisplayHooks(void (*release)(), void (*rebuild)()) {
    g_postEffectReleaseHook = release;
    g_postEffectRebuildHook = rebuild;
}
void SetScreenTargetSetDisplayHook(void (*rebuild)()) { g_screenTargetSetHook = rebuild; }
void SetDeferredRendererDisplayHooks(void (*release)(), void (*recreate)()) {
    g_deferredReleaseHook = release;
    g_deferredRecreateHook = recreate;
}
