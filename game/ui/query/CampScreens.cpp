#include "game/ui/query/CampScreens.h"

namespace {
CUICampMain* g_campMain = nullptr;
}

void SetCampMain(CUICampMain* camp) { g_campMain = camp; }

CUICampMain* GetCampMain() { return g_campMain; }
