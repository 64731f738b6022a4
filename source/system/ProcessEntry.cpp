#include "source/system/ProcessEntry.h"

#include "platform/SingleInstance.h"
#include "platform/Window.h"
#include "source/system/DeviceLocale.h"
#include "source/system/GameHooks.h"
#include "source/system/GameWindow.h"
#include "source/system/PlatformServiceMgr.h"
#include "source/system/Settings.h"

namespace {

// The settings pick the best resolution for the primary screen, so they are told
// its size first.
void TellScreenSize() {
    std::int32_t width = 0, height = 0;
    plat::GetScreenSize(&width, &height);
    SetPrimaryScreenMetrics(width > 0 ? static_cast<std::uint32_t>(width) : 0,
                            height > 0 ? static_cast<std::uint32_t>(height) : 0);
}

} // namespace

bool ActivateExistingWindow() { return !plat::RaiseWindowOfClass(kGameWindowClass); }

int RunGameProcess() {
    plat::InstanceLock* lock = nullptr;
    if (plat::AcquireInstanceLock(kGameInstanceLock, &lock) != plat::InstanceLockResult::Acquired) return 0;
    if (!ActivateExistingWindow()) {
        plat::ReleaseInstanceLock(lock);
        return 0;
    }
    StartPlatformService();
    TellScreenSize();
    LoadAllSettings(&GameSettings(), true);
    ApplyLocale();
    const GameHooks& game = CurrentGameHooks();
    if (game.loadBuiltinTextTables) game.loadBuiltinTextTables();
    GameWindowState& window = GameWindow();
    if (!CreateGameWindow(window)) return 0;

    if (game.initApplication && game.initApplication() && game.runFlows) game.runFlows();
    WaitWhileSaveDataJobBusy();

    if (game.termApplication) game.termApplication();
    DestroyGameWindow(window);
    StopPlatformService();
    plat::ReleaseInstanceLock(lock);
    return 0;
}
