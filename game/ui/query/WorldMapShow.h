#pragma once
// What the menus' queries read and write of the world-map display, which lives above
// the UI foundation: a plain record it publishes while it exists (null otherwise).
#include <cstdint>

struct CUIWorldMapShow {
    std::uint8_t openRequested; // 1 while the world map is requested open
    std::uint8_t enableKinds4And7;
    std::uint8_t openingEnabled;
};

// Null unpublishes. The record must outlive its publication.
void SetWorldMapShow(CUIWorldMapShow* display);
CUIWorldMapShow* GetWorldMapShow();
