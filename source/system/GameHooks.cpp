#include "source/system/GameHooks.h"

#include "platform/Thread.h"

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
    // A wait of 50 microseconds is below the timer's grain: it only gives up the
    // time slice before asking again.
    while (g_hooks.isSaveDataJobBusy && g_hooks.isSaveDataJobBusy()) plat::YieldThread();
}
