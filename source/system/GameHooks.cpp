#include "source/system/GameHooks.h"

#include "platform/Thread.h"
#include "source/system/SaveDataIo.h"

namespace {
GameHooks g_hooks{};
}

void InstallGameHooks(const GameHooks& hooks) { g_hooks = hooks; }

const GameHooks& CurrentGameHooks() { return g_hooks; }

bool IsGameQuitRequested() { return g_hooks.isQuitRequested && g_hooks.isQuitRequested(); }

void RequestGameQuit() {
    if (g_hooks.requestQuit) g_hooks.requestQuit();
}

const char* GetGameSystemText(int row) {
    const char* text = g_hooks.systemText ? g_hooks.systemText(row) : nullptr;
    return text ? text : "";
}

void WaitWhileSaveDataJobBusy() {
    // The save is written on its worker: sleep until that worker goes idle, then ask
    // the job again (it takes the answer then). A job still busy after its worker went
    // idle is waiting on something else; it is asked again a millisecond later.
    while (g_hooks.isSaveDataJobBusy && g_hooks.isSaveDataJobBusy()) {
        WaitSaveDataWorkerIdle();
        if (g_hooks.isSaveDataJobBusy && g_hooks.isSaveDataJobBusy()) plat::SleepMs(1);
    }
}
