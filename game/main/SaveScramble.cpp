/*
 * Applies a generated key stream to a buffer in place while summing its plain bytes; the last byte
 * is neither changed nor summed.
 */
#include "game/main/SaveScramble.h"

std::uint8_t SaveScrambleBytes(std::uint8_t* bytes, std::uint32_t size, bool unscramble) {
    std::uint32_t state = kSaveScrambleSeed;
    std::uint8_t sum = 0;
    // Written as i + 1 so that size 0 does not wrap; sizes 0 and 1 return 0.
    for (std::uint32_t i = 0; i + 1 < size; ++i) {
        state = state * kSaveScrambleMultiplier + kSaveScrambleIncrement;
        const std::uint8_t key = static_cast<std::uint8_t>(state >> 16);
        if (!unscramble) sum = static_cast<std::uint8_t>(sum + bytes[i]);
        bytes[i] = static_cast<std::uint8_t>(bytes[i] ^ key);
        if (unscramble) sum = static_cast<std::uint8_t>(sum + bytes[i]);
    }
    return sum;
}
