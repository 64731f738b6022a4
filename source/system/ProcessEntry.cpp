#include "source/system/ProcessEntry.h"

#include "platform/SingleInstance.h"
#include "platform/Window.h"
#include "source/system/DeviceLocale.h"
#include "source/system/FailureExit.h"
#include "source/system/GameHooks.h"
#include "source/system/FrameFigures.h"
#include "source/system/GameWindow.h"
#include "source/system/InputScriptRun.h"
#include "source/system/LogFile.h"
#include "source/system/PlatformServiceMgr.h"
#include "source/system/Settings.h"

#include <cstdio>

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
    switch (plat::AcquireInstanceLock(kGameInstanceLock, &lock)) {
    case plat::InstanceLockResult::Acquired: break;
    case plat::InstanceLockResult::HeldElsewhere:
        std::fprintf(stderr, "OVT: already running\n");
        return 0;
    case plat::InstanceLockResult::Failed:
        ReportFailureExit("the instance lock cannot be made in the runtime folder");
        return FailureExitStatus();
    }
    if (!ActivateExistingWindow()) {
        std::fprintf(stderr, "OVT: already running\n");
        plat::ReleaseInstanceLock(lock);
        return 0;
    }
    // The log and the saves share the documents folder: without it nothing the player
    // does could be kept, so the game does not start.
    OpenLogFile();
    if (!IsLogFileOpen()) {
        ReportFailureExit("no writable documents folder: %s", LogFileFailure());
        plat::ReleaseInstanceLock(lock);
        return FailureExitStatus();
    }
    StartPlatformService();
    StartInputScriptFromEnvironment();
    TellScreenSize();
    LoadAllSettings(&GameSettings(), true);
    ApplyLocale();
    const GameHooks& game = CurrentGameHooks();
    if (game.loadBuiltinTextTables) game.loadBuiltinTextTables();
    GameWindowState& window = GameWindow();
    if (!CreateGameWindow(window)) ReportFailureExit("the game window cannot be made");

    if (!FailureExitStatus() && game.initApplication) {
        if (!game.initApplication()) ReportFailureExit("start-up failed");
        else if (game.runFlows) game.runFlows();
    }
    LogFrameFigures();
    WaitWhileSaveDataJobBusy();

    if (game.termApplication) game.termApplication();
    DestroyGameWindow(window);
    plat::ShutdownWindowSystem();
    StopPlatformService();
    plat::ReleaseInstanceLock(lock);
    return FailureExitStatus();
}
