#include "game/ui/query/CampScreens.h"

namespace {
CampMainRecord* g_campMain = nullptr;
}

void SetCampMain(CampMainRecord* camp) { g_campMain = camp; }

CampMainRecord* GetCampMain() { return g_campMain; }
