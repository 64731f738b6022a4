#include "game/app/town/TownServices.h"

namespace {
const STownServices* g_townServices = nullptr;
} // namespace

void SetTownServices(const STownServices* services) { g_townServices = services; }
const STownServices* GetTownServices() { return g_townServices; }
