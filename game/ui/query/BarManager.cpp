/*
 * Keeps the published pointer without owning it; null until set.
 */
#include "game/ui/query/BarManager.h"

namespace {
CBarManager* g_barManager = nullptr;
}

void SetBarManager(CBarManager* bar) { g_barManager = bar; }

CBarManager* GetBarManager() { return g_barManager; }
