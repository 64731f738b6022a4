#pragma once
// The hit points each army slot has regained since its record was last reset (heals,
// recoveries over time, drains, pick-ups): the battle's summary sets them beside the
// damage the unit took, so its end hit points can be told from the two.
#include <cstdint>

std::int32_t GetArmyHpRegained(std::uint32_t slot);
