#pragma once
// Bit counting for the data tables and the comb sort of the UI lists.
#include <cstdint>

std::uint32_t PopCount8(std::uint8_t x);
std::uint32_t PopCount16(std::uint16_t x);
std::uint32_t PopCount32(std::uint32_t x);
// Index of the lowest set bit; the width (8, 16, 32) for 0.
std::uint32_t CountTrailingZeros8(std::uint8_t x);
std::uint32_t CountTrailingZeros16(std::uint16_t x);
std::uint32_t CountTrailingZeros32(std::uint32_t x);

// True when x must come after y.
using CombSortPredicate = bool (*)(void* x, void* y);
// Sorts the pointers in place by the predicate, or in the opposite order with
// reverse set. False for a null array or a count below 1. A comb sort, so a predicate
// that is not a strict order (name collation answers "after" for no equal pair)
// still ends.
bool CombSortPointers(CombSortPredicate predicate, void** array, std::int32_t count, bool reverse);
