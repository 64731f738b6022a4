/*
 * Keeps the HUD's published pointer without owning it; initially null.
 */
#include "game/ui/query/Battle2D.h"

namespace {
CBattle2D* g_battle2D = nullptr;
}

void SetBattle2D(CBattle2D* hud) { g_battle2D = hud; }

CBattle2D* GetBattle2D() { return g_battle2D; }
