#pragma once
// The older scrambled form of the save file, still accepted on reading: the image's
// bytes but the last XORed with bits 16..23 of successive states of a 32-bit linear
// congruential generator (one step per byte, the state stepped before each byte, from
// a fixed seed each time), the last byte the 8-bit sum of the plain bytes before it.
// The constants are ours: files scrambled with other ones do not load.
#include <cstdint>

inline constexpr std::uint32_t kSaveScrambleMultiplier = 1664525u;
inline constexpr std::uint32_t kSaveScrambleIncrement = 1013904223u;
inline constexpr std::uint32_t kSaveScrambleSeed = 0x4F565453u;

// XORs bytes 0 .. size-2 with the key stream (its own inverse) and answers the 8-bit
// sum of the plain bytes, read after unscrambling when `unscramble`, before otherwise.
std::uint8_t SaveScrambleBytes(std::uint8_t* bytes, std::uint32_t size, bool unscramble);
