#include "source/system/SystemTick.h"

#include "platform/EndSignal.h"
#include "sound/EndOfFrame.h"
#include "source/system/DeviceSetupGraphics.h"
#include "source/system/GameHooks.h"
#include "source/system/GameWindow.h"
#include "source/system/LogFile.h"
#include "source/system/PlatformServiceMgr.h"

void SystemTick(fzgl::CSoundDevice* sound, const void* presentArgument) {
    // A logout or a kill asks for the end without the window's quit question: the
    // player may not be there to answer it.
    if (const int signalNumber = plat::TakeEndSignal()) {
        LogPrintf(GetLog(), "Signal %d : the run ends\n", signalNumber);
        RequestGameQuit();
    }
    PumpOneMessage();
    GameWindowState& window = GameWindow();
    UpdateCursorClip(window);
    UpdateCursorVisibility(window);
    RunPlatformCallbacks();
    EndOfFrame(sound, presentArgument);
    PresentGameFrame();
}
