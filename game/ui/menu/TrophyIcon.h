#pragma once
// One trophy's medal on the commendation board: the trophy's own picture once it is
// handed out, the blank medal pulsing while it waits to be claimed, the blank medal
// grey before. A presentation mode lets the owner scale and fade both sprites itself.
#include "game/ui/prim/Prim.h"

#include <cstdint>

class CTrophyIcon {
public:
    static constexpr std::int32_t kNone = -1;
    static constexpr std::int32_t kTrophies = 50;
    static constexpr std::uint32_t kPulseFrames = 90;

    void Reset();
    void SetPosition(float x, float y) {
        position[0] = x;
        position[1] = y;
    }
    // x, y and the scales 1, 1.
    void GetLayout(float out[4]) const;
    void StartPresentation();
    void SetPresentation(float newScale, std::uint8_t iconAlpha, std::uint8_t baseAlpha);
    // Queues base then icon centred on origin + position; an index outside 0..49
    // queues nothing.
    void Draw(const float origin[2]);
    void DrawPresentation(const float origin[2]);
    // The icon set additive with the pulse's alpha; the timer advances.
    void Pulse(float low, float high);

    CPrimSprt icon;
    CPrimSprt base;
    float position[2] = {0.0f, 0.0f};
    std::int32_t trophy = kNone;
    std::uint8_t large = 0;
    std::uint32_t pulseTimer = 0;
    std::uint8_t presentation = 0;
    float scale = 1.0f;
    std::uint8_t presentIconAlpha = 0;
    std::uint8_t presentBaseAlpha = 255;
};

// The play record's two trophy sets: won (handed out on the board) and earned.
bool IsTrophyWon(std::int32_t trophy);
bool IsTrophyEarned(std::int32_t trophy);
