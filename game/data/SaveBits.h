#pragma once
// Bit sets of the save records: arrays of u32 words, bit i in word i / 32 at i % 32.
#include <cstdint>

template <std::uint32_t N>
bool TestSaveBit(const std::uint32_t (&words)[N], std::uint32_t bit, std::uint32_t bitCount) {
    return bit < bitCount && bit / 32 < N && (words[bit / 32] >> (bit % 32) & 1u) != 0;
}

template <std::uint32_t N>
void SetSaveBit(std::uint32_t (&words)[N], std::uint32_t bit, std::uint32_t bitCount, bool on = true) {
    if (bit >= bitCount || bit / 32 >= N) return;
    if (on)
        words[bit / 32] |= 1u << (bit % 32);
    else
        words[bit / 32] &= ~(1u << (bit % 32));
}

template <std::uint32_t N>
void SetAllSaveBits(std::uint32_t (&words)[N], std::uint32_t bitCount) {
    for (std::uint32_t b = 0; b < bitCount; ++b) SetSaveBit(words, b, bitCount);
}

// Sums that saturate instead of wrapping.
inline std::uint32_t SaturatingAdd(std::uint32_t a, std::uint32_t b) { return a > UINT32_MAX - b ? UINT32_MAX : a + b; }
