#pragma once
// Names for lists, preceded by the inline icon of their kind (the three bytes 0x1B,
// 'M' and a base-36 icon code the text drawer replaces), and full-width numbers.
// Each writes at most capacity - 1 bytes and a terminator and answers the bytes
// written; a capacity of 0 writes nothing (the formatter would take it as unbounded).
#include <cstdint>

// iconKind is the weapon's type byte: 0..13 pick an icon (12 has none), others none.
std::uint32_t FormatWeaponName(char* buffer, std::uint32_t capacity, std::int32_t weaponId, std::int32_t iconKind);
std::uint32_t FormatGuardName(char* buffer, std::uint32_t capacity, std::int32_t guardId, bool noIcon);
std::uint32_t FormatAccessoryName(char* buffer, std::uint32_t capacity, std::int32_t accessoryId);
std::uint32_t FormatCostumeName(char* buffer, std::uint32_t capacity, std::int32_t costumeId);
// The icon follows the item record's bag byte; an id without a record gets the icon
// of the other kinds.
std::uint32_t FormatItemName(char* buffer, std::uint32_t capacity, std::int32_t itemId);
std::uint32_t FormatRecipeName(char* buffer, std::uint32_t capacity, std::int32_t recipeId);
std::uint32_t FormatIconText2884(char* buffer, std::uint32_t capacity);
std::uint32_t FormatIconText2828(char* buffer, std::uint32_t capacity);
std::uint32_t FormatWideNumber(char* buffer, std::uint32_t capacity, std::uint32_t value);
// "%#<width>w", or "%#0<width>w" with zeroPad.
std::uint32_t FormatPaddedWideNumber(char* buffer, std::uint32_t capacity, std::uint32_t value, std::int32_t width,
                                     bool zeroPad);
