/*
 * Lends the pad manager a function that looks up the options bytes anew on each call, so a change
 * of current game needs no reinstall.
 */
#include "game/app/AppPadHooks.h"

#include "game/data/GameOptions.h"
#include "game/data/GameSaveData.h"
#include "source/system/PadHooks.h"

namespace {

CGameOptions g_appPadDefaults{};

} // namespace

const std::uint8_t* GetAppPadOptions() {
    if (const CGameSaveData* game = GetCurrentGameData()) return game->options.bytes;
    return g_appPadDefaults.bytes;
}

void InstallAppPadHooks() {
    // Filled before the hook goes in, since the fallback may be read from then on.
    g_appPadDefaults.SetDefaults();
    // Starts from the current hooks so the other entries survive.
    PadGameHooks hooks = CurrentPadGameHooks();
    hooks.optionSettings = &GetAppPadOptions;
    InstallPadGameHooks(hooks);
}

void RemoveAppPadHooks() {
    PadGameHooks hooks = CurrentPadGameHooks();
    if (hooks.optionSettings != &GetAppPadOptions) return;
    hooks.optionSettings = nullptr;
    InstallPadGameHooks(hooks);
}
