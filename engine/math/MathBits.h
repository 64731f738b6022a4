#pragma once
// Bit scans over free-block sets: a set bit marks a free block.
#include <cstdint>

// The position of the lowest set bit, 32 when none is set.
inline std::uint32_t FindFirstSetBit(std::uint32_t word) {
    return word == 0 ? 32u : static_cast<std::uint32_t>(__builtin_ctz(word));
}

// Over a set of words, word 0 holding bits 0-31: 32 more for each zero word, stopping at
// the first word with a bit set; 32 x count when none is.
inline std::uint32_t FindFirstSetBit(const std::uint32_t* words, std::uint32_t count) {
    std::uint32_t base = 0;
    for (std::uint32_t i = 0; i < count; ++i, base += 32)
        if (words[i] != 0) return base + FindFirstSetBit(words[i]);
    return base;
}
