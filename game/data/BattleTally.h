#pragma once
// What a battle counted, handed to the quest slots when its results are settled. The
// battle world fills it; the quest requirements read it by the offsets noted.
#include <cstdint>

class CArchive;

struct SBattleTally {
    static constexpr std::uint32_t kStoredSize = 964;

    std::uint32_t value0;        // 0
    std::uint32_t value4;        // 4
    std::uint32_t value8;        // 8
    float rateA[3];              // 12: value, low, high
    float rateB[3];              // 24: value, low, high
    std::uint32_t value36;       // 36
    std::uint16_t value40;       // 40 (two bytes of padding follow)
    std::uint32_t perMonster[200]; // 44: one per monster id
    std::uint32_t perSlot[5];      // 844
    std::uint8_t flags[100];       // 864

    void Reset();
    // The record in its stored form (for battles that hand it over as bytes).
    void Serialize(CArchive& ar);
};
