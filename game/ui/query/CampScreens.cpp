/*
 * Holds the camp's published record, call table and preset index; both pointers start null and are
 * not owned.
 */
#include "game/ui/query/CampScreens.h"

namespace {
CampMainRecord* g_campMain = nullptr;
const SCampScreenCalls* g_campScreenCalls = nullptr;
std::int32_t g_campPresetIndex = 0;
} // namespace

void SetCampScreenCalls(const SCampScreenCalls* calls) { g_campScreenCalls = calls; }

void CallCampScreen(void (*SCampScreenCalls::*slot)()) {
    // The table and the chosen slot are both tested, so a partly filled table works.
    if (g_campScreenCalls != nullptr && g_campScreenCalls->*slot != nullptr) (g_campScreenCalls->*slot)();
}

void SetCampMain(CampMainRecord* camp) { g_campMain = camp; }

CampMainRecord* GetCampMain() { return g_campMain; }

void SetCampPresetIndex(std::int32_t index) { g_campPresetIndex = index; }

std::int32_t GetCampPresetIndex() { return g_campPresetIndex; }
