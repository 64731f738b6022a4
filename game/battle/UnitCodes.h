#pragma once
// Five-digit unit codes of scripts, placements and tables turned into unit-type keys:
// code / 10000 is the category (0 party slot, 1 family, 2 enemy monster, 3 arms,
// 4 placeholder), code % 10000 the index.
#include "game/data/UnitKey.h"

#include <cstdint>

class CUnitType;

// The none key for a code above 49999 or an index outside its category's range.
void DecodeUnitTypeCode(CUnitKey* key, std::uint32_t code);
// The unit type a code names; null for a code that names none, a type the battle does
// not hold, or without the unit-type manager.
CUnitType* FindUnitTypeByCode(std::int32_t code);
// 0..99 a family member, 100..299 a monster (allied with the flag); else none.
void MakeUnitKey(CUnitKey* key, std::int32_t number, bool allied, std::uint8_t partySlot);
// The family id of a unit code 0..99, the monster index of one 100..299; -1 else.
inline std::int32_t GetUnitCodeFamilyId(std::int32_t code) { return code >= 0 && code <= 99 ? code : -1; }
inline std::int32_t GetUnitCodeMonsterIndex(std::int32_t code) { return code >= 100 && code <= 299 ? code - 100 : -1; }
// A key against a plain id: only a family key compares its id (the second form also
// a monster's); any other key matches only 0xFFFFFFFF.
inline bool MatchesFamilyId(const CUnitKey& key, std::uint32_t id) {
    return key.kind == CUnitKey::kFamilyMember ? key.id == id : id == 0xFFFFFFFFu;
}
inline bool MatchesUnitId(const CUnitKey& key, std::uint32_t id) {
    const bool compares = key.kind == CUnitKey::kFamilyMember || key.kind == CUnitKey::kAllyMonster ||
                          key.kind == CUnitKey::kEnemyMonster;
    return compares ? key.id == id : id == 0xFFFFFFFFu;
}
// A placeholder key (kind 3) made a concrete monster; false and unchanged otherwise.
bool ResolvePlaceholderKey(CUnitKey* key);
