#pragma once
// Reward tables (weighted entries drawn once or each on its own) and the contents they
// name. The draw and the prize handlers belong to the battle world.
#include "game/data/FixTable.h"

#include <cstdint>

struct CRewardTableData {
    static constexpr std::uint32_t kStoredSize = 36;
    static constexpr std::uint32_t kEntries = 8;
    std::int16_t id;
    // Stored interleaved: content id i, weight i.
    std::int16_t contentIds[kEntries]; // 1..499; 0 empty
    std::int16_t weights[kEntries];    // 1/10000
    std::int8_t mode;                  // 0 one draw, 1 a draw per entry
    std::uint8_t byte35;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    bool IsAccepted() const { return mode == 0 || mode == 1; }
};

struct CRewardContentsData {
    static constexpr std::uint32_t kStoredSize = 14;
    std::int16_t id;
    std::int16_t valueA; // prize id or base amount
    std::int16_t valueB; // amount or spread in percent
    std::int16_t valueC; // extra: -1 or 0..99
    std::int16_t valueD;
    std::uint8_t byte10;
    std::uint8_t kind; // 0..17
    std::uint8_t byte12;
    std::uint8_t byte13;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    // Id 0 stays free as the empty entry of the reward tables.
    bool IsAccepted() const { return id != 0; }
};

OVT_FIX_TABLE(CAllRewardTableData, CRewardTableData, 500, 500);
OVT_FIX_TABLE(CAllRewardContentsData, CRewardContentsData, 500, 500);
