/*
 * Keeps pointers to the world map's record, overlay drawing and lifetime calls, so that menu and
 * HUD code can reach the map through them. The forwarding calls test their pointers first and do
 * nothing while none is installed. GetMonsterPair stands apart and works on the list it is given.
 */
#include "game/ui/query/WorldMapShow.h"

namespace {
SWorldMapQueryState* g_worldMapShow = nullptr;
WorldMapOverlayDraw g_worldMapOverlayDraw = nullptr;
const SWorldMapLifetimeCalls* g_worldMapLifetime = nullptr;
} // namespace

void SetWorldMapLifetimeCalls(const SWorldMapLifetimeCalls* calls) { g_worldMapLifetime = calls; }
void InitWorldMapShow() {
    if (g_worldMapLifetime != nullptr && g_worldMapLifetime->init != nullptr) g_worldMapLifetime->init();
}
void TermWorldMapShow() {
    if (g_worldMapLifetime != nullptr && g_worldMapLifetime->term != nullptr) g_worldMapLifetime->term();
}

void SetWorldMapShow(SWorldMapQueryState* display) { g_worldMapShow = display; }

SWorldMapQueryState* GetWorldMapShow() { return g_worldMapShow; }

void SetWorldMapOverlayDraw(WorldMapOverlayDraw draw) { g_worldMapOverlayDraw = draw; }
void DrawWorldMapOverlay() {
    if (g_worldMapOverlayDraw != nullptr) g_worldMapOverlayDraw();
}

void GetMonsterPair(const WorldMapMonsterList* list, std::int32_t row, std::int32_t* idA, std::uint32_t* sizeA,
                    std::int32_t* idB, std::uint32_t* sizeB) {
    *idA = *idB = -1;
    *sizeA = *sizeB = 0;
    // The battle id compares unsigned: a list of battle -1 is no list.
    if (list == nullptr || row < 0 || static_cast<std::uint32_t>(list->battleId) > 499) return;
    // Limits a count above 96 to the array's size, so the reads below stay inside entries.
    const std::uint32_t count = list->count < WorldMapMonsterList::kEntries ? list->count : WorldMapMonsterList::kEntries;
    // Row 3 reads entries 6 and 7; with a count of 7 the first is filled and the second keeps -1
    // and 0.
    const std::uint32_t a = 2u * static_cast<std::uint32_t>(row), b = a + 1;
    if (a < count) {
        *idA = list->entries[a].monsterId;
        *sizeA = list->entries[a].sizeClass;
    }
    if (b < count) {
        *idB = list->entries[b].monsterId;
        *sizeB = list->entries[b].sizeClass;
    }
}
