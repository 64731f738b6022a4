#pragma once
// Two marks the HUD puts over places in the world: the interaction prompt (a button
// icon and a pointer over where the player can act), which lasts 10 frames after its
// owner last asked for it, and the destination beacon an event script places, which
// pulses until it is cleared.
#include "game/ui/prim/Prim.h"

#include <cstdint>

class CTargetPointer {
public:
    static constexpr std::int32_t kPromptFrames = 10;
    static constexpr std::uint32_t kBeaconPeriod = 50;

    CTargetPointer() { Reset(); }
    void Reset();
    void ShowPromptAt(const float position[3]);
    // The beacon 200 above the ground at (x, z).
    void SetBeacon(float x, float z);
    void ClearBeacon();
    void Update();
    void DrawBeacon();
    void DrawPrompt();

    std::int32_t promptTimer = 0;
    std::uint32_t promptCounter = 0;
    CPrimSprt prompt[2]; // button icon, pointer
    CPrimSprt beacon[2]; // marker, its pulsing glow
    float promptPosition[4];
    float beaconPosition[4];
    std::uint32_t beaconPhase = 0;
};
