#pragma once
// The record of the last battle: snapshots of money, medals, experience and skill
// points, the items obtained, the scenario fought and a 200-bit set.
#include "game/data/BagItem.h"

#include <cstdint>

class CArchive;

struct CWorldSnapshot {
    std::uint32_t gold;
    std::int32_t medals;
    std::uint32_t experience[16];
    std::uint16_t skillPoints[16];
    std::uint8_t reserved[40];

    void Reset();
    void Serialize(CArchive& ar);
};

struct CWorldProgress {
    static constexpr std::uint32_t kStoredSize = 5396;
    static constexpr std::int32_t kItems = 255;

    CWorldSnapshot snapshots[2];
    CBagItem items[kItems];
    std::int16_t nextItem;
    std::int16_t scenarioId; // -1 none
    std::uint32_t bits[7];
    std::uint8_t reserved[996];

    void Reset();
    void Serialize(CArchive& ar);
    bool IsValid() const;
    // Into the next free position from the next position on; false when none is left.
    bool AddObtainedItem(const CBagItem& item);
    bool MarkBit(std::uint32_t id);
    bool TestBit(std::uint32_t id) const;
    bool HasScenario() const { return static_cast<std::uint16_t>(scenarioId) < 500; }
};
