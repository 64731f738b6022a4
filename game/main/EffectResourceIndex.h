#pragma once
// Effect resources are numbered within six categories; one flat index 0-2859 numbers
// them all. 0xFFFFFFFF means none.
#include <cstdint>

inline constexpr std::uint32_t kEffectResourceCount = 2860;
inline constexpr std::uint32_t kEffectResourceNone = 0xFFFFFFFFu;

// Base of the category plus the number. The number is not checked against its own
// category (records rely on running into the next one), but the sum is formed in 64
// bits, so a huge number cannot wrap round to a small valid index.
std::uint32_t ToEffectResourceIndex(std::uint32_t category, std::uint32_t number);

// The category of a flat index, or none for an index past the last.
std::uint32_t EffectResourceCategory(std::uint32_t index);
