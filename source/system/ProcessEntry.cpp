#include "source/system/ProcessEntry.h"

#include "platform/EndSignal.h"
#include "platform/SingleInstance.h"
#include "platform/UserFolders.h"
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
#include <cstring>

namespace {

// The settings pick the best resolution for the primary screen, so they are told
// its size first.
void TellScreenSize() {
    std::int32_t width = 0, height = 0;
    plat::GetScreenSize(&width, &height);
    SetPrimaryScreenMetrics(width > 0 ? static_cast<std::uint32_t>(width) : 0,
                            height > 0 ? static_cast<std::uint32_t>(height) : 0);
}

// Two sessions of one user (a desktop and a shell) may have different runtime folders
// but share the documents folder, where both would write the one log and the saves:
// a lock beside them keeps the second start out whatever its runtime folder.
plat::InstanceLockResult AcquireDocumentsLock(plat::InstanceLock** lock) {
    *lock = nullptr;
    char folder[1024];
    if (!plat::GetDocumentsFolder(folder, sizeof(folder))) return plat::InstanceLockResult::Failed;
    const std::size_t length = std::strlen(folder);
    static const char kGameFolder[] = "/Brenmoor/Orvanthe";
    if (length + sizeof kGameFolder > sizeof folder) return plat::InstanceLockResult::Failed;
    std::memcpy(folder + length, kGameFolder, sizeof kGameFolder);
    if (!plat::FolderExists(folder) && !plat::CreateFolderTree(folder)) return plat::InstanceLockResult::Failed;
    return plat::AcquireFolderLock(folder, kGameDocumentsLock, lock);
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
    plat::InstanceLock* documentsLock = nullptr;
    const plat::InstanceLockResult documents = AcquireDocumentsLock(&documentsLock);
    if (documents == plat::InstanceLockResult::HeldElsewhere) {
        std::fprintf(stderr, "OVT: already running\n");
        plat::ReleaseInstanceLock(lock);
        return 0;
    }
    // The log and the saves share the documents folder: without it nothing the player
    // does could be kept, so the game does not start. A folder the lock cannot be made
    // in is named by the log's own failure.
    OpenLogFile();
    if (!IsLogFileOpen() || documents != plat::InstanceLockResult::Acquired) {
        if (!IsLogFileOpen()) ReportFailureExit("no writable documents folder: %s", LogFileFailure());
        else ReportFailureExit("the instance lock cannot be made in the documents folder");
        plat::ReleaseInstanceLock(documentsLock);
        plat::ReleaseInstanceLock(lock);
        return FailureExitStatus();
    }
    // From here on a signal ends the run as the game's own quit does (SystemTick).
    plat::InstallEndSignalHandlers();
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
    plat::ReleaseInstanceLock(documentsLock);
    plat::ReleaseInstanceLock(lock);
    return FailureExitStatus();
}
