#pragma once
// The built-in system-text tables of the program image (generated at build time from
// game/data/systemtext): for each text language a message table and a second table.
#include <cstdint>

constexpr std::uint32_t kBuiltinTextLanguageCount = 7;

// table 0: the message table, 1: the second table. Null outside those ranges.
const std::uint8_t* GetBuiltinSystemTextTable(std::uint32_t language, std::uint32_t table);
