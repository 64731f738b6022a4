#pragma once
// What a battle brought, as the battle result menu shows it: the record built once
// from the world-progress block (the values at battle start and now) and the rows of
// its list of things obtained.
#include "game/data/BagItem.h"

#include <cstdint>

struct S_BATTLE_RESULT {
    static constexpr std::uint32_t kEntries = 255, kCharacters = 16;
    std::uint32_t gold;   // 0..999999
    std::uint32_t medals; // 0..999
    CBagItem weapons[kEntries];
    CBagItem guards[kEntries];
    CBagItem items[kEntries];
    CBagItem accessories[kEntries];
    std::int32_t recipes[kEntries]; // -1: empty
    std::uint32_t exp[kCharacters]; // 0..9999999
    std::uint16_t skillPoints[kCharacters]; // 0..10000
    std::uint16_t levelAtStart[kCharacters];
    std::uint8_t tookPart[kCharacters];
    std::uint8_t leaderOnly;

    void Reset();
};

// The record from the current game data's world progress: nothing beyond the reset
// without game data or a pending result. Gains are "now - start" as signed 64-bit
// differences clamped to their ranges (what went down gained 0); obtained stacks of
// one id merge up to 99.
void BuildBattleResult(S_BATTLE_RESULT& result);

// The list of things obtained, as row values: 0 the medals (when any), 1 + i weapon i,
// 256 + i guard i, 766 + i accessory i, 511 + i item i (accessories before items),
// 1021 + i recipe i; at most 255 rows. Answers the row count.
std::uint32_t BuildBattleResultGoodsRows(const S_BATTLE_RESULT& result, std::int32_t rows[S_BATTLE_RESULT::kEntries]);
