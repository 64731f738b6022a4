#include "game/ui/query/WorldMapShow.h"

namespace {
CUIWorldMapShow* g_worldMapShow = nullptr;
}

void SetWorldMapShow(CUIWorldMapShow* display) { g_worldMapShow = display; }

CUIWorldMapShow* GetWorldMapShow() { return g_worldMapShow; }
