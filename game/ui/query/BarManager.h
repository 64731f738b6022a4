#pragma once
// What the screen commands read of the camp bar's manager, which lives with the battle
// scene above the UI foundation: a plain record it publishes while it exists (null
// otherwise).
#include <cstdint>

struct CBarManager {
    static constexpr std::uint32_t kTalkScene = 4;
    std::uint32_t state; // kTalkScene while the bar's talk scene runs
};

// Null unpublishes. The record must outlive its publication.
void SetBarManager(CBarManager* bar);
CBarManager* GetBarManager();
