#pragma once
// Condition icons rising over the party: each party place keeps a ring of 16 icons,
// shown one at a time for a second, oldest first. A place's ring waits while a recovery
// number shows over its unit, and only the controlled member's icons are drawn.
#include "game/ui/prim/Prim.h"

#include <cstdint>

class CDamagePopupLayer;

class CStatusPopups {
public:
    static constexpr std::uint32_t kPartySlots = 4;
    static constexpr std::uint32_t kEntries = 16;
    static constexpr std::uint32_t kBatch = 8;
    static constexpr std::uint32_t kShownFrames = 60;

    struct SEntry {
        std::uint32_t timer;
        float depth;
        float scale;
        std::int32_t icon; // -1 none
        std::int32_t colour; // -1 none
        std::uint8_t started, occupied, active;
    };

    CStatusPopups() { Reset(); }
    void Reset();
    void AddConditionPopup(std::uint32_t category, bool raising, std::uint32_t partySlot);
    void AddStatusPopup(std::int32_t icon, std::int32_t colour, std::uint32_t partySlot);
    void AddRecoveryPopup(std::uint32_t partySlot);
    // The numbers the rings wait on.
    void Update(const CDamagePopupLayer& numbers);
    void Draw(const CDamagePopupLayer& numbers);

    SEntry entries[kPartySlots][kEntries];
    std::int32_t writeIndex[kPartySlots];
    std::int32_t readIndex[kPartySlots];
    CPrimSprt batch[kBatch];
    std::uint32_t batchCount = 0;
};
