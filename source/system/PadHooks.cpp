/*
 * Keeps one copied set of game hooks, all null until installed.
 */
#include "source/system/PadHooks.h"

namespace {
PadGameHooks g_padHooks{};
}

void InstallPadGameHooks(const PadGameHooks& hooks) { g_padHooks = hooks; }
const PadGameHooks& CurrentPadGameHooks() { return g_padHooks; }
