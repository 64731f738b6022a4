#pragma once
// A reward item as the 33-byte drop record the stage's breakables keep and save: the
// item's fields in declaration order, little-endian (three 32-bit words, the unit key's
// id and two bytes, six 16-bit words, five bytes). The drop a broken wall leaves is
// made from that record when the wall is removed.
#include "engine/math/MathTypes.h"
#include "game/data/RewardItem.h"

#include <cstdint>

constexpr std::uint32_t kBattleDropRecordBytes = 33;

void PackDropRecord(const CRewardItem& item, std::uint8_t* record);
CRewardItem UnpackDropRecord(const std::uint8_t* record);

// Fills the record's producer from the unit slot (player 0's unit when the slot holds
// no unit on a side) and drops what it describes at the position; true only when the
// drop was a unit it spawned. A record of no kind, or money of no amount, drops nothing.
// The record keeps what the drop made of it (its producer and its drop slot).
bool CreateBattleDrop(std::uint8_t* record, std::uint32_t unitSlot, const Vector4& position, float heading);

// Player 0's (or 1's) record notes that breakable `index` (0..31) was broken: the
// container flag the treasure containers keep.
void RecordPlayerBreak(std::uint32_t player, std::uint32_t index, std::uint8_t value);
// The player's record keeps the stage group a hit of its landed last (no actor).
void SetPlayerLastTarget(std::uint32_t player, std::int32_t groupIndex);
