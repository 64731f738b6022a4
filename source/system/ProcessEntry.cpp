#include "source/system/ProcessEntry.h"

#include "platform/SingleInstance.h"
#include "source/system/GameHooks.h"
#include "source/system/GameWindow.h"
#include "source/system/PlatformServiceMgr.h"

bool ActivateExistingWindow() { return !plat::RaiseWindowOfClass(kGameWindowClass); }

int RunGameProcess() {
    plat::InstanceLock* lock = nullptr;
    if (plat::AcquireInstanceLock(kGameInstanceLock, &lock) != plat::InstanceLockResult::Acquired) return 0;
    if (!ActivateExistingWindow()) {
        plat::ReleaseInstanceLock(lock);
        return 0;
    }
    StartPlatformService();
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
