#pragma once
// Five-digit unit codes of scripts, placements and tables turned into unit-type keys:
// code / 10000 is the category (0 party slot, 1 family, 2 enemy monster, 3 arms,
// 4 placeholder), code % 10000 the index.
#include "game/data/UnitKey.h"

#include <cstdint>

// The none key for a code above 49999 or an index outside its category's range.
void DecodeUnitTypeCode(CUnitKey* key, std::uint32_t code);
// 0..99 a family member, 100..299 a monster (allied with the flag); else none.
void MakeUnitKey(CUnitKey* key, std::int32_t number, bool allied, std::uint8_t partySlot);
// A placeholder key (kind 3) made a concrete monster; false and unchanged otherwise.
bool ResolvePlaceholderKey(CUnitKey* key);
