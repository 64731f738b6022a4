#pragma once
// What the menus' queries read and write of the world-map display, which lives above
// the UI foundation: a plain record it publishes while it exists (null otherwise).
#include <cstdint>

struct SWorldMapQueryState {
    std::uint8_t openRequested;    // 1 while the map overlay is on
    std::uint8_t enableKinds4And7; // the map's battle-list tutorial is allowed
    std::uint8_t openingEnabled;   // the map picture is loaded
};

// Null unpublishes. The record must outlive its publication.
void SetWorldMapShow(SWorldMapQueryState* display);
SWorldMapQueryState* GetWorldMapShow();

// The map picture as an overlay of the battle HUD's screen pass (it queues nothing
// while the overlay is off). The map installs its drawing while it exists; without it
// the call does nothing.
using WorldMapOverlayDraw = void (*)();
void SetWorldMapOverlayDraw(WorldMapOverlayDraw draw);
void DrawWorldMapOverlay();

// The map's set-up and ending as the battle HUD calls them: set up with the HUD's init
// in a scene without combat or in scenario 5 and with the talk screen's init (and again
// with the HUD's reset after such an init), ended with either term. The map installs
// them while it exists; without them the calls do nothing.
struct SWorldMapLifetimeCalls {
    void (*init)();
    void (*term)();
};
void SetWorldMapLifetimeCalls(const SWorldMapLifetimeCalls* calls);
void InitWorldMapShow();
void TermWorldMapShow();

// The monsters the world map lists for a battle, two to a row: a monster id and its
// size class byte (0 small, 1 medium, 2 large) per entry.
struct WorldMapMonsterList {
    static constexpr std::uint32_t kEntries = 96;
    struct Entry {
        std::int32_t monsterId;
        std::uint8_t sizeClass;
    };
    std::int32_t battleId = -1; // valid at most 499
    std::uint32_t count = 0;
    Entry entries[kEntries] = {};
};

// Row r's two monsters: entries 2r and 2r + 1 while below the count; -1 and size 0
// otherwise, and for a negative row or a list whose battle id is above 499.
void GetMonsterPair(const WorldMapMonsterList* list, std::int32_t row, std::int32_t* idA, std::uint32_t* sizeA,
                    std::int32_t* idB, std::uint32_t* sizeB);
