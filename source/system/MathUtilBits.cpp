#include "source/system/MathUtilBits.h"

// Parallel bit sums: pairs, nibbles, then bytes.
std::uint32_t PopCount8(std::uint8_t x) {
    std::uint32_t v = x;
    v = (v & 0x55u) + ((v >> 1) & 0x55u);
    v = (v & 0x33u) + ((v >> 2) & 0x33u);
    return (v & 0x0Fu) + (v >> 4);
}

std::uint32_t PopCount16(std::uint16_t x) {
    std::uint32_t v = x;
    v = (v & 0x5555u) + ((v >> 1) & 0x5555u);
    v = (v & 0x3333u) + ((v >> 2) & 0x3333u);
    v = (v & 0x0F0Fu) + ((v >> 4) & 0x0F0Fu);
    return (v & 0x00FFu) + (v >> 8);
}

std::uint32_t PopCount32(std::uint32_t x) {
    std::uint32_t v = x;
    v = (v & 0x55555555u) + ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    v = (v & 0x0F0F0F0Fu) + ((v >> 4) & 0x0F0F0F0Fu);
    v = (v & 0x00FF00FFu) + ((v >> 8) & 0x00FF00FFu);
    return (v & 0x0000FFFFu) + (v >> 16);
}

// (x AND -x) - 1 has exactly the bits below the lowest set bit (all bits for 0).
std::uint32_t CountTrailingZeros8(std::uint8_t x) {
    return PopCount8(static_cast<std::uint8_t>((x & (0u - x)) - 1u));
}
std::uint32_t CountTrailingZeros16(std::uint16_t x) {
    return PopCount16(static_cast<std::uint16_t>((x & (0u - x)) - 1u));
}
std::uint32_t CountTrailingZeros32(std::uint32_t x) { return PopCount32((x & (0u - x)) - 1u); }

bool CombSortPointers(CombSortPredicate predicate, void** array, std::int32_t count, bool reverse) {
    if (!array || count < 1) return false;
    // The reverse order swaps when y must come after x. Inverting the predicate's
    // answer instead would swap equal neighbours on every pass and never end.
    auto outOfOrder = [&](void* x, void* y) { return reverse ? predicate(y, x) : predicate(x, y); };
    std::int32_t gap = static_cast<std::int32_t>(static_cast<std::int64_t>(count) * 10 / 13);
    for (;;) {
        std::int32_t lastSwap = 0;
        do {
            if (gap < 1) gap = 1;
            if (gap == 9 || gap == 10) gap = 11; // the rule of eleven
            lastSwap = 0;
            for (std::int32_t i = 0; i + gap < count; ++i) {
                if (outOfOrder(array[i], array[i + gap])) {
                    void* swap = array[i];
                    array[i] = array[i + gap];
                    array[i + gap] = swap;
                    lastSwap = i;
                }
            }
            gap = gap * 10 / 13;
        } while (gap >= 1);
        // A swap only at index 0 of the gap-1 pass leaves the array ordered.
        if (lastSwap == 0) return true;
        gap = 1;
    }
}
