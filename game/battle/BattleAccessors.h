#pragma once
// The battle world's records by index, for code anywhere in the game: each call reads
// the battle's pointer again, so a battle being torn down answers null as soon as it
// is gone. Nothing here logs or asserts.
#include <cstdint>

class CArmy;
class CBattleActorEntry;
class CBattlePlayer;
struct S_BATTLE_AREA;
struct S_BATTLE_SIDE;
struct S_SPAWN_POINT;

// Null without a battle; an index of 160 or more gives area 0's record.
S_BATTLE_AREA* GetBattleArea(std::uint32_t area);
// Null without a battle or for a slot of 536 or more.
CArmy* GetArmyByIndex(std::uint32_t slot);
// The unit held in the actor's entry; null without a battle, for an actor of 316 or
// more, or an entry holding no unit slot below 536.
CArmy* GetArmyOfUnit(std::uint32_t actor);
// Null without a battle or for an actor of 316 or more.
CBattleActorEntry* GetBattleActorEntry(std::uint32_t actor);
// Null without a battle or for a side above 1.
S_BATTLE_SIDE* GetBattleSide(std::uint32_t side);
// Record 0..63 of the battle's 64-entry table, the spawn points (each with its own
// timer); null without a battle or for an index above 63.
S_SPAWN_POINT* GetBattleTable64Entry(std::uint32_t index);

// The unit the actor's unit names in its linked-unit field; null without a battle or
// when either index is out of range.
CArmy* GetLinkedArmyOfUnit(std::uint32_t actor);
// The heading (atan2 of dx, dz) from the unit to player 0's unit; the unit's own
// direction when both stand on the same x and z; 0 when either unit is missing.
float GetDirectionToPlayerArmy(std::uint32_t slot);

// Player 0 or 1's record; null without a player manager or for a player above 1.
CBattlePlayer* GetBattlePlayer(std::uint32_t player);
CBattlePlayer* GetFirstBattlePlayer();
// The unit of the player's current unit slot; null without a player manager or a
// battle, for a player above 1 or a slot of 536 or more.
CArmy* GetPlayerArmy(std::uint32_t player);
CArmy* GetPlayer0Army();

// Unit filters over the battle's unit lists. Active: not null, flag bit 0, side 0 or
// 1 and none of the blocking bits 0xC062. The side filters do not test for null.
struct ArmyFilterActive {
    bool operator()(const CArmy* unit) const;
};
struct ArmyFilterSide0 {
    bool operator()(const CArmy* unit) const;
};
struct ArmyFilterSide1 {
    bool operator()(const CArmy* unit) const;
};

// Adds to a stat kept within 0..9999. A delta of 0 leaves even an out-of-range stat
// as it is; a sum that wraps below the stat gives 0.
std::int16_t AddStatClamped(std::int16_t stat, std::int32_t delta);

// The unit type's stat C (with the party's bonus 89 for an allied monster) and stat D,
// each kept within 0..9999, written to out, whose address is the answer; 0 without a
// unit or unit type. The unit's own modifiers are added by CArmy::GetStatC/GetStatD.
std::int16_t* GetUnitParamC(const CArmy* unit, std::int16_t* out);
std::int16_t* GetUnitParamD(const CArmy* unit, std::int16_t* out);
