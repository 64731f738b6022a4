#include "source/system/SystemTick.h"

#include "sound/EndOfFrame.h"
#include "source/system/DeviceSetupGraphics.h"
#include "source/system/GameWindow.h"
#include "source/system/PlatformServiceMgr.h"

void SystemTick(fzgl::CSoundDevice* sound, const void* presentArgument) {
    PumpOneMessage();
    GameWindowState& window = GameWindow();
    UpdateCursorClip(window);
    UpdateCursorVisibility(window);
    RunPlatformCallbacks();
    EndOfFrame(sound, presentArgument);
    PresentGameFrame();
}
