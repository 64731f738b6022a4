#pragma once
// Marks on the battle field: the lock-on marker over player 0's target, the pulsing
// highlight over the controlled unit, up to 32 target marks of a lock-on action that
// pop in one after another with a stamp sound, and a marker over each party member the
// player can switch to. Marks and markers must be renewed within 8 frames to stay.
#include "game/ui/prim/Prim.h"

#include <cstdint>

class CFieldMarkLayer {
public:
    static constexpr std::uint32_t kMarks = 32;
    static constexpr std::uint32_t kPartyMarkers = 4;
    static constexpr std::int16_t kKeepFrames = 8;
    static constexpr std::uint32_t kStampSound = 17;

    struct SMark {
        float position[3];
        std::int16_t alive;     // frames; -1 none
        std::int16_t countdown; // from delay + 100 to 0
        std::int16_t delay;
        std::uint8_t soundPlayed;
    };
    struct SPartyMarker {
        std::uint32_t unit; // 536 none
        std::int32_t timer; // -1 none
    };

    CFieldMarkLayer() { Reset(); }
    void Reset();
    void Flash();
    void SetMark(std::uint32_t index, const float position[3]);
    void SetFrontMark(const float position[3]);
    void Update();
    void Draw();

    CPrimSprt marker[2];
    std::uint32_t lockOnUnit = 536;
    CPrimSprt highlight[2];
    std::int32_t highlightCounter = 0;
    std::int32_t highlightTimer = 0;
    CPrimSprt markSprites[kMarks];
    CPrimSprt stampSprites[kMarks];
    CPrimSprt partySprites[kPartyMarkers];
    SMark marks[kMarks];
    SPartyMarker partyMarkers[kPartyMarkers];
    std::uint8_t marksInFront = 0;
    // The unit the arms display operates, which shows no party marker (536: none).
    std::uint32_t armsUnit = 536;
};
