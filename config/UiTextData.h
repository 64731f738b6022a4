#pragma once
// The configuration tool's built-in UI-text tables, generated at build time from
// config/uitext: one "XL" table per language, UTF-8 strings, 100 rows.
#include <cstdint>

constexpr std::uint32_t kUiTextLanguageCount = 7;

// Null for a language of 7 or more.
const std::uint8_t* GetBuiltinUiTextTable(std::uint32_t language);
