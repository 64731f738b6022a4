#pragma once
// Random picks among the battle's armies.
#include <cstdint>

// A random army slot among the armies of unit type 141 (an enemy or allied monster),
// in slot order; 536 without a battle or without such an army.
std::uint32_t PickArmyOfUnitType141();

// A random active army of the unit-type id (its key's id, of any kind), in slot order;
// 536 without a battle or without such an army.
std::uint32_t PickRandomUnitOfType(std::int32_t unitTypeId);
